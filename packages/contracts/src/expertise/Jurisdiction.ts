/** The places a person can say they work under: ISO 3166 codes, and the EU's own code. */
export const jurisdictionIds = ["IN", "US", "EU"] as const;

export type Jurisdiction = (typeof jurisdictionIds)[number];

/** One entry of the practice picker. */
export interface JurisdictionEntry {
  readonly id: Jurisdiction;
  readonly label: string;
  readonly description: string;
  readonly regionPrompt: string;
  readonly regionExamples: string;
}

/** In the order the practice picker shows them. */
export const jurisdictions: readonly JurisdictionEntry[] = [
  {
    id: "IN",
    label: "India",
    description: "Indian Constitution, central and state laws, Indian courts and regulators.",
    regionPrompt: "State or union territory (optional)",
    regionExamples: "Such as Maharashtra, Delhi, Karnataka",
  },
  {
    id: "US",
    label: "United States",
    description: "Federal law and the law of your state, US courts and agencies.",
    regionPrompt: "State (optional, but many answers depend on it)",
    regionExamples: "Such as California, New York, Texas",
  },
  {
    id: "EU",
    label: "European Union",
    description: "EU regulations and directives, the CJEU, and your member state’s rules.",
    regionPrompt: "Member state (optional)",
    regionExamples: "Such as Germany, France, Ireland",
  },
];

/** What a person's place reads as when they have not said where they work. */
export const noJurisdictionLabel = "General";

export const Jurisdictions = {
  /** The list entry of a jurisdiction. A missing entry is a fault in this build, never the person's. */
  find(id: Jurisdiction): JurisdictionEntry {
    const entry = jurisdictions.find((candidate) => candidate.id === id);
    if (!entry) throw new Error(`jurisdiction ${String(id)} has no entry`);
    return entry;
  },

  label(id: Jurisdiction | null): string {
    return id === null ? noJurisdictionLabel : Jurisdictions.find(id).label;
  },

  /** Whether a value read from outside (a stored profile, a reply) names a jurisdiction. */
  isJurisdiction(value: unknown): value is Jurisdiction {
    return typeof value === "string" && (jurisdictionIds as readonly string[]).includes(value);
  },
};
