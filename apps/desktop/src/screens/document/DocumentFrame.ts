/**
 * What a saved file carries besides the answer's own Markdown: a line above the body saying where
 * and when it was answered, and the person who keeps it. The line is written as plain text, never
 * read as Markdown, so a workspace named "# Smith" or "**A**" is shown as named.
 */
export interface DocumentFrame {
  /** The line above the body; none when absent or blank. */
  readonly heading?: string;
  /** The document's author property; absent, the file names Tessaline as its author. */
  readonly author?: string;
}

export const DocumentFrame = {
  /** The author the file names: the person when known, else the program that made it. */
  author(frame: DocumentFrame): string {
    const author = frame.author?.trim() ?? "";
    return author === "" ? "Tessaline" : author;
  },

  /** The heading line, or null when there is none to show. */
  heading(frame: DocumentFrame): string | null {
    const heading = frame.heading?.replace(/\s+/g, " ").trim() ?? "";
    return heading === "" ? null : heading;
  },
};
