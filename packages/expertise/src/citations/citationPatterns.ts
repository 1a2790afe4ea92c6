import type { CitationKind } from "./CitationReport";

export interface CitationPattern {
  readonly kind: Exclude<CitationKind, "sourceLabel">;
  /** What the pattern recognises, for readers of this table. */
  readonly name: string;
  readonly source: string;
}

// Most specific first: a later, looser pattern must not claim text an earlier one took (a US
// reporter citation also looks like a number followed by letters). Case-sensitive throughout.
export const citationPatterns: readonly CitationPattern[] = [
  {
    kind: "case",
    name: "Supreme Court Cases reporter",
    source: String.raw`\(\d{4}\)\s*\d{1,3}\s*SCC\s*(?:\(\w+\)\s*)?\d{1,4}`,
  },
  {
    kind: "case",
    name: "All India Reporter",
    source: String.raw`\bAIR\s+\d{4}\s+(?:SC|[A-Z][A-Za-z]{1,10})\s+\d{1,5}`,
  },
  { kind: "case", name: "Supreme Court neutral citation", source: String.raw`\b\d{4}\s+INSC\s+\d{1,5}\b` },
  {
    kind: "case",
    name: "High Court neutral citation",
    source: String.raw`\b\d{4}:[A-Z]{2,8}(?:-[A-Z]{2,4})?:\d{1,6}(?:-[A-Z]{2,4})?\b`,
  },
  { kind: "case", name: "Supreme Court Reports", source: String.raw`\(\d{4}\)\s*\d{1,3}\s*SCR\s*\d{1,4}` },
  {
    kind: "case",
    name: "US reporters",
    source: String.raw`\b\d{1,4}\s+(?:U\.\s?S\.|S\.\s?Ct\.|L\.\s?Ed\.(?:\s?2d)?|F\.(?:\s?(?:2d|3d|4th))|F\.\s?Supp\.(?:\s?(?:2d|3d))?|F\.\s?App'x|Cal\.(?:\s?(?:App\.\s?)?(?:2d|3d|4th|5th))?|N\.Y\.(?:\s?(?:2d|3d))?|N\.E\.(?:\s?(?:2d|3d))?|A\.(?:\s?(?:2d|3d))?|P\.(?:\s?(?:2d|3d))?|S\.W\.(?:\s?(?:2d|3d))?|So\.(?:\s?(?:2d|3d))?)\s+\d{1,5}\b`,
  },
  {
    kind: "statute",
    name: "US Code",
    source: String.raw`\b\d{1,2}\s+U\.\s?S\.\s?C\.\s*(?:§{1,2}\s*)?\d+[a-z]?(?:\([a-z0-9]+\))*`,
  },
  {
    kind: "regulation",
    name: "Code of Federal Regulations",
    source: String.raw`\b\d{1,2}\s+C\.\s?F\.\s?R\.\s*(?:§{1,2}\s*|Part\s+)?\d+(?:\.\d+)?`,
  },
  { kind: "case", name: "European Case Law Identifier", source: String.raw`\bECLI:[A-Z]{2}:[A-Z]+:\d{4}:\d+` },
  { kind: "case", name: "EU court case number", source: String.raw`\bCase\s+[CT]-\d{1,4}\/\d{2}\b` },
  {
    kind: "regulation",
    name: "EU regulation",
    source: String.raw`\bRegulation\s+\((?:EU|EC|EEC)\)\s+(?:No\s+)?\d{1,4}\/\d{1,4}`,
  },
  {
    kind: "regulation",
    name: "EU directive",
    source: String.raw`\bDirective\s+(?:\((?:EU|EC|EEC)\)\s+)?\d{2,4}\/\d{1,4}(?:\/(?:EU|EC|EEC))?`,
  },
  {
    kind: "statute",
    name: "a section of a named instrument",
    source: String.raw`\b(?:[Ss]ection|[Ss]ec\.|[Ss]s?\.|§{1,2})\s*\d{1,4}[A-Z]{0,2}(?:\(\d+[A-Za-z]?\))*\s+(?:of\s+)?(?:the\s+)?(?:(?:BNSS|BNS|BSA|IPC|CrPC|CPC|IBC|CGST Act|IGST Act|CGST|IGST|GST Act|NI Act|IT Act|DPDP Act|FEMA|PMLA|RERA)\b|(?:[A-Z][A-Za-z.'’-]*\s+){0,8}(?:Act|Sanhita|Adhiniyam|Code|Rules|Regulations|Constitution)\b(?:,?\s+\d{4})?)`,
  },
  {
    kind: "article",
    name: "an article of a named instrument",
    source: String.raw`\b(?:Article|Art\.)\s*\d{1,3}[A-Z]?(?:\(\d+\))*(?:\([a-z]\))?\s+(?:of\s+(?:the\s+)?)?(?:GDPR|TFEU|TEU|DSA|DMA|AI Act|the Charter|Charter|Constitution(?: of India)?|ECHR|Regulation\s+\((?:EU|EC)\)\s+\d+\/\d+)`,
  },
];

/** A source label in an answer, such as [S3]. */
export const sourceLabelPattern = String.raw`\[S(\d{1,3})\]`;

export const instrumentAcronyms: ReadonlySet<string> = new Set([
  "bns", "bnss", "bsa", "ipc", "crpc", "cpc", "ibc", "gst", "cgst", "igst",
  "gdpr", "tfeu", "teu", "dsa", "dma", "echr", "fema", "pmla", "rera", "dpdp",
]);

/** Words that name a kind of instrument rather than which one. */
export const genericInstrumentWords: ReadonlySet<string> = new Set([
  "act", "code", "rules", "regulations", "constitution", "sanhita", "adhiniyam", "india", "indian", "it", "ni",
]);
