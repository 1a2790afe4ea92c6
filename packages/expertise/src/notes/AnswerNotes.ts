import type { GivenSource } from "../sources/AnswerSource";
import { singleLine } from "../text/singleLine";
import type { AnswerExpertise } from "./AnswerExpertise";
import { TimeSaved } from "./TimeSaved";

/** What goes into the notes besides the expertise. */
export interface NoteExtras {
  /** The privacy tally's sentence for the text that left. */
  readonly privacy?: string | null;
  readonly minutesSaved?: number | null;
}

/** A stored answer read back: the answer itself and the lines of its notes. */
export interface ReadNotes {
  readonly answer: string;
  readonly lines: readonly string[];
  /** The privacy sentence, or null when the notes hold none. */
  readonly privacy: string | null;
  /** The time-saved wording, such as "about 12 min", or null. */
  readonly timeSaved: string | null;
}

// The notes are stored as part of the answer's text and read back by the receipt and the
// exports, so this layout is a stored format.
export const notesSeparator = "\n\n---\n**Sources and checks**\n";
export const privacyPrefix = "- Privacy: ";
const timeSavedPrefix = "- Time saved: ";
const timeSavedSuffix = " (estimate)";
const sourcesShown = 8;
const unverifiedShown = 6;
const sourceMarkers = /[ \t]?\[S\d{1,2}(?:\s*,\s*S\d{1,2})*\]/g;

function given(value: string | null | undefined): value is string {
  return value !== null && value !== undefined && value.trim() !== "";
}

function sourceLine(source: GivenSource): string {
  const name = given(source.citation) ? source.citation : source.title;
  const where = given(source.url) ? source.url : source.origin === "editorial" ? "Tessaline note" : "";
  const tags = (source.cited ? "cited" : "given, not cited") + (source.origin === "web" ? ", web" : "");
  const place = where === "" ? "" : ` — ${singleLine(where)}`;
  return `- [${singleLine(source.label)}] ${singleLine(name)}${place} (${tags})`;
}

function citationLine(expertise: AnswerExpertise): string | null {
  const { verified, unverified, citations } = expertise.citations;
  if (verified + unverified === 0) return null;
  if (unverified === 0) return `- Citation check: all ${verified} references were found in the sources above.`;
  const unchecked = citations
    .filter((citation) => citation.status === "unverified")
    .slice(0, unverifiedShown)
    .map((citation) => singleLine(citation.text));
  return (
    `- Citation check: ${verified} of ${verified + unverified} references were found in the sources. ` +
    `Not found, so check before relying on ${unverified === 1 ? "it" : "them"}: ${unchecked.join("; ")}.`
  );
}

function afterPrefix(line: string | undefined, prefix: string): string | null {
  return line !== undefined && line.startsWith(prefix) ? line.slice(prefix.length) : null;
}

/**
 * The notes stored under every answer: its sources, what was searched, how the citations
 * checked out, what was hidden and the time saved. Every value from outside is written on one
 * line, so nothing a page title or a message holds can forge a note line or a separator.
 */
export const AnswerNotes = {
  separator: notesSeparator,

  render(expertise: AnswerExpertise, extras: NoteExtras = {}): string {
    const lines: string[] = [];
    const ordered = [
      ...expertise.sources.filter((source) => source.cited),
      ...expertise.sources.filter((source) => !source.cited),
    ];
    lines.push(...ordered.slice(0, sourcesShown).map(sourceLine));
    if (ordered.length > sourcesShown) {
      lines.push(`- and ${ordered.length - sourcesShown} more sources that were given but not cited`);
    }
    if (expertise.searches.length > 0) {
      const queries = expertise.searches.map((query) => `“${singleLine(query)}”`);
      lines.push(`- Searched the web for: ${queries.join("; ")}`);
    }
    const citations = citationLine(expertise);
    if (citations !== null) lines.push(citations);
    if (given(expertise.searchNote)) lines.push(`- ${singleLine(expertise.searchNote)}`);
    if (given(extras.privacy)) lines.push(`${privacyPrefix}${singleLine(extras.privacy)}`);
    if (extras.minutesSaved !== null && extras.minutesSaved !== undefined) {
      lines.push(`${timeSavedPrefix}${TimeSaved.describe(extras.minutesSaved)}${timeSavedSuffix}`);
    }
    return lines.length === 0 ? "" : notesSeparator + lines.join("\n");
  },

  /** The stored answer without its notes; a text without notes is unchanged. */
  strip(stored: string): string {
    const at = stored.lastIndexOf(notesSeparator);
    return at < 0 ? stored : stored.slice(0, at);
  },

  /** The answer ready to file or send: no notes, no source markers, which mean nothing elsewhere. */
  forDocument(stored: string): string {
    return AnswerNotes.strip(stored).replace(sourceMarkers, "").trim();
  },

  /**
   * The answer as a saved file keeps it: with its source markers, and under it the notes that
   * say where it came from (its sources, what was searched, the citation check). The privacy
   * and time-saved lines are about how it was made on this computer, not about the answer, and
   * stay out. Without a listed source the markers point nowhere, so they go.
   */
  forFiling(stored: string): string {
    const read = AnswerNotes.read(stored);
    const dropped = (read.timeSaved === null ? 0 : 1) + (read.privacy === null ? 0 : 1);
    const kept = read.lines.slice(0, read.lines.length - dropped).filter((line) => line.trim() !== "");
    const listsSources = kept.some((line) => line.startsWith("- ["));
    const answer = (listsSources ? read.answer : read.answer.replace(sourceMarkers, "")).trim();
    return kept.length === 0 ? answer : `${answer}${notesSeparator}${kept.join("\n")}`;
  },

  /**
   * The answer and its notes. The privacy and time-saved lines are read from the end, where
   * they are always written, so no earlier line can be taken for them.
   */
  read(stored: string): ReadNotes {
    const at = stored.lastIndexOf(notesSeparator);
    if (at < 0) return { answer: stored, lines: [], privacy: null, timeSaved: null };
    const lines = stored.slice(at + notesSeparator.length).split("\n");
    let last = lines.length - 1;
    const timeSavedLine = afterPrefix(lines[last], timeSavedPrefix);
    let timeSaved: string | null = null;
    if (timeSavedLine !== null && timeSavedLine.endsWith(timeSavedSuffix)) {
      timeSaved = timeSavedLine.slice(0, -timeSavedSuffix.length);
      last -= 1;
    }
    return { answer: stored.slice(0, at), lines, privacy: afterPrefix(lines[last], privacyPrefix), timeSaved };
  },
};
