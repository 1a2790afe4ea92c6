/** What a save came to, beside its button: quiet when written, an error otherwise. */
export interface Outcome {
  readonly text: string;
  readonly failed: boolean;
}

export function SaveOutcome({ outcome }: { outcome: Outcome | null }) {
  // Always present, so a screen reader hears the words that arrive in it.
  return (
    <span className={outcome?.failed ? "save-outcome save-outcome-failed" : "save-outcome"} role={outcome?.failed ? "alert" : "status"}>
      {outcome?.text}
    </span>
  );
}
