import type { Jurisdiction, Occupation } from "@tessaline/contracts";

/** Whose profile a brief is written for. */
export interface ExpertiseProfile {
  /** The catalogue occupation, or null when none is chosen or the stored id is unknown. */
  readonly occupation: Occupation | null;
  /** What the person typed when no listed occupation fitted. */
  readonly occupationText: string | null;
  readonly jurisdiction: Jurisdiction | null;
  /** The state, territory or member state the person gave. */
  readonly region: string | null;
}
