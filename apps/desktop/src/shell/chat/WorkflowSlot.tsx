// Where the ready-made tasks sit above the input row; hidden by the screen while the gate is
// open. Empty until workflows land. An armed workflow goes with the next question and then
// clears; arming one fills the input box only when it is empty (what was typed is the person's).

/** The ready-made task picked for the next question, by id; null when none is armed. */
export type ArmedWorkflow = string | null;

export interface WorkflowSlotProps {
  /** An answer is being prepared. */
  readonly disabled: boolean;
  /** The text in the input box. */
  readonly question: string;
  readonly setQuestion: (text: string) => void;
  readonly armed: ArmedWorkflow;
  readonly setArmed: (workflow: ArmedWorkflow) => void;
}

export function WorkflowSlot(_props: WorkflowSlotProps) {
  return null;
}
