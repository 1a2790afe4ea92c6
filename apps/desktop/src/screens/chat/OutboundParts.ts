// The outbound text cut where its sections begin, so the gate can say which part is the brief,
// which the memory, the document passages, the recent conversation and the question. The parts
// are slices of the text with nothing added or removed: joined, they are the text itself.

export type PartKind = "brief" | "memory" | "documents" | "conversation" | "question" | "other";

export interface OutboundPart {
  readonly kind: PartKind;
  /** What the gate calls the part. */
  readonly title: string;
  readonly text: string;
}

const headings: readonly { heading: string; kind: PartKind }[] = [
  { heading: "# SYSTEM INSTRUCTIONS", kind: "brief" },
  { heading: "# MEMORY", kind: "memory" },
  { heading: "# DOCUMENTS", kind: "documents" },
  { heading: "# RECENT CONVERSATION", kind: "conversation" },
  { heading: "# CURRENT TASK", kind: "question" },
];

export const partTitles: Readonly<Record<PartKind, string>> = {
  brief: "Instructions for the model",
  memory: "What Tessaline remembers here",
  documents: "Passages from your documents",
  conversation: "Recent conversation",
  question: "Your question",
  other: "Other text",
};

function kindOfLine(line: string): PartKind | null {
  const trimmed = line.replace(/\r$/, "");
  return headings.find((h) => h.heading === trimmed)?.kind ?? null;
}

export const OutboundParts = {
  /**
   * The text's parts in order. A section begins at a line that is exactly one of the known
   * headings; only the last "# CURRENT TASK" starts the question, since a quoted turn may repeat
   * the heading. Text before the first heading is a part of its own.
   */
  split(text: string): OutboundPart[] {
    const starts: { at: number; kind: PartKind }[] = [];
    let lineStart = 0;
    while (lineStart <= text.length) {
      const end = text.indexOf("\n", lineStart);
      const line = text.slice(lineStart, end < 0 ? text.length : end);
      // Data lines beginning with "#" are sent with a space before it, so a heading is a heading.
      const kind = line.startsWith("# ") ? kindOfLine(line) : null;
      if (kind !== null) starts.push({ at: lineStart, kind });
      if (end < 0) break;
      lineStart = end + 1;
    }
    const lastTask = starts.findLastIndex((s) => s.kind === "question");
    // Turns are quoted as they were written, so a heading inside the recent conversation is the
    // conversation's own text, up to the question.
    const conversation = starts.findIndex((s) => s.kind === "conversation");
    const cuts = starts.filter(
      (s, i) =>
        (s.kind !== "question" || i === lastTask) && (conversation < 0 || i <= conversation || i === lastTask),
    );
    if (cuts.length === 0) return [{ kind: "question", title: partTitles.question, text }];
    const parts: OutboundPart[] = [];
    const first = cuts[0]?.at ?? 0;
    if (first > 0) parts.push({ kind: "other", title: partTitles.other, text: text.slice(0, first) });
    cuts.forEach((cut, i) => {
      const next = cuts[i + 1]?.at ?? text.length;
      parts.push({ kind: cut.kind, title: partTitles[cut.kind], text: text.slice(cut.at, next) });
    });
    return parts;
  },
};
