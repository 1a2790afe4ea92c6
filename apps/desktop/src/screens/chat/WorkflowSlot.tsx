// Where the ready-made tasks sit above the input row; hidden by the screen while the gate is
// open. An armed workflow goes with the next question and then clears; arming one fills the
// input box only when it is empty (what was typed is the person's).
import { Workflows, type Workflow } from "@tessaline/expertise";
import { useSignedInSession } from "../../state/SessionProvider";
import { WorkflowBar } from "./WorkflowBar";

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

/** Arms a workflow (or disarms with null); its starter goes into the box only when that is empty. */
export function armWorkflow(
  workflow: Workflow | null,
  question: string,
  setArmed: (workflow: ArmedWorkflow) => void,
  setQuestion: (text: string) => void,
): void {
  setArmed(workflow?.id ?? null);
  if (workflow !== null && question.trim() === "") setQuestion(workflow.starter);
}

export function WorkflowSlot({ disabled, question, setQuestion, armed, setArmed }: WorkflowSlotProps) {
  const { account } = useSignedInSession();
  return (
    <WorkflowBar
      account={account}
      armed={Workflows.find(armed)}
      disabled={disabled}
      arm={(workflow) => armWorkflow(workflow, question, setArmed, setQuestion)}
    />
  );
}
