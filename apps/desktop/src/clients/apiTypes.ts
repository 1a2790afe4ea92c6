// Records exchanged with the makers' service.
import type { DomainFamily, Jurisdiction, OccupationId } from "@tessaline/contracts";
import type { AnswerExpertise, CommandShell, KnowledgePassage, SearchResult } from "@tessaline/expertise";
import type { InstallationIdentity } from "./installationIdentity";

export type { InstallationIdentity };

export interface AvailableModel {
  id: string;
  label: string;
  provider: string;
  contextWindow: number;
}

export interface ModelCatalogue {
  tessalineConfigured: boolean;
  byokAllowed: boolean;
  models: AvailableModel[];
  freeCreditMicros: number;
  webSearch: boolean;
}

export interface PlanLimits {
  freeCreditMicros: number;
  byokAllowed: boolean;
}

export type Plan = "free" | "beta" | "pro" | "enterprise";

export interface Account {
  id: string;
  email: string;
  displayName: string;
  occupation: string | null;
  occupationId: OccupationId | null;
  jurisdiction: Jurisdiction | null;
  jurisdictionRegion: string | null;
  onboardedAt: string | null;
  status: string;
  plan: Plan;
}

export interface ProfileFields {
  displayName?: string;
  occupation?: string | null;
  occupationId?: OccupationId | null;
  jurisdiction?: Jurisdiction | null;
  jurisdictionRegion?: string | null;
}

export interface AccountResponse {
  account: Account;
  limits: PlanLimits;
  consentRequired: boolean;
}

export interface ConsentAcceptance {
  termsVersion: string;
  privacyVersion: string;
  confirmedAdult: true;
  installationId: string | null;
}

export interface UsageReport {
  usage: { creditRemainingMicros: number; lifetimeCostMicros: number };
  limits: { freeCreditMicros: number };
}

export interface CompletionMessage {
  role: "user" | "assistant";
  content: string;
}

export interface CompletionRequest {
  messages: CompletionMessage[];
  maxOutputTokens?: number;
  workspaceId?: string;
  globalMemory?: boolean;
  workflowId?: string | null;
  commands?: CommandShell | null;
}

export interface CompletionResult {
  text: string;
  model: string;
  modelLabel: string;
  costMicros: number;
  expertise: AnswerExpertise;
}

export type OwnKeyProvider = "openai" | "anthropic" | "gemini" | "openrouter";

export interface ExternalUsage {
  provider: OwnKeyProvider;
  model: string;
  inputTokens: number;
  outputTokens: number;
  latencyMs: number;
  outcome: "succeeded" | "failed";
  workspaceId?: string;
}

export interface KnowledgeRequest {
  terms: string[];
  family: DomainFamily;
  jurisdiction: Jurisdiction | null;
  limit?: number;
}

export interface SearchRequest {
  queries: string[];
  family: DomainFamily;
  jurisdiction: Jurisdiction | null;
}

export type { KnowledgePassage, SearchResult };
