export type StepState = "running" | "done" | "failed";

/** A source, result or search query shown under a step; `href` is its address, or null. */
export interface ActivityItem {
  readonly text: string;
  readonly href: string | null;
}

export interface ActivityStep {
  /**
   * "plan", "knowledge", "search-1"…, "model-1"…, "citations", "context", "privacy",
   * "sending" or "restore".
   */
  readonly id: string;
  readonly label: string;
  readonly detail: string | null;
  readonly items: readonly ActivityItem[];
  readonly state: StepState;
  /** Milliseconds. */
  readonly startedAt: number;
  /** Milliseconds; null while running. */
  readonly endedAt: number | null;
}

/** What the person watches while an answer is prepared: the honest steps, and the draft. */
export interface Activity {
  /** In order of first appearance. */
  readonly steps: readonly ActivityStep[];
  /** The answer as the model writes it, still in placeholders. */
  readonly draft: string;
  readonly startedAt: number;
  readonly endedAt: number | null;
}
