// What was asked, read from the sanitised text that leaves the computer. Retrieval and search
// use the question, never the whole payload, or every search would be about the documents.

const taskHeading = "# CURRENT TASK";
const labelPattern = /\[[A-Z][A-Z0-9_]*\]/;
const fieldPattern = /\[\[[^\]]*\]\]/g;
const defaultTermLimit = 24;

// Short words that say nothing about the subject; section numbers are kept however short.
const stopWords: ReadonlySet<string> = new Set(
  (
    "the and for are but not you all any can had her was one our out has him his how its may who did yes she use " +
    "that this with have from they will would there their what about which when make like into than them then " +
    "these some could should please tell give need want does also more very just your mine here draft write " +
    "prepare help explain kindly regarding under between"
  ).split(" "),
);

const numericToken = /^\d+[a-z]?$/;
const tokenPattern = /[\p{L}\p{M}\p{N}]+/gu;

export const SanitisedQuestion = {
  /** The text after the last task heading, trimmed; the whole text when there is none. */
  extract(payload: string): string {
    const at = payload.lastIndexOf(taskHeading);
    return (at < 0 ? payload : payload.slice(at + taskHeading.length)).trim();
  },

  /**
   * Labels mean nothing to a search engine or an index, and one could correlate a person's
   * searches. Fill-in fields go first: they hold label-shaped text, and taking the label alone
   * would leave their outer brackets behind.
   */
  withoutLabels(text: string): string {
    return text
      .replace(fieldPattern, " ")
      .replace(new RegExp(labelPattern.source, "g"), " ")
      .replace(/\s+/g, " ")
      .trim();
  },

  containsLabel(text: string): boolean {
    return labelPattern.test(text);
  },

  keyTerms(text: string, limit: number = defaultTermLimit): string[] {
    const tokens = SanitisedQuestion.withoutLabels(text).toLowerCase().match(tokenPattern) ?? [];
    const kept: string[] = [];
    for (const token of tokens) {
      if (kept.length >= limit) break;
      if (!numericToken.test(token) && Array.from(token).length < 3) continue;
      if (stopWords.has(token) || kept.includes(token)) continue;
      kept.push(token);
    }
    return kept;
  },
};
