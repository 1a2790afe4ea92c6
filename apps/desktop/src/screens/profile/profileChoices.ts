// What the profile pickers hold, and how a choice becomes the fields of a profile change. Used by
// the first-run questions and by Settings alike.
import { Occupations, type Jurisdiction, type Occupation } from "@tessaline/contracts";
import type { Account, ProfileFields } from "../../clients/apiTypes";

/** Only a listed occupation selects specialised expertise; typed words still describe the person. */
export type ProfessionChoice =
  | { kind: "listed"; occupation: Occupation }
  | { kind: "typed"; text: string }
  | { kind: "none" };

export interface PracticeChoice {
  jurisdiction: Jurisdiction | null;
  region: string;
}

/** One row of the occupation list. */
export type ProfessionOption =
  | { kind: "listed"; occupation: Occupation; startsGroup: boolean }
  | { kind: "typed"; text: string };

export const TYPED_OCCUPATION_LIMIT = 120;
export const REGION_LIMIT = 60;

/** The first `limit` characters (not UTF-16 halves, so a cut never splits one). */
function cut(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length <= limit ? text : characters.slice(0, limit).join("");
}

export const ProfessionChoices = {
  fromAccount(account: Account): ProfessionChoice {
    const occupation = Occupations.find(account.occupationId);
    if (occupation) return { kind: "listed", occupation };
    const typed = account.occupation?.trim() ?? "";
    return typed === "" ? { kind: "none" } : { kind: "typed", text: typed };
  },

  label(choice: ProfessionChoice, jurisdiction: Jurisdiction | null): string {
    switch (choice.kind) {
      case "listed":
        return Occupations.titleIn(choice.occupation, jurisdiction);
      case "typed":
        return choice.text;
      case "none":
        return "";
    }
  },

  /** Each kind sends only its own field, so picking clears typed words on the service and typing clears a pick. */
  fields(choice: ProfessionChoice): ProfileFields {
    switch (choice.kind) {
      case "listed":
        return { occupationId: choice.occupation.id };
      case "typed":
        return { occupation: choice.text.trim() };
      case "none":
        return { occupationId: null, occupation: null };
    }
  },
};

export const PracticeChoices = {
  fromAccount(account: Account): PracticeChoice {
    return { jurisdiction: account.jurisdiction, region: account.jurisdictionRegion ?? "" };
  },

  fields(choice: PracticeChoice): ProfileFields {
    const region = cut(choice.region.trim(), REGION_LIMIT);
    return {
      jurisdiction: choice.jurisdiction,
      jurisdictionRegion: choice.jurisdiction === null || region === "" ? null : region,
    };
  },

  /** A jurisdiction keeps its region only when it was already the chosen one. */
  choose(current: PracticeChoice, jurisdiction: Jurisdiction | null): PracticeChoice {
    if (jurisdiction === null) return { jurisdiction: null, region: "" };
    return { jurisdiction, region: current.jurisdiction === jurisdiction ? current.region : "" };
  },
};

/**
 * The rows for what has been typed so far: the whole catalogue in groups when nothing is typed,
 * otherwise the ranked matches and, unless one of them is exactly what was typed, the typed
 * words themselves, so nobody is forced into a box that does not fit them.
 */
export function professionOptions(typed: string, jurisdiction: Jurisdiction | null): ProfessionOption[] {
  const query = typed.trim();
  const matches = Occupations.search(query);
  const rows: ProfessionOption[] = matches.map((occupation, index) => ({
    kind: "listed",
    occupation,
    startsGroup: query === "" && (index === 0 || matches[index - 1]?.group !== occupation.group),
  }));
  if (query === "") return rows;
  const wanted = query.toLowerCase();
  const exact = matches.some(
    (occupation) =>
      occupation.label.toLowerCase() === wanted ||
      Occupations.titleIn(occupation, jurisdiction).toLowerCase() === wanted,
  );
  if (!exact) rows.push({ kind: "typed", text: cut(query, TYPED_OCCUPATION_LIMIT) });
  return rows;
}
