import { Occupations, type Jurisdiction } from "@tessaline/contracts";
import type { DocumentStyle } from "../document/DocumentStyle";

/** Letter paper in the United States and A4 elsewhere; a serif face for legal work. */
export function documentStyleFor(jurisdiction: Jurisdiction | null, occupationId: string | null): DocumentStyle {
  return {
    paper: jurisdiction === "US" ? "LETTER" : "A4",
    serif: Occupations.familyOf(Occupations.find(occupationId)) === "legal",
  };
}
