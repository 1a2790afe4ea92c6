import type { DomainFamily, Jurisdiction } from "@tessaline/contracts";
import type { Intent } from "../intent/Intent";

/**
 * A ready-made task written the way a specialist would start it: its starter fills the input
 * box and its blueprint goes into the brief, so the answer takes the shape the task needs.
 */
export interface Workflow {
  /** Lower snake case; a place-specific workflow's id begins with the place ("in_", "us_", "eu_"). */
  readonly id: string;
  /** The chip's text, the brief's task name and the activity's detail. */
  readonly label: string;
  /** One line, the chip's tooltip. */
  readonly description: string;
  readonly families: "all" | readonly DomainFamily[];
  readonly jurisdictions: "all" | readonly Jurisdiction[];
  /** Overrides the intent rules when the workflow is used. */
  readonly intent: Intent;
  /** The question put in the input box, with [[FIELD NAME]] gaps for what the person supplies. */
  readonly starter: string;
  /** What shape the result must have, in order. */
  readonly blueprint: readonly string[];
}

/** Put at the start of the blueprint of every workflow that produces a document to file or send. */
export const draftingRules: readonly string[] = [
  "Produce the complete document, ready to export, in Markdown: ## for the document title and ### for parts.",
  "Use [[FIELD NAME]] for every detail the person has not given. Never invent a name, number, date or amount.",
  'After the document, add a short "Before you use this" checklist of what to verify, fill in or attach.',
];
