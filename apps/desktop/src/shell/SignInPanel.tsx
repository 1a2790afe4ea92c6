import { useState, type FormEvent } from "react";
import { AuthClient } from "../session/authClient";
import { useSession } from "../session/SessionProvider";

/** A plain sign-in form: the address and password go to the host, which signs in with Cognito. */
export function SignInPanel() {
  const { session } = useSession();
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
    <form className="sign-in" onSubmit={(e) => void submit(e)} aria-label="Sign in" data-testid="sign-in">
      <h1>Sign in</h1>
      <label className="field">
        Email
        <input
          className="input"
          type="email"
          value={email}
          onChange={(e) => setEmail(e.target.value)}
          autoComplete="username"
          required
        />
      </label>
      <label className="field">
        Password
        <input
          className="input"
          type="password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
          autoComplete="current-password"
          required
        />
      </label>
      <button type="submit" className="button" disabled={busy}>
        {busy ? "Signing in…" : "Sign in"}
      </button>
      {problem && (
        <p role="alert" className="notice notice-error">
          {problem}
        </p>
      )}
    </form>
  );
}
