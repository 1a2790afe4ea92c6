import type { DomainFamily, Jurisdiction } from "@tessaline/contracts";

/** What one family's pack says for one place, before the place's baseline is merged in. */
export interface PackContent {
  /** The field's name in that place, such as "Indian law". */
  readonly title: string;
  /** The first line of the brief: whom the model assists. */
  readonly role: string;
  /** Laws, rules and standards by official short title and year. */
  readonly frameworks: readonly string[];
  /** Dated changes that override what a model may remember. */
  readonly currentLaw: readonly string[];
  /** Which courts and bodies bind, and how to cite them. */
  readonly authorities: readonly string[];
  readonly conventions: readonly string[];
  readonly safety: readonly string[];
  /** Allowlist entries for web search; a leading dot makes a suffix entry. */
  readonly searchDomains: readonly string[];
  /** When the model must ask a short question before answering. */
  readonly askWhen: readonly string[];
}

/** What applies to every family in one place. */
export interface Baseline {
  readonly jurisdiction: Jurisdiction;
  readonly frameworks: readonly string[];
  readonly currentLaw: readonly string[];
  readonly conventions: readonly string[];
  readonly searchDomains: readonly string[];
}

/** One family's packs for the three places. */
export type FamilyPacks = Readonly<Record<Jurisdiction, PackContent>>;

/** The resolved pack every consumer uses: a family's pack merged with its place's baseline. */
export interface DomainPack {
  readonly family: DomainFamily;
  readonly jurisdiction: Jurisdiction | null;
  readonly title: string;
  readonly role: string;
  readonly frameworks: readonly string[];
  readonly currentLaw: readonly string[];
  readonly authorities: readonly string[];
  readonly conventions: readonly string[];
  readonly safety: readonly string[];
  readonly searchDomains: readonly string[];
  readonly askWhen: readonly string[];
}
