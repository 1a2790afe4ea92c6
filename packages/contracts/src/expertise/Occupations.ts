import type { DomainFamily } from "./DomainFamily";
import type { Jurisdiction } from "./Jurisdiction";
import type { Occupation } from "./Occupation";
import { occupations } from "./occupationCatalogue";

const byId: ReadonlyMap<string, Occupation> = new Map(occupations.map((entry) => [entry.id, entry]));

// Words of a label: "Paralegal / legal assistant" and "Engineer (civil, mechanical, electrical)"
// should be found from any of their words.
const labelWordBreaks = /[\s/()-]+/;

function scoreOf(entry: Occupation, needle: string): number {
  const label = entry.label.toLowerCase();
  if (label.startsWith(needle)) return 4;
  if (label.split(labelWordBreaks).some((word) => word.startsWith(needle))) return 3;
  const titles = Object.values(entry.titles ?? {});
  if (label.includes(needle) || titles.some((title) => title.toLowerCase().includes(needle))) return 2;
  if (entry.synonyms.some((synonym) => synonym.includes(needle))) return 1;
  if (entry.group.toLowerCase().includes(needle)) return 1;
  return 0;
}

export const Occupations = {
  all: occupations,

  /** An unknown id is no occupation, never an error: stored profiles may name retired entries. */
  find(id: string | null | undefined): Occupation | null {
    if (id === null || id === undefined) return null;
    return byId.get(id) ?? null;
  },

  isKnown(id: string | null | undefined): boolean {
    return Occupations.find(id) !== null;
  },

  /**
   * The family whose pack answers are written with: the occupation's, or `general` for someone
   * with no catalogue occupation (including one who typed their own).
   */
  familyOf(occupation: Occupation | null): DomainFamily {
    return occupation?.family ?? "general";
  },

  /** The occupation's name where the person works: a lawyer in India is an "Advocate". */
  titleIn(entry: Occupation, jurisdiction: Jurisdiction | null): string {
    if (jurisdiction === null) return entry.label;
    return entry.titles?.[jurisdiction] ?? entry.label;
  },

  /** Ranked matches for typed text; ties keep catalogue order. Empty text lists the whole catalogue. */
  search(text: string): Occupation[] {
    const needle = text.trim().toLowerCase();
    if (needle === "") return [...occupations];
    return occupations
      .map((occupation, index) => ({ occupation, score: scoreOf(occupation, needle), index }))
      .filter((match) => match.score > 0)
      .sort((a, b) => b.score - a.score || a.index - b.index)
      .map((match) => match.occupation);
  },
};
