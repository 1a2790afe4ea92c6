import { type DomainFamily, type Jurisdiction, jurisdictionIds } from "@tessaline/contracts";
import { baselines } from "./baselines";
import type { Baseline, DomainPack, PackContent } from "./DomainPack";
import { neutralAskWhen, neutralRoles } from "./neutralRoles";
import { packTable } from "./packTable";

// A neutral pack keeps the first few safety rules only; they are the general ones.
const neutralSafetyLimit = 4;

/** Exact duplicates removed, first occurrence kept. */
function distinct(items: readonly string[]): string[] {
  return [...new Set(items)];
}

function packFor(family: DomainFamily, jurisdiction: Jurisdiction): PackContent {
  return packTable[family][jurisdiction];
}

export const DomainPacks = {
  /** The merged pack for a family and a place, or the neutral pack when the place is not known. */
  resolve(family: DomainFamily, jurisdiction: Jurisdiction | null): DomainPack {
    if (jurisdiction === null) return DomainPacks.neutral(family);
    const pack = packFor(family, jurisdiction);
    const base = baselines[jurisdiction];
    return {
      family,
      jurisdiction,
      title: pack.title,
      role: pack.role,
      frameworks: distinct([...pack.frameworks, ...base.frameworks]),
      currentLaw: distinct([...pack.currentLaw, ...base.currentLaw]),
      authorities: [...pack.authorities],
      conventions: distinct([...pack.conventions, ...base.conventions]),
      safety: [...pack.safety],
      searchDomains: distinct([...pack.searchDomains, ...base.searchDomains]),
      askWhen: [...pack.askWhen],
    };
  },

  /**
   * For someone who has not said where they work: nothing place-specific is assumed, search
   * may reach all three places, and the model asks which place the question is about.
   */
  neutral(family: DomainFamily): DomainPack {
    const packs = jurisdictionIds.map((place) => packFor(family, place));
    return {
      family,
      jurisdiction: null,
      title: "General",
      role: neutralRoles[family],
      frameworks: [],
      currentLaw: [],
      authorities: [],
      conventions: [],
      safety: distinct(packs.flatMap((pack) => pack.safety)).slice(0, neutralSafetyLimit),
      searchDomains: distinct(
        jurisdictionIds.flatMap((place) => [...packFor(family, place).searchDomains, ...baselines[place].searchDomains]),
      ),
      askWhen: [neutralAskWhen],
    };
  },

  baseline(jurisdiction: Jurisdiction): Baseline {
    return baselines[jurisdiction];
  },
};
