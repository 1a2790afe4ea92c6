import type { CorpusEntry } from "../sources/AnswerSource";
import {
  citationPatterns,
  genericInstrumentWords,
  instrumentAcronyms,
  sourceLabelPattern,
} from "./citationPatterns";
import type { CheckedCitation, CitationKind, CitationReport, ExtractedCitation } from "./CitationReport";

interface TakenSpan extends ExtractedCitation {
  readonly start: number;
  readonly end: number;
}

const fillerWords: ReadonlySet<string> = new Set(["of", "the", "and"]);
const numericWord = /^\d+[a-z]?$/;
const statuteHead = /^(section|article) (\d+[a-z]{0,2})(?: |$)/;

function tidy(text: string): string {
  return text.trim().replace(/\s+/g, " ");
}

function overlaps(a: { start: number; end: number }, b: { start: number; end: number }): boolean {
  return a.start < b.end && b.start < a.end;
}

/**
 * Checks an answer's citations against what the model was given. A citation is verified when
 * the thing it names appears in a source; unverified means nobody has checked it, not that it
 * is wrong. The answer itself is never changed.
 */
export const CitationChecker = {
  /** Lower-cased, section and article marks spelt out, punctuation made spaces, padded. */
  normalise(text: string): string {
    const words = text
      .toLowerCase()
      .replace(/§§?/g, " section ")
      .replace(/\bsecs?\.\s*/g, "section ")
      .replace(/\bss?\.\s*(?=\d)/g, "section ")
      .replace(/\bart\.\s*/g, "article ")
      .replace(/[^\p{L}\p{M}\p{N}]+/gu, " ")
      .replace(/ {2,}/g, " ")
      .trim();
    return ` ${words} `;
  },

  /**
   * What a source must contain for the citation to count as found: for a section or article,
   * its number and the instrument it belongs to; for anything else, the whole citation.
   */
  needles(text: string, kind: CitationKind): string[] {
    const normalised = CitationChecker.normalise(text).trim();
    if (kind !== "statute" && kind !== "article") return [` ${normalised} `];
    const head = statuteHead.exec(normalised);
    if (head === null) return [` ${normalised} `];
    const [whole, word, number] = head as unknown as [string, string, string];
    const rest = normalised
      .slice(whole.length)
      .split(" ")
      .filter((w) => w !== "" && !fillerWords.has(w) && !numericWord.test(w));
    const instrument =
      rest.find((w) => instrumentAcronyms.has(w)) ?? rest.find((w) => !genericInstrumentWords.has(w));
    const needles = [` ${word} ${number} `];
    if (instrument !== undefined) needles.push(` ${instrument} `);
    return needles;
  },

  /** The answer's citations in order of appearance, each once. */
  extract(answer: string): ExtractedCitation[] {
    const taken: TakenSpan[] = [];
    for (const pattern of citationPatterns) {
      for (const match of answer.matchAll(new RegExp(pattern.source, "g"))) {
        const span = { start: match.index, end: match.index + match[0].length };
        if (taken.some((other) => overlaps(span, other))) continue;
        taken.push({ ...span, kind: pattern.kind, text: tidy(match[0]) });
      }
    }
    taken.sort((a, b) => a.start - b.start);
    const seen = new Set<string>();
    const citations: ExtractedCitation[] = [];
    for (const span of taken) {
      const key = CitationChecker.normalise(span.text);
      if (seen.has(key)) continue;
      seen.add(key);
      citations.push({ text: span.text, kind: span.kind });
    }
    return citations;
  },

  check(answer: string, corpus: readonly CorpusEntry[]): CitationReport {
    const sources = corpus.map((entry) => ({ label: entry.label, text: CitationChecker.normalise(entry.text) }));
    const citations: CheckedCitation[] = CitationChecker.extract(answer).map((citation) => {
      const needles = CitationChecker.needles(citation.text, citation.kind);
      const foundIn = sources
        .filter((source) => needles.every((needle) => source.text.includes(needle)))
        .map((source) => source.label);
      return { ...citation, status: foundIn.length > 0 ? "verified" : "unverified", foundIn };
    });

    // A label the model was never given (an [S7] among five sources) cites nothing at all.
    const known = new Set(corpus.map((entry) => entry.label));
    const reported = new Set<string>();
    for (const match of answer.matchAll(new RegExp(sourceLabelPattern, "g"))) {
      const label = `S${match[1] ?? ""}`;
      if (known.has(label) || reported.has(label)) continue;
      reported.add(label);
      citations.push({ text: match[0], kind: "sourceLabel", status: "unverified", foundIn: [] });
    }

    const verified = citations.filter((citation) => citation.status === "verified").length;
    return { citations, verified, unverified: citations.length - verified };
  },
};
