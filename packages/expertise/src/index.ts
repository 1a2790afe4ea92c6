export type { Baseline, DomainPack, FamilyPacks, PackContent } from "./packs/DomainPack";
export { DomainPacks } from "./packs/DomainPacks";
export { DomainAllowlist } from "./packs/DomainAllowlist";
export { neutralAskWhen, neutralRoles } from "./packs/neutralRoles";
export { intents } from "./intent/Intent";
export type { Intent } from "./intent/Intent";
export type { CommandShell } from "./commands/CommandShell";
export { CommandRequests, maxCommandCharacters, outputMessageOpening } from "./commands/CommandRequests";
export type { ProposedCommand } from "./commands/CommandRequests";
export type { ExpertiseProfile } from "./prompt/ExpertiseProfile";
export { PromptComposer } from "./prompt/PromptComposer";
export type { BriefInput, BriefSections, BriefWorkflow } from "./prompt/PromptComposer";
export { SearchRequests, searchTag } from "./prompt/SearchRequests";
export type { ParsedSearchRequests } from "./prompt/SearchRequests";
export type { KnowledgePassage } from "./sources/KnowledgePassage";
export type { SearchResult } from "./sources/SearchResult";
export type { AnswerSource, CorpusEntry, GivenSource, SourceOrigin } from "./sources/AnswerSource";
export { SourceLedger, defaultSourceCharacterLimit } from "./sources/SourceLedger";
export type { CheckedCitation, CitationKind, CitationReport, ExtractedCitation } from "./citations/CitationReport";
export { citationPatterns, sourceLabelPattern } from "./citations/citationPatterns";
export type { CitationPattern } from "./citations/citationPatterns";
export { CitationChecker } from "./citations/CitationChecker";
export type { AnswerExpertise } from "./notes/AnswerExpertise";
export { TimeSaved } from "./notes/TimeSaved";
export type { ValueTotals } from "./notes/TimeSaved";
export { AnswerNotes, notesSeparator, privacyPrefix } from "./notes/AnswerNotes";
export type { NoteExtras, ReadNotes } from "./notes/AnswerNotes";
export type { AddedResult, FoundPassage, ModelCallPurpose, ProgressEvent } from "./progress/ProgressEvent";
export { readProgressEvent } from "./progress/readProgressEvent";
export { readAnswerExpertise } from "./notes/readAnswerExpertise";
export { IntentRouter } from "./intent/IntentRouter";
export { SanitisedQuestion } from "./intent/SanitisedQuestion";
export { EmptyAnswer, SearchUnavailable } from "./intent/failures";
export { expertiseProfileOf } from "./prompt/expertiseProfileOf";
export type { ProfileFacts } from "./prompt/expertiseProfileOf";
export type { Workflow } from "./workflows/Workflow";
export { draftingRules } from "./workflows/Workflow";
export { Workflows } from "./workflows/Workflows";
export { profileLine } from "./workflows/profileLine";
export { ExpertiseOrchestrator } from "./orchestrator/ExpertiseOrchestrator";
export type { AnswerPlan, AnswerRequest, OrchestratedAnswer } from "./orchestrator/ExpertiseOrchestrator";
export type {
  AnswerModel,
  KnowledgeQuery,
  KnowledgeSource,
  ModelCall,
  ModelReply,
  SearchQuery,
  WebSearch,
} from "./orchestrator/ports";
