import { useState } from "react";
import { useSignedInSession } from "../../state/SessionProvider";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Spinner } from "../../pieces/Spinner";
import { failureMessage } from "../../pieces/failureMessage";

/** Withdrawing consent, made as easy to find as giving it was. It closes the account and removes its things from this computer. */
export function CloseAccountCard() {
  const { session } = useSignedInSession();
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  async function close() {
    setBusy(true);
    setProblem(null);
    try {
      await session.closeAccount();
    } catch (failure) {
      setProblem(
        failureMessage(failure, "Your account could not be closed just now. Try again."),
      );
      setBusy(false);
    }
  }

  return (
    <section className="card settings-card" aria-labelledby="close-account-title" data-testid="close-account">
      <h2 id="close-account-title">Your consent</h2>
      <p className="muted">
        You agreed to the Terms of Service and Privacy Notice when you started. You can withdraw that consent at any time.
        Doing so deletes your Tessaline account, your sign-in and your remaining AI credit, and removes this account’s
        workspaces, documents, conversations, hidden words and memories from this computer.
      </p>
      {problem && <ErrorNotice testId="close-account-problem">{problem}</ErrorNotice>}
      <div className="settings-actions">
        {confirming ? (
          <>
            <button type="button" className="button button-danger" disabled={busy} onClick={() => void close()}>
              {busy && <Spinner />}
              {busy ? "Closing your account" : "Yes, delete my account"}
            </button>
            <button
              type="button"
              className="button button-quiet"
              disabled={busy}
              onClick={() => {
                setConfirming(false);
                setProblem(null);
              }}
            >
              Keep my account
            </button>
          </>
        ) : (
          <button type="button" className="button button-danger" onClick={() => setConfirming(true)}>
            Withdraw consent and delete account
          </button>
        )}
      </div>
    </section>
  );
}
