import { useState } from "react";
import { useSignedInSession } from "../session/SessionProvider";
import { ErrorNotice } from "./ErrorNotice";
import { WordMark } from "./PellMark";

const boxes = [
  "I have read the Privacy Notice and consent to Tessaline processing my personal data as it describes.",
  "I have read and agree to the Terms of Service.",
  "I am 18 years of age or older.",
] as const;

/**
 * Stands in front of everything until the current documents are accepted. Consent is a clear
 * action: nothing is ticked at first and "I agree" stays off until every box is.
 */
export function ConsentNotice() {
  const { session } = useSignedInSession();
  const [ticked, setTicked] = useState<boolean[]>(boxes.map(() => false));
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  async function run(step: () => Promise<void>, fallback: string) {
    setBusy(true);
    setProblem(null);
    try {
      await step();
    } catch (failure) {
      setProblem(failure instanceof Error && failure.message ? failure.message : fallback);
      setBusy(false);
    }
  }

  return (
    <main className="centred-page">
      <section className="panel" aria-labelledby="consent-title" data-testid="consent">
        <WordMark />
        <h1 id="consent-title">Before you start</h1>
        <p className="muted">
          Please read how Tessaline handles your information and the terms of using it. Your documents stay on this
          computer either way.
        </p>
        <div className="checks">
          {boxes.map((text, index) => (
            <label key={text} className="check">
              <input
                type="checkbox"
                checked={ticked[index]}
                onChange={(e) => setTicked(ticked.map((v, i) => (i === index ? e.target.checked : v)))}
              />
              <span>{text}</span>
            </label>
          ))}
        </div>
        <p className="small muted">You can withdraw your consent at any time in Settings, which closes your account.</p>
        {problem && <ErrorNotice>{problem}</ErrorNotice>}
        <div className="actions">
          <button
            type="button"
            className="button button-quiet"
            disabled={busy}
            onClick={() => void run(() => session.signOut(), "Tessaline could not sign you out. You are still signed in.")}
          >
            Decline and sign out
          </button>
          <button
            type="button"
            className="button"
            disabled={busy || !ticked.every(Boolean)}
            onClick={() => void run(() => session.acceptConsent(), "That could not be saved just now. Try again.")}
          >
            {busy ? "Saving" : "I agree"}
          </button>
        </div>
      </section>
    </main>
  );
}
