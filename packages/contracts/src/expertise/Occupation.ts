import type { DomainFamily } from "./DomainFamily";
import type { Jurisdiction } from "./Jurisdiction";

/** Lower snake case, 2 to 48 characters; see `knownIdSchema` for what is accepted from outside. */
export type OccupationId = string;

/** One entry of the occupation catalogue. */
export interface Occupation {
  readonly id: OccupationId;
  readonly label: string;
  readonly group: string;
  readonly family: DomainFamily;
  readonly synonyms: readonly string[];
  /** What this person does and needs from answers; goes into the model's brief. */
  readonly focus: string;
  /** The occupation's name in a place, where it differs from the label. */
  readonly titles?: Readonly<Partial<Record<Jurisdiction, string>>>;
}
