import { useState } from "react";
import { useSignedInSession } from "../session/SessionProvider";

/** Who is signed in, with sign-out; a failed sign-out says so and keeps the person signed in. */
export function AccountPanel() {
  const { session, account, consentRequired } = useSignedInSession();
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  async function signOut() {
    setBusy(true);
    setProblem(null);
    try {
      await session.signOut();
    } catch {
      setProblem("Tessaline could not sign you out just now. Please try again.");
      setBusy(false);
    }
  }

  return (
    <section aria-label="Account" data-testid="account">
      <p>
        Signed in as <strong data-testid="account-email">{account.email}</strong>
      </p>
      {consentRequired && <p data-testid="consent-required">Please review and accept the current terms.</p>}
      <button type="button" onClick={() => void signOut()} disabled={busy}>
        Sign out
      </button>
      {problem && <p role="alert">{problem}</p>}
    </section>
  );
}
