import { useState, type FormEvent } from "react";
import { useSignedInSession } from "../session/SessionProvider";
import { ErrorNotice } from "./ErrorNotice";
import { WordMark } from "./PellMark";

/**
 * The first-run questions, asked once after the first sign-in. Skipping is an answer too: the
 * empty change makes the service stamp the account, so the screen does not come back.
 */
export function Onboarding({ onDone }: { onDone: () => void }) {
  const { session, account } = useSignedInSession();
  const [name, setName] = useState(account.displayName);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  async function save(fields: { displayName?: string }) {
    setBusy(true);
    setProblem(null);
    try {
      await session.updateProfile(fields);
      onDone();
    } catch (failure) {
      setProblem(failure instanceof Error && failure.message ? failure.message : "That could not be saved just now.");
      setBusy(false);
    }
  }

  function finish(event: FormEvent) {
    event.preventDefault();
    void save({ displayName: name.trim() });
  }

  return (
    <main className="centred-page">
      <form className="panel" aria-labelledby="onboarding-title" data-testid="onboarding" onSubmit={finish}>
        <WordMark />
        <h1 id="onboarding-title">A few quick things</h1>
        <p className="muted">
          They are only used to make answers fit you, and they stay on your account. You can change or clear them at any
          time.
        </p>
        <label className="field">
          What should we call you?
          <input className="input" value={name} placeholder="Your name" onChange={(e) => setName(e.target.value)} />
        </label>
        {problem && <ErrorNotice>{problem}</ErrorNotice>}
        <div className="actions">
          <button type="button" className="button button-quiet" disabled={busy} onClick={() => void save({})}>
            Skip for now
          </button>
          <button type="submit" className="button" disabled={busy || name.trim() === ""}>
            {busy ? "Saving" : "Finish"}
          </button>
        </div>
      </form>
    </main>
  );
}
