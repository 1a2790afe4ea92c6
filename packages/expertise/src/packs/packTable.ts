import type { DomainFamily } from "@tessaline/contracts";
import type { FamilyPacks } from "./DomainPack";
import { builtEnvironmentPacks } from "./builtEnvironment";
import { businessPacks } from "./business";
import { educationPacks } from "./education";
import { financePacks } from "./finance";
import { generalPacks } from "./general";
import { healthcarePacks } from "./healthcare";
import { legalPacks } from "./legal";
import { mediaPacks } from "./media";
import { publicSectorPacks } from "./publicSector";
import { realEstatePacks } from "./realEstate";
import { researchPacks } from "./research";
import { technologyPacks } from "./technology";

/** Every family's packs, one per place. */
export const packTable: Readonly<Record<DomainFamily, FamilyPacks>> = {
  legal: legalPacks,
  healthcare: healthcarePacks,
  finance: financePacks,
  technology: technologyPacks,
  business: businessPacks,
  education: educationPacks,
  research: researchPacks,
  publicSector: publicSectorPacks,
  media: mediaPacks,
  realEstate: realEstatePacks,
  builtEnvironment: builtEnvironmentPacks,
  general: generalPacks,
};
