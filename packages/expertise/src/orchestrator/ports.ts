// The orchestrator's three collaborators. For an answer with the person's own key the model is
// their provider, reached through the native host; knowledge and search are the makers' service.
import type { DomainFamily, Jurisdiction } from "@tessaline/contracts";
import type { DomainAllowlist } from "../packs/DomainAllowlist";
import type { KnowledgePassage } from "../sources/KnowledgePassage";
import type { SearchResult } from "../sources/SearchResult";

export interface ModelCall {
  /** The system text. */
  readonly brief: string;
  readonly user: string;
  readonly temperature: number;
  readonly maxOutputTokens: number;
  /** A piece of text as it is written. */
  readonly onDelta?: (text: string) => void;
  /** The text so far is void; writing starts over. */
  readonly onRestart?: () => void;
}

export interface ModelReply {
  readonly text: string;
  readonly model: string;
  readonly modelLabel: string;
  /** What the call took from the free credit, in micros of US dollars. */
  readonly costMicros: number;
}

/** Fails with the provider's or the service's failure; the answer fails with it. */
export interface AnswerModel {
  answer(call: ModelCall): Promise<ModelReply>;
}

export interface KnowledgeQuery {
  readonly terms: readonly string[];
  readonly jurisdiction: Jurisdiction | null;
  readonly family: DomainFamily;
  readonly limit: number;
}

export interface KnowledgeSource {
  retrieve(query: KnowledgeQuery): Promise<KnowledgePassage[]>;
}

export interface SearchQuery {
  readonly queries: readonly string[];
  readonly allowlist: DomainAllowlist;
  readonly limitPerQuery: number;
}

/** `search` fails with `SearchUnavailable` when searching is not possible for this answer. */
export interface WebSearch {
  /** Whether searching may be tried at all. */
  readonly available: boolean;
  search(query: SearchQuery): Promise<SearchResult[]>;
}
