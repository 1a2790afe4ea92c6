export { AssistantPersona } from "./common/AssistantPersona";
export { domainFamilies } from "./expertise/DomainFamily";
export type { DomainFamily } from "./expertise/DomainFamily";
export { jurisdictionIds, jurisdictions, noJurisdictionLabel, Jurisdictions } from "./expertise/Jurisdiction";
export type { Jurisdiction, JurisdictionEntry } from "./expertise/Jurisdiction";
export type { Occupation, OccupationId } from "./expertise/Occupation";
export { occupations } from "./expertise/occupationCatalogue";
export { Occupations } from "./expertise/Occupations";
export {
  InvalidOccupationId,
  knownIdSchema,
  malformedOccupationId,
  unknownOccupationId,
} from "./expertise/knownIdSchema";
export type { OccupationIdCheck } from "./expertise/knownIdSchema";
export { Dollars, microsPerDollar } from "./common/money";
export type { Micros } from "./common/money";
export { currentLegalVersions, legalTitles, supportEmail } from "./legal/legalVersions";
export { currentLegalDocuments, legalBodyOf } from "./legal/legalDocuments";
export type { LegalDocument, LegalDocumentKey } from "./legal/legalDocuments";
export * from "./bridge/bridgeClient.generated";
export { RecogniserModel } from "./recogniser/recogniserModel";
export type { RecogniserModelFile } from "./recogniser/recogniserModel";
