import type { ProgressEvent } from "@tessaline/expertise";

/** The activity events the send pipeline itself tells, around what the orchestrator tells. */
export type LocalEvent =
  | { readonly kind: "local"; readonly step: "context"; readonly state: "running" }
  | {
      readonly kind: "local";
      readonly step: "context";
      readonly state: "done";
      /** How many documents were read. */
      readonly documents: number;
      /** The scope's display name. */
      readonly place: string;
    }
  | {
      readonly kind: "local";
      readonly step: "privacy";
      readonly state: "done";
      /** The privacy tally's sentence, or null when nothing was hidden. */
      readonly sentence: string | null;
    }
  | { readonly kind: "local"; readonly step: "sending"; readonly state: "running"; readonly model: string }
  | { readonly kind: "local"; readonly step: "restore"; readonly state: "running" | "done" }
  | { readonly kind: "local"; readonly step: "finished" };

export type ActivityEvent = ProgressEvent | LocalEvent;
