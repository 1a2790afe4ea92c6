// An answer written by the person's own provider key. The same redacted text goes out and gets
// the same expertise as a managed answer: the orchestrator runs here, its model calls go from
// this computer to the provider through the host, and knowledge and search reach the makers'
// service with only key words and search words, never the documents.
import { AssistantPersona, Occupations } from "@tessaline/contracts";
import {
  ExpertiseOrchestrator,
  PromptComposer,
  SearchUnavailable,
  expertiseProfileOf,
  type AnswerModel,
  type CommandShell,
  type KnowledgeSource,
  type ProgressEvent,
  type ProfileFacts,
  type WebSearch,
} from "@tessaline/expertise";
import { ApiRejected, ApiUnavailable } from "../../clients/apiErrors";
import type { ExternalUsage, KnowledgePassage, KnowledgeRequest, SearchRequest, SearchResult } from "../../clients/apiTypes";
import { OwnKeys, type OwnKeyAnswer, type OwnKeyCompletionRequest, type OwnKeyProvider } from "../../clients/ownKeys";
import type { Session } from "../../state/session";
import type { Answer, DeliveryEdges } from "./answerDelivery";

/** One model call's counts, reported to the service; never any text. */
export type ModelCallUsage = Omit<ExternalUsage, "provider" | "outcome" | "workspaceId">;

/** What an own-key answer needs from the host and the service. */
export interface OwnKeyEdges {
  readonly complete: (request: OwnKeyCompletionRequest) => Promise<OwnKeyAnswer>;
  readonly withIdentityToken: <T>(call: (token: string) => Promise<T>) => Promise<T>;
  readonly knowledge: (token: string, request: KnowledgeRequest) => Promise<KnowledgePassage[]>;
  readonly search: (token: string, request: SearchRequest) => Promise<SearchResult[]>;
  readonly now: () => Date;
}

export interface OwnKeyRequest {
  readonly provider: OwnKeyProvider;
  /** The sanitised text that leaves the computer. */
  readonly payload: string;
  readonly account: ProfileFacts;
  readonly workflowId: string | null;
  readonly globalMemory: boolean;
  readonly searchAvailable: boolean;
  readonly maxOutputTokens: number;
  readonly commands: CommandShell | null;
  readonly onProgress: (event: ProgressEvent) => void;
  readonly onUsage: (usage: ModelCallUsage) => void;
}

export const searchUnreachable = "Web search could not be reached just now, so this answer was written without it.";

function modelPort(edges: OwnKeyEdges, request: OwnKeyRequest): AnswerModel {
  // The persona the service would have put first, then the brief, as the service does.
  const persona = AssistantPersona.systemPrompt(request.globalMemory);
  return {
    async answer(call) {
      // The temperature is not passed on and nothing streams: the host returns whole answers.
      const reply = await edges.complete({
        provider: request.provider,
        system: `${persona}\n\n${call.brief}`,
        turns: [{ role: "user", content: call.user }],
        maxOutputTokens: call.maxOutputTokens,
      });
      try {
        request.onUsage({
          model: reply.model,
          inputTokens: reply.inputTokens,
          outputTokens: reply.outputTokens,
          latencyMs: reply.latencyMs,
        });
      } catch {
        // Bookkeeping never costs an answer.
      }
      return { text: reply.text, model: reply.model, modelLabel: reply.model, costMicros: 0 };
    },
  };
}

function knowledgePort(edges: OwnKeyEdges): KnowledgeSource {
  return {
    async retrieve(query) {
      try {
        return await edges.withIdentityToken((token) =>
          edges.knowledge(token, {
            terms: [...query.terms],
            family: query.family,
            jurisdiction: query.jurisdiction,
            limit: query.limit,
          }),
        );
      } catch (failure) {
        // An answer with one's own key never needed the service: without it, no reference material.
        if (failure instanceof ApiUnavailable) return [];
        throw failure;
      }
    },
  };
}

function searchPort(edges: OwnKeyEdges, request: OwnKeyRequest): WebSearch {
  const family = Occupations.familyOf(expertiseProfileOf(request.account).occupation);
  const { jurisdiction } = expertiseProfileOf(request.account);
  return {
    available: request.searchAvailable,
    async search(query) {
      try {
        // The allowlist stays here: the service decides it again from the field and the country,
        // so a modified program cannot widen it.
        return await edges.withIdentityToken((token) => edges.search(token, { queries: [...query.queries], family, jurisdiction }));
      } catch (failure) {
        if (failure instanceof ApiRejected && failure.code === "search_unavailable") throw new SearchUnavailable(failure.message);
        if (failure instanceof ApiUnavailable) throw new SearchUnavailable(searchUnreachable);
        throw failure;
      }
    },
  };
}

export async function answerWithOwnKey(edges: OwnKeyEdges, request: OwnKeyRequest): Promise<Answer> {
  const orchestrator = new ExpertiseOrchestrator(modelPort(edges, request), knowledgePort(edges), searchPort(edges, request));
  const answer = await orchestrator.answer({
    payload: request.payload,
    profile: expertiseProfileOf(request.account),
    workflowId: request.workflowId,
    maxOutputTokens: request.maxOutputTokens,
    today: PromptComposer.today(edges.now()),
    commands: request.commands,
    onProgress: request.onProgress,
  });
  return {
    text: answer.text,
    answeredBy: answer.model,
    expertise: {
      intent: answer.intent,
      packTitle: answer.packTitle,
      workflowId: answer.workflowId,
      sources: answer.sources,
      citations: answer.citations,
      searches: answer.searches,
      searchNote: answer.searchNote,
      modelCalls: answer.modelCalls,
    },
  };
}

/**
 * Whether own-key answers may search, asked of the service once and then kept. Any failure
 * counts as no, so the orchestrator never tries rather than noting a failure every time.
 */
export class SearchAvailability {
  private answer: Promise<boolean> | null = null;

  constructor(private readonly ask: () => Promise<{ webSearch?: unknown }>) {}

  get(): Promise<boolean> {
    this.answer ??= this.ask().then(
      (catalogue) => catalogue.webSearch === true,
      () => false,
    );
    return this.answer;
  }
}

/** The external-usage report of one own-key model call: counts only, never text. */
export function externalUsage(provider: OwnKeyProvider, usage: ModelCallUsage, workspaceId: string | null): ExternalUsage {
  const report: ExternalUsage = {
    provider,
    model: usage.model,
    inputTokens: usage.inputTokens,
    outputTokens: usage.outputTokens,
    latencyMs: usage.latencyMs,
    outcome: "succeeded",
  };
  return workspaceId === null ? report : { ...report, workspaceId };
}

/** What delivery's own-key edge needs beyond the answer's own edges. */
export interface OwnKeyDeliveryDeps extends OwnKeyEdges {
  /** The signed-in account, or null when nobody is signed in. */
  readonly account: () => ProfileFacts | null;
  readonly searchAvailability: SearchAvailability;
  readonly recordExternalUsage: (usage: ExternalUsage) => Promise<void>;
}

const signedOut = "You are signed out, so this answer was not sent. Sign in and ask again.";

/** Delivery's own-key edge: one answer per question, its usage reported in the background. */
export function ownKeyDelivery(deps: OwnKeyDeliveryDeps): NonNullable<DeliveryEdges["ownKeyAnswer"]> {
  return async (input, choice, emit) => {
    const account = deps.account();
    if (account === null) throw new Error(signedOut);
    const searchAvailable = await deps.searchAvailability.get();
    return answerWithOwnKey(deps, {
      provider: choice.provider,
      payload: input.outbound,
      account,
      workflowId: input.workflowId,
      globalMemory: input.workspaceId === null,
      searchAvailable,
      maxOutputTokens: choice.maxOutputTokens,
      commands: choice.commands,
      onProgress: emit,
      // A lost report only leaves the usage page one short: the person's own account paid.
      onUsage: (usage) => {
        deps.recordExternalUsage(externalUsage(choice.provider, usage, input.workspaceId)).catch(() => undefined);
      },
    });
  };
}

/** The own-key edge for the signed-in session, kept for the pipeline's lifetime. */
export function ownKeyDeliveryOf(session: Session): NonNullable<DeliveryEdges["ownKeyAnswer"]> {
  const withToken = <T>(call: (token: string) => Promise<T>) => session.withIdentityToken(call);
  return ownKeyDelivery({
    complete: (request) => OwnKeys.complete(request),
    withIdentityToken: withToken,
    knowledge: (token, request) => session.api.knowledge(token, request),
    search: (token, request) => session.api.search(token, request),
    now: () => new Date(),
    account: () => (session.current.state.kind === "signedIn" ? session.current.state.account : null),
    searchAvailability: new SearchAvailability(() => withToken((token) => session.api.models(token))),
    recordExternalUsage: (usage) => withToken((token) => session.api.recordExternalUsage(token, usage)),
  });
}
