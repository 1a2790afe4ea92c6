export type { Baseline, DomainPack, FamilyPacks, PackContent } from "./packs/DomainPack";
export { DomainPacks } from "./packs/DomainPacks";
export { DomainAllowlist } from "./packs/DomainAllowlist";
export { neutralAskWhen, neutralRoles } from "./packs/neutralRoles";
