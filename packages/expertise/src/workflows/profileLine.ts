import { Jurisdictions, Occupations } from "@tessaline/contracts";
import { expertiseProfileOf, type ProfileFacts } from "../prompt/expertiseProfileOf";

/** Whose expertise answers are written with, "Advocate · India (Maharashtra)", shown before anything is asked. */
export function profileLine(account: ProfileFacts): string {
  const profile = expertiseProfileOf(account);
  const work =
    profile.occupation !== null
      ? Occupations.titleIn(profile.occupation, profile.jurisdiction)
      : (profile.occupationText ?? "General");
  if (profile.jurisdiction === null) return `${work} · no country set`;
  const region = profile.region === null ? "" : ` (${profile.region})`;
  return `${work} · ${Jurisdictions.label(profile.jurisdiction)}${region}`;
}
