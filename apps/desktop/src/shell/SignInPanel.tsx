import { useState, type FormEvent } from "react";
import { AuthClient } from "../session/authClient";
import { useSession } from "../session/SessionProvider";

/** A plain sign-in form: the address and password go to the host, which signs in with Cognito. */
export function SignInPanel() {
  const { session, restoreProblem } = useSession();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    setBusy(true);
    setProblem(null);
    try {
      const token = await AuthClient.signIn(email.trim(), password);
      setPassword("");
      await session.adoptIdentityToken(token);
    } catch (failure) {
      setProblem(failure instanceof Error ? failure.message : "That did not work just now. Please try again.");
    } finally {
      setBusy(false);
    }
  }

  return (
    <form onSubmit={(e) => void submit(e)} aria-label="Sign in" data-testid="sign-in">
      <h2>Sign in</h2>
      {restoreProblem && <p role="alert">{restoreProblem}</p>}
      <label>
        Email
        <input type="email" value={email} onChange={(e) => setEmail(e.target.value)} autoComplete="username" required />
      </label>
      <label>
        Password
        <input
          type="password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          autoComplete="current-password"
          required
        />
      </label>
      <button type="submit" disabled={busy}>
        {busy ? "Signing in…" : "Sign in"}
      </button>
      {problem && <p role="alert">{problem}</p>}
    </form>
  );
}
