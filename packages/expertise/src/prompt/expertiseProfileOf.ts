import { Jurisdictions, Occupations, type Jurisdiction } from "@tessaline/contracts";
import type { ExpertiseProfile } from "./ExpertiseProfile";

/** The parts of a signed-in account that say whose expertise answers are written with. */
export interface ProfileFacts {
  /** What the person typed when no listed occupation fitted. */
  readonly occupation: string | null;
  readonly occupationId: string | null;
  readonly jurisdiction: Jurisdiction | null;
  readonly jurisdictionRegion: string | null;
}

function textOrNull(value: string | null | undefined): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

/**
 * The profile a brief is written for. An unknown occupation id is no occupation and a value
 * that names no jurisdiction is no place: a stored account may predate this build's lists.
 */
export function expertiseProfileOf(account: ProfileFacts): ExpertiseProfile {
  return {
    occupation: Occupations.find(account.occupationId),
    occupationText: textOrNull(account.occupation),
    jurisdiction: Jurisdictions.isJurisdiction(account.jurisdiction) ? account.jurisdiction : null,
    region: textOrNull(account.jurisdictionRegion),
  };
}
