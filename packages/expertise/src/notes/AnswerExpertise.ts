import type { CitationReport } from "../citations/CitationReport";
import type { Intent } from "../intent/Intent";
import type { GivenSource } from "../sources/AnswerSource";

/**
 * How an answer was made. The makers' service returns it with every managed answer; for an
 * answer with the person's own key it comes from the orchestrator's result.
 */
export interface AnswerExpertise {
  readonly intent: Intent;
  /** The title of the domain pack used. */
  readonly packTitle: string;
  /** The workflow actually used, or null. */
  readonly workflowId: string | null;
  /** Every source the answer was given. */
  readonly sources: readonly GivenSource[];
  readonly citations: CitationReport;
  /** The web search queries actually run, in order. */
  readonly searches: readonly string[];
  /** A sentence for the notes when search failed, else null. */
  readonly searchNote: string | null;
  readonly modelCalls: number;
  /**
   * False when no language model wrote the answer (an answerer that quotes the material it was
   * given, such as the local stand-in's offline one): it saves its reader no writing, so no time
   * saved is counted for it. A service that does not say is the makers' own, whose answers are
   * all its model's.
   */
  readonly writtenByModel?: boolean;
}
