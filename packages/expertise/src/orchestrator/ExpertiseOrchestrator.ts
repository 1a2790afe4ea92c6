// Turns a sanitised request into an expert answer: plan the brief, fetch knowledge, search the
// web when the question plainly needs something recent, call the model, let it ask for at most
// two rounds of searching, and check its citations against what it was given. It keeps no
// state between answers.
import { Jurisdictions, Occupations, type DomainFamily } from "@tessaline/contracts";
import { CitationChecker } from "../citations/CitationChecker";
import type { CitationReport } from "../citations/CitationReport";
import type { CommandShell } from "../commands/CommandShell";
import { EmptyAnswer, SearchUnavailable } from "../intent/failures";
import type { Intent } from "../intent/Intent";
import { IntentRouter } from "../intent/IntentRouter";
import { SanitisedQuestion } from "../intent/SanitisedQuestion";
import type { AnswerExpertise } from "../notes/AnswerExpertise";
import { DomainAllowlist } from "../packs/DomainAllowlist";
import type { DomainPack } from "../packs/DomainPack";
import { DomainPacks } from "../packs/DomainPacks";
import type { ModelCallPurpose, ProgressEvent } from "../progress/ProgressEvent";
import type { ExpertiseProfile } from "../prompt/ExpertiseProfile";
import { PromptComposer } from "../prompt/PromptComposer";
import { maxQueries, SearchRequests } from "../prompt/SearchRequests";
import { SourceLedger } from "../sources/SourceLedger";
import type { Workflow } from "../workflows/Workflow";
import { Workflows } from "../workflows/Workflows";
import type { AnswerModel, KnowledgeSource, ModelReply, WebSearch } from "./ports";

export interface AnswerRequest {
  /** The sanitised text that leaves the computer. */
  readonly payload: string;
  readonly profile: ExpertiseProfile;
  readonly workflowId: string | null;
  readonly maxOutputTokens: number;
  /** The date line, from `PromptComposer.today`. */
  readonly today: string;
  readonly commands: CommandShell | null;
  readonly onProgress?: (event: ProgressEvent) => void;
}

export interface AnswerPlan {
  readonly family: DomainFamily;
  readonly pack: DomainPack;
  readonly intent: Intent;
  /** The requested workflow when it is offered to this profile, else null. */
  readonly workflow: Workflow | null;
  readonly question: string;
}

/** An answer's expertise with the answer itself. */
export interface OrchestratedAnswer extends AnswerExpertise {
  /** The answer, search tags removed. */
  readonly text: string;
  readonly model: string;
  readonly modelLabel: string;
  /** Summed over all calls. */
  readonly costMicros: number;
}

/** The orchestrator's limits, shared with the service stand-in. */
export const orchestratorLimits = {
  passageLimit: 6,
  searchResultsPerQuery: 4,
  searchRounds: 2,
  maxSearchQueries: maxQueries,
  /** Characters of the question in the first search query. */
  firstQueryQuestionLimit: 160,
  /** Characters of any search query. */
  queryLimit: 200,
} as const;
const { passageLimit, searchResultsPerQuery, searchRounds, firstQueryQuestionLimit, queryLimit } = orchestratorLimits;
const freshness =
  /\b(latest|current(?:ly)?|recent(?:ly)?|newest|today|this year|20[2-3]\d|amend(?:ed|ment|ments)?|notification|notified|circular|updated?|case law|judgments?|judgements?|precedents?|rulings?|held that|supreme court|high court|court of appeals?|cjeu|tribunal|rates?|thresholds?|due dates?|deadlines?|guidelines?)\b/i;
// Operators that would let a query reach beyond the trusted sites.
const widening = /\b(?:site|inurl|intitle|filetype|related|cache):\S*/gi;
const unsafeCharacters = /[<>{}|\\^`]/g;
const sourceLabels = /\[(S\d{1,3})\]/g;

/** The orchestrator's own words to the model and the notes, shared with the service stand-in. */
export const orchestratorTexts = {
  searchFailedNote:
    "Web search could not be reached for this answer, so it relies on the knowledge base and the model alone.",
  resultsInNudge: "The search results are now in the REFERENCE MATERIAL. Answer the question now.",
  nothingFurtherNudge: "Search found nothing further. Answer now with what you have, and say what could not be confirmed.",
  searchOffNudge: "Web search is not available. Answer now with what you have, and say what could not be confirmed.",
  freshness: freshness.source,
  widening: widening.source,
  unsafeCharacters: unsafeCharacters.source,
  sourceLabel: sourceLabels.source,
  limits: orchestratorLimits,
} as const;
const { searchFailedNote, resultsInNudge, nothingFurtherNudge, searchOffNudge } = orchestratorTexts;

function temperatureFor(intent: Intent): number {
  return intent === "draft" || intent === "research" ? 0.2 : 0.3;
}

function cutCharacters(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length <= limit ? text : characters.slice(0, limit).join("");
}

/** The work of one answer: its sources, searches and calls so far. */
class AnswerRun {
  readonly ledger = new SourceLedger();
  readonly searches: string[] = [];
  readonly allowlist: DomainAllowlist;
  searchAvailable: boolean;
  searchNote: string | null = null;
  modelCalls = 0;
  costMicros = 0;

  constructor(
    private readonly ports: { model: AnswerModel; knowledge: KnowledgeSource; search: WebSearch },
    private readonly request: AnswerRequest,
    private readonly plan: AnswerPlan,
  ) {
    this.allowlist = new DomainAllowlist(plan.pack.searchDomains);
    this.searchAvailable = ports.search.available;
  }

  // Progress is for watching: a listener that fails (a closed screen) never costs the answer.
  tell(event: ProgressEvent): void {
    try {
      this.request.onProgress?.(event);
    } catch {
      // ignored
    }
  }

  async knowledge(): Promise<void> {
    const terms = SanitisedQuestion.keyTerms(this.plan.question);
    if (terms.length === 0) return;
    this.tell({ kind: "knowledge", state: "running" });
    const passages = await this.ports.knowledge.retrieve({
      terms,
      jurisdiction: this.request.profile.jurisdiction,
      family: this.plan.pack.family,
      limit: passageLimit,
    });
    const found = new Map<string, string>();
    for (const passage of passages) {
      const label = this.ledger.addPassage(passage);
      if (!found.has(label)) found.set(label, passage.title);
    }
    this.tell({ kind: "knowledge", state: "done", found: [...found].map(([label, title]) => ({ label, title })) });
  }

  /** How many sources the round added; a failed search never fails the answer. */
  async search(queries: readonly string[]): Promise<number> {
    const fresh: string[] = [];
    for (const query of queries.map(ExpertiseOrchestrator.cleanQuery)) {
      if (query.length > 2 && !this.searches.includes(query) && !fresh.includes(query)) fresh.push(query);
    }
    if (fresh.length === 0 || !this.searchAvailable) return 0;
    this.tell({ kind: "search", state: "running", queries: fresh });
    try {
      const results = await this.ports.search.search({
        queries: fresh,
        allowlist: this.allowlist,
        limitPerQuery: searchResultsPerQuery,
      });
      this.searches.push(...fresh);
      const added = [];
      for (const result of results) {
        const label = this.ledger.addResult(result);
        if (label !== null) added.push({ label, title: result.title, url: result.url });
      }
      this.tell({ kind: "search", state: "done", queries: fresh, results: added });
      return added.length;
    } catch (failure) {
      this.searchAvailable = false;
      this.searchNote = failure instanceof SearchUnavailable ? failure.message : searchFailedNote;
      this.tell({ kind: "search", state: "failed", note: this.searchNote });
      return 0;
    }
  }

  async call(allowSearch: boolean, nudge: string | null, purpose: ModelCallPurpose): Promise<ModelReply> {
    const { request, plan } = this;
    const brief = PromptComposer.brief({
      profile: request.profile,
      pack: plan.pack,
      intent: plan.intent,
      workflow: plan.workflow,
      searchAvailable: allowSearch && this.searchAvailable,
      commands: request.commands,
      today: request.today,
    });
    const payload = nudge === null ? request.payload : `${request.payload}\n\n${nudge}`;
    const user = PromptComposer.userMessage(payload, this.ledger.render());
    this.modelCalls += 1;
    const call = this.modelCalls;
    this.tell({ kind: "model", state: "running", call, purpose });
    const listening = request.onProgress !== undefined;
    const reply = await this.ports.model.answer({
      brief,
      user,
      temperature: temperatureFor(plan.intent),
      maxOutputTokens: request.maxOutputTokens,
      ...(listening
        ? {
            onDelta: (text: string) => this.tell({ kind: "delta", call, text }),
            onRestart: () => this.tell({ kind: "delta", call, text: "", restart: true }),
          }
        : {}),
    });
    this.costMicros += reply.costMicros;
    this.tell({ kind: "model", state: "done", call, asksToSearch: SearchRequests.parse(reply.text).isRequestOnly });
    return reply;
  }
}

export class ExpertiseOrchestrator {
  constructor(
    private readonly model: AnswerModel,
    private readonly knowledge: KnowledgeSource,
    private readonly webSearch: WebSearch,
  ) {}

  /** The pack, intent, workflow and question of a request, without calling anything. */
  static plan(request: AnswerRequest): AnswerPlan {
    const family = Occupations.familyOf(request.profile.occupation);
    const pack = DomainPacks.resolve(family, request.profile.jurisdiction);
    const question = SanitisedQuestion.extract(request.payload);
    const requested = Workflows.find(request.workflowId);
    // A workflow written for someone else is ignored, not refused: the question still deserves an answer.
    const workflow =
      requested !== null && Workflows.isOffered(requested, family, request.profile.jurisdiction) ? requested : null;
    const intent = workflow?.intent ?? IntentRouter.route(question);
    return { family, pack, intent, workflow, question };
  }

  /** Whether to search before the first model call, saving a call when the need is plain. */
  static wantsFreshInformation(question: string, intent: Intent, sourcesFound: number): boolean {
    if (freshness.test(question)) return true;
    return (intent === "research" || intent === "draft") && sourcesFound < 2;
  }

  /** The question without labels, steered to the field's sources by the pack's title and the place. */
  static firstQuery(question: string, pack: DomainPack): string {
    let query = cutCharacters(SanitisedQuestion.withoutLabels(question), firstQueryQuestionLimit);
    if (pack.family !== "general") query += ` ${pack.title}`;
    if (pack.jurisdiction !== null) query += ` ${Jurisdictions.label(pack.jurisdiction)}`;
    return ExpertiseOrchestrator.cleanQuery(query);
  }

  /** No labels, no fill-in fields and nothing that could widen the trusted sites. */
  static cleanQuery(this: void, query: string): string {
    const cleaned = SanitisedQuestion.withoutLabels(query)
      .replace(widening, " ")
      .replace(unsafeCharacters, " ")
      .replace(/\s+/g, " ")
      .trim();
    return cutCharacters(cleaned, queryLimit).trim();
  }

  async answer(request: AnswerRequest): Promise<OrchestratedAnswer> {
    const plan = ExpertiseOrchestrator.plan(request);
    const run = new AnswerRun({ model: this.model, knowledge: this.knowledge, search: this.webSearch }, request, plan);
    run.tell({ kind: "plan", packTitle: plan.pack.title, intent: plan.intent, workflow: plan.workflow?.label ?? null });

    await run.knowledge();
    if (run.searchAvailable && ExpertiseOrchestrator.wantsFreshInformation(plan.question, plan.intent, run.ledger.size())) {
      await run.search([ExpertiseOrchestrator.firstQuery(plan.question, plan.pack)]);
    }

    let reply = await run.call(true, null, "answer");
    for (let round = 1; round <= searchRounds; round += 1) {
      const requested = SearchRequests.parse(reply.text);
      if (!requested.isRequestOnly) break;
      if (!run.searchAvailable) {
        reply = await run.call(false, searchOffNudge, "final");
        break;
      }
      const added = await run.search(requested.queries);
      const last = round === searchRounds;
      reply = await run.call(!last, added > 0 ? resultsInNudge : nothingFurtherNudge, last ? "final" : "after-search");
    }

    const text = SearchRequests.strip(reply.text);
    if (text === "") throw new EmptyAnswer();

    // The person's own documents verify what is quoted from them.
    const corpus = [...run.ledger.corpus(), { label: "your documents", text: request.payload }];
    const citations: CitationReport = CitationChecker.check(text, corpus);
    const cited = new Set([...text.matchAll(sourceLabels)].map((match) => match[1]));
    run.tell({ kind: "citations", verified: citations.verified, unverified: citations.unverified });

    return {
      text,
      model: reply.model,
      modelLabel: reply.modelLabel,
      costMicros: run.costMicros,
      intent: plan.intent,
      packTitle: plan.pack.title,
      workflowId: plan.workflow?.id ?? null,
      sources: run.ledger.sources().map((source) => ({ ...source, cited: cited.has(source.label) })),
      citations,
      searches: [...run.searches],
      searchNote: run.searchNote,
      modelCalls: run.modelCalls,
    };
  }
}
