export type CitationKind = "case" | "statute" | "article" | "regulation" | "sourceLabel";

/** A citation as found in an answer: trimmed, inner whitespace runs made single spaces. */
export interface ExtractedCitation {
  readonly text: string;
  readonly kind: CitationKind;
}

export interface CheckedCitation extends ExtractedCitation {
  readonly status: "verified" | "unverified";
  /** The labels of the sources the citation was found in. */
  readonly foundIn: readonly string[];
}

export interface CitationReport {
  readonly citations: readonly CheckedCitation[];
  readonly verified: number;
  readonly unverified: number;
}
