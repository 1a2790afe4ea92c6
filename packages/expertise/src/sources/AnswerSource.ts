export type SourceOrigin = "knowledge" | "web" | "editorial";

/** What an answer was allowed to rely on, under the label the model and the person both see. */
export interface AnswerSource {
  /** "S1", "S2", … in the order first added. */
  readonly label: string;
  readonly title: string;
  readonly url: string | null;
  readonly citation: string | null;
  readonly origin: SourceOrigin;
}

/** A source as an answer's expertise records it: whether the answer cited its label. */
export interface GivenSource extends AnswerSource {
  readonly cited: boolean;
}

/** One source's label and the text a citation is looked for in. */
export interface CorpusEntry {
  readonly label: string;
  readonly text: string;
}
