import type { OccupationId } from "./Occupation";
import { Occupations } from "./Occupations";

export const malformedOccupationId = "An occupation id is lower snake case.";
export const unknownOccupationId = "That occupation is not in the list.";

const occupationIdPattern = /^[a-z][a-z0-9_]{1,47}$/;

export type OccupationIdCheck =
  | { readonly success: true; readonly data: OccupationId }
  | { readonly success: false; readonly message: string };

/** Raised by `knownIdSchema.parse`; its message is a sentence for the person. */
export class InvalidOccupationId extends Error {
  override readonly name = "InvalidOccupationId";
}

/**
 * Accepts only ids of this build's catalogue, so that a stale or forged id never reaches
 * a stored profile.
 */
export const knownIdSchema = {
  safeParse(input: unknown): OccupationIdCheck {
    if (typeof input !== "string" || !occupationIdPattern.test(input)) {
      return { success: false, message: malformedOccupationId };
    }
    if (!Occupations.isKnown(input)) return { success: false, message: unknownOccupationId };
    return { success: true, data: input };
  },

  parse(input: unknown): OccupationId {
    const check = knownIdSchema.safeParse(input);
    if (!check.success) throw new InvalidOccupationId(check.message);
    return check.data;
  },
};
