import { useState } from "react";
import { failureWords } from "../../pieces/failureMessage";

/** What a save came to, beside its button: quiet when written, an error otherwise. */
export interface Outcome {
  readonly text: string;
  readonly failed: boolean;
}

/**
 * One save at a time and what it came to: `run` marks `busy` with the save's name, clears the
 * last outcome, and ends with "Saved to " + path, nothing for a cancel, or the failure's words
 * (`fallback` when it has none). Busy is cleared in every case.
 */
export function useSave<Name extends string>(fallback: string) {
  const [busy, setBusy] = useState<Name | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  async function run(name: Name, save: () => Promise<string | null>) {
    setBusy(name);
    setOutcome(null);
    try {
      const path = await save();
      if (path !== null) setOutcome({ text: `Saved to ${path}`, failed: false });
    } catch (error) {
      setOutcome({ text: failureWords(error) ?? fallback, failed: true });
    } finally {
      setBusy(null);
    }
  }

  return { busy, outcome, run };
}

export function SaveOutcome({ outcome }: { outcome: Outcome | null }) {
  // Always present, so a screen reader hears the words that arrive in it.
  return (
    <span className={outcome?.failed ? "save-outcome save-outcome-failed" : "save-outcome"} role={outcome?.failed ? "alert" : "status"}>
      {outcome?.text}
    </span>
  );
}
