// What each placeholder of a text stands for, one row per placeholder, grouped by kind. The
// words come from this computer only: a value found in the text the page itself scanned is read
// from that text; any other (a filed document's value, a document under review) is put back by
// the local restore. Nothing here is sent anywhere.
import { categoryLabel, categoryLabelPlural } from "../../engine/categories";
import type { Redaction } from "../../engine/records";
import { placeholderPattern } from "./placeholderGrammar";
import { PrivacyTally } from "./PrivacyTally";

/** The category of the words the person chose to hide themselves, and their label's words. */
export const ownWordCategory = "customRule";
const ownWordKind = "word you chose";

export interface HiddenRow {
  readonly placeholder: string;
  /** The engine's category, or null for a placeholder this scan did not make (a filed value). */
  readonly category: string | null;
  /** The singular words for its kind. */
  readonly label: string;
  /** Places it occurs in the text. */
  readonly occurrences: number;
  /** The lowest confidence of its findings, or null when this scan did not find it. */
  readonly confidence: number | null;
  /** The engine was unsure of it; it stays hidden unless the person ticks it. */
  readonly uncertain: boolean;
  /** A word the person asked to have hidden, rather than something found. */
  readonly ownWord: boolean;
  /** What it stands for, read from the scanned text, or null until restored. */
  readonly original: string | null;
}

export interface HiddenGroup {
  /** The plural words for the kind. */
  readonly heading: string;
  readonly rows: readonly HiddenRow[];
}

/** Where a row's original came from is the reader's business; it only needs the words. */
export type Originals = ReadonlyMap<string, string>;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/**
 * The originals of a scan's findings, read from the text that was scanned: the engine reports
 * byte positions in UTF-8. The positions are trusted only when putting the placeholders in their
 * place gives back exactly the scan's output; otherwise nothing is read (and the restore fills in).
 */
export function originalsFromScan(scanned: string, sanitised: string, findings: readonly Redaction[]): Map<string, string> {
  const found = new Map<string, string>();
  const ordered = [...new Map(findings.map((r) => [`${r.start}:${r.end}`, r])).values()].sort((a, b) => a.start - b.start);
  const bytes = encoder.encode(scanned);
  const rebuilt: string[] = [];
  let at = 0;
  for (const r of ordered) {
    if (!Number.isInteger(r.start) || !Number.isInteger(r.end) || r.start < at || r.end <= r.start || r.end > bytes.length) {
      return new Map();
    }
    rebuilt.push(decoder.decode(bytes.subarray(at, r.start)), r.placeholder);
    const original = decoder.decode(bytes.subarray(r.start, r.end));
    if (!found.has(r.placeholder)) found.set(r.placeholder, original);
    at = r.end;
  }
  rebuilt.push(decoder.decode(bytes.subarray(at)));
  return rebuilt.join("") === sanitised ? found : new Map();
}

/** How often each placeholder occurs, in order of first appearance. */
export function placeholderCounts(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const match of text.matchAll(placeholderPattern())) counts.set(match[0], (counts.get(match[0]) ?? 0) + 1);
  return counts;
}

function capitalised(words: string): string {
  return words.charAt(0).toUpperCase() + words.slice(1);
}

export const HiddenRows = {
  /**
   * One row per placeholder of `text` (outside the model's instructions, whose examples hide
   * nothing), and one for every finding no longer in it (a value the person chose to send).
   */
  of(text: string, findings: readonly Redaction[], uncertain: readonly Redaction[], originals: Originals): HiddenRow[] {
    const counts = placeholderCounts(PrivacyTally.withoutInstructions(text));
    const byPlaceholder = new Map<string, Redaction[]>();
    for (const r of [...findings, ...uncertain]) byPlaceholder.set(r.placeholder, [...(byPlaceholder.get(r.placeholder) ?? []), r]);
    const unsure = new Set(uncertain.map((r) => r.placeholder));
    const order = [...counts.keys(), ...[...byPlaceholder.keys()].filter((p) => !counts.has(p))];
    return order.map((placeholder): HiddenRow => {
      const found = byPlaceholder.get(placeholder) ?? [];
      const category = found[0]?.category ?? null;
      return {
        placeholder,
        category,
        label: category !== null ? categoryLabel(category) : capitalised(PrivacyTally.kindOf(placeholder).one),
        occurrences: counts.get(placeholder) ?? 0,
        confidence: found.length > 0 ? Math.min(...found.map((r) => r.confidence)) : null,
        uncertain: unsure.has(placeholder),
        // A filed document's own hidden word carries no category here, only its label.
        ownWord: category === ownWordCategory || (category === null && PrivacyTally.kindOf(placeholder).one === ownWordKind),
        original: originals.get(placeholder) ?? null,
      };
    });
  },

  /** Rows grouped by kind, in order of first appearance; the person's own words last, apart. */
  groups(rows: readonly HiddenRow[]): { found: HiddenGroup[]; own: HiddenGroup | null } {
    const groups = new Map<string, HiddenRow[]>();
    const own: HiddenRow[] = [];
    for (const row of rows) {
      if (row.ownWord) {
        own.push(row);
        continue;
      }
      const heading =
        row.category !== null ? categoryLabelPlural(row.category) : capitalised(PrivacyTally.kindOf(row.placeholder).many);
      groups.set(heading, [...(groups.get(heading) ?? []), row]);
    }
    return {
      found: [...groups].map(([heading, list]) => ({ heading, rows: list })),
      own: own.length > 0 ? { heading: categoryLabelPlural(ownWordCategory), rows: own } : null,
    };
  },

  /** The placeholders whose words are not known yet, for one call of the local restore. */
  missing(rows: readonly HiddenRow[]): string[] {
    return rows.filter((r) => r.original === null).map((r) => r.placeholder);
  },
};

// The restore works on a whole text, so many placeholders go in one call, each on its own line
// between separators that a value is most unlikely to contain; if one does, they go one by one.
const separator = "\n\u241E\n";

/** The words behind each placeholder, through a restore of this computer's own. */
export async function restoreEach(placeholders: readonly string[], restore: (text: string) => Promise<string>): Promise<Map<string, string>> {
  const words = new Map<string, string>();
  if (placeholders.length === 0) return words;
  const joined = await restore(placeholders.join(separator));
  let parts = joined.split(separator);
  if (parts.length !== placeholders.length) parts = await Promise.all(placeholders.map((p) => restore(p)));
  placeholders.forEach((placeholder, i) => {
    const value = parts[i];
    // Still the placeholder: the restore did not know it, so there are no words to show.
    if (value !== undefined && value !== placeholder) words.set(placeholder, value);
  });
  return words;
}
