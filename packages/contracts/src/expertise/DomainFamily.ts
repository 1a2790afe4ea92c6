/** The kinds of knowledge an occupation needs, in the enum's order. */
export const domainFamilies = [
  "legal",
  "healthcare",
  "finance",
  "technology",
  "business",
  "education",
  "research",
  "publicSector",
  "media",
  "realEstate",
  "builtEnvironment",
  "general",
] as const;

export type DomainFamily = (typeof domainFamilies)[number];
