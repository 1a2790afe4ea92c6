import type { Intent } from "../intent/Intent";

export type ModelCallPurpose = "answer" | "after-search" | "final";

export interface FoundPassage {
  readonly label: string;
  readonly title: string;
}

export interface AddedResult {
  readonly label: string;
  readonly title: string;
  readonly url: string;
}

/**
 * The steps of an answer as the expertise orchestrator tells them, in the order the work
 * happens. The makers' service streams the same events for a managed answer.
 */
export type ProgressEvent =
  | { readonly kind: "plan"; readonly packTitle: string; readonly intent: Intent; readonly workflow: string | null }
  | { readonly kind: "knowledge"; readonly state: "running" }
  | { readonly kind: "knowledge"; readonly state: "done"; readonly found: readonly FoundPassage[] }
  | { readonly kind: "search"; readonly state: "running"; readonly queries: readonly string[] }
  | {
      readonly kind: "search";
      readonly state: "done";
      readonly queries: readonly string[];
      /** Only the results newly added to the sources. */
      readonly results: readonly AddedResult[];
    }
  | { readonly kind: "search"; readonly state: "failed"; readonly note: string }
  | { readonly kind: "model"; readonly state: "running"; readonly call: number; readonly purpose: ModelCallPurpose }
  | { readonly kind: "model"; readonly state: "done"; readonly call: number; readonly asksToSearch: boolean }
  | { readonly kind: "delta"; readonly call: number; readonly text: string; readonly restart?: boolean }
  | { readonly kind: "citations"; readonly verified: number; readonly unverified: number };
