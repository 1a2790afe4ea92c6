import { useEffect, useId, useRef, useState, type FormEvent, type ReactNode } from "react";
import { AuthClient, NeedsConfirmation } from "../clients/authClient";
import { useSession } from "../state/SessionProvider";
import { ErrorNotice } from "../pieces/ErrorNotice";
import { WordMark } from "../pieces/PellMark";
import { Spinner } from "../pieces/Spinner";
import { SuccessNotice } from "../pieces/SuccessNotice";
import "./account.css";
import { failureMessage } from "../pieces/failureMessage";

export const MINIMUM_PASSWORD = 10;
export const CODE_LENGTH = 6;

/**
 * Both side roads end signed in: `confirm` carries the password typed a moment ago, so the host
 * signs in with it as its last step rather than asking for it again.
 */
export type SignInStage =
  | { kind: "signIn" }
  | { kind: "signUp" }
  | { kind: "confirm"; email: string; password: string }
  | { kind: "forgot" }
  | { kind: "reset"; email: string };

const fallbackProblem = "That did not work. Please try again.";

/** Characters as typed, not UTF-16 halves. */
export function passwordLength(password: string): number {
  return Array.from(password).length;
}

/** Only digits, and never more than a code has. */
export function codeOf(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, CODE_LENGTH);
}

const pillars = [
  ["Read on this computer", "Your files never leave the machine they are on."],
  ["You see what is sent", "Every question can be shown to you in full before it goes."],
  ["Hidden values come back here", "The list that turns a label back into the real value never leaves."],
] as const;

function BrandSide() {
  return (
    <aside className="brand-side">
      <WordMark />
      <p className="brand-promise">Give AI memory without giving away your data.</p>
      <ul className="brand-pillars">
        {pillars.map(([title, text]) => (
          <li key={title}>
            <strong>{title}</strong>
            <span>{text}</span>
          </li>
        ))}
      </ul>
      <p className="brand-foot small">Every account starts with $5 of AI credit</p>
    </aside>
  );
}

/** The sign-in screen and its side roads: creating an account, confirming it, resetting a password. */
export function SignIn() {
  const { session } = useSession();
  const id = useId();
  const [stage, setStage] = useState<SignInStage>({ kind: "signIn" });
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  // Each step opens with its first field ready to type in: a code typed straight after it
  // arrives must land in the code field, not nowhere.
  const form = useRef<HTMLFormElement>(null);
  useEffect(() => {
    form.current?.querySelector<HTMLInputElement>("input")?.focus();
  }, [stage.kind]);

  function moveTo(next: SignInStage) {
    setStage(next);
    setCode("");
    setProblem(null);
    setNotice(null);
    if (next.kind === "signUp" || next.kind === "reset") setPassword("");
  }

  async function formStep(step: () => Promise<void>) {
    setBusy(true);
    setProblem(null);
    setNotice(null);
    try {
      await step();
    } catch (failure) {
      setProblem(failureMessage(failure, fallbackProblem));
    } finally {
      setBusy(false);
    }
  }

  const typedEmail = email.trim();

  async function runStage(): Promise<void> {
    switch (stage.kind) {
      case "signIn":
        try {
          await session.adoptIdentityToken(await AuthClient.signIn(typedEmail, password));
        } catch (failure) {
          if (!(failure instanceof NeedsConfirmation)) throw failure;
          // The host has already sent a fresh code.
          moveTo({ kind: "confirm", email: typedEmail, password });
          setNotice(failure.message);
        }
        return;
      case "signUp":
        await AuthClient.signUp(typedEmail, password);
        moveTo({ kind: "confirm", email: typedEmail, password });
        return;
      case "confirm":
        await session.adoptIdentityToken(await AuthClient.confirmSignUp(stage.email, code.trim(), stage.password));
        return;
      case "forgot":
        await AuthClient.forgotPassword(typedEmail);
        moveTo({ kind: "reset", email: typedEmail });
        return;
      case "reset":
        await session.adoptIdentityToken(await AuthClient.resetPassword(stage.email, code.trim(), password));
        return;
    }
  }

  async function sendNewCode(target: string) {
    setProblem(null);
    try {
      if (stage.kind === "confirm") await AuthClient.resendCode(target);
      else await AuthClient.forgotPassword(target);
      setNotice(`We sent a new code to ${target}.`);
    } catch (failure) {
      setProblem(failureMessage(failure, fallbackProblem));
    }
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!disabled) void formStep(runStage);
  }

  const choosing = stage.kind === "signUp" || stage.kind === "reset";
  const shortPassword = passwordLength(password) < MINIMUM_PASSWORD;
  const shortCode = code.length < CODE_LENGTH;
  const view = ((): {
    heading: string;
    line: ReactNode;
    submit: [string, string];
    blocked: boolean;
    fields: ("email" | "password" | "code")[];
    passwordLabel?: string;
  } => {
    switch (stage.kind) {
      case "signIn":
        return {
          heading: "Sign in",
          line: "Welcome back. Sign in with your email and password.",
          submit: ["Sign in", "Signing in"],
          blocked: typedEmail === "" || password === "",
          fields: ["email", "password"],
          passwordLabel: "Your password",
        };
      case "signUp":
        return {
          heading: "Create your account",
          line: "We email you a six-digit code to confirm the address is yours.",
          submit: ["Create account", "Creating"],
          blocked: typedEmail === "" || shortPassword,
          fields: ["email", "password"],
          passwordLabel: "Choose a password",
        };
      case "confirm":
        return {
          heading: "Check your email",
          line: (
            <>
              We sent a six-digit code to <strong>{stage.email}</strong>. Type it here to finish.
            </>
          ),
          submit: ["Confirm and sign in", "Checking"],
          blocked: shortCode,
          fields: ["code"],
        };
      case "forgot":
        return {
          heading: "Reset your password",
          line: "Enter your email and we send a six-digit code to set a new password.",
          submit: ["Send my code", "Sending"],
          blocked: typedEmail === "",
          fields: ["email"],
        };
      case "reset":
        return {
          heading: "Choose a new password",
          line: (
            <>
              If <strong>{stage.email}</strong> has an account, we sent it a six-digit code.
            </>
          ),
          submit: ["Set password and sign in", "Saving"],
          blocked: shortCode || shortPassword,
          fields: ["code", "password"],
          passwordLabel: "New password",
        };
    }
  })();
  const disabled = busy || view.blocked;

  function quiet(label: string, onClick: () => void) {
    return (
      <button key={label} type="button" className="link-button" onClick={onClick}>
        {label}
      </button>
    );
  }

  const others: ReactNode[] = [];
  switch (stage.kind) {
    case "signIn":
      others.push(quiet("Forgot your password?", () => moveTo({ kind: "forgot" })));
      others.push(quiet("New to Tessaline? Create an account", () => moveTo({ kind: "signUp" })));
      break;
    case "signUp":
      others.push(quiet("Already have an account? Sign in", () => moveTo({ kind: "signIn" })));
      break;
    case "confirm":
      others.push(quiet("Send a new code", () => void sendNewCode(stage.email)));
      others.push(quiet("Use a different email", () => moveTo({ kind: "signUp" })));
      break;
    case "forgot":
      others.push(quiet("Back to sign in", () => moveTo({ kind: "signIn" })));
      break;
    case "reset":
      others.push(quiet("Send a new code", () => void sendNewCode(stage.email)));
      others.push(quiet("Back to sign in", () => moveTo({ kind: "signIn" })));
      break;
  }

  const field = (kind: "email" | "password" | "code") => {
    const fieldId = `${id}-${kind}`;
    switch (kind) {
      case "email":
        return (
          <div className="field" key={kind}>
            <label htmlFor={fieldId}>Your email</label>
            <input
              id={fieldId}
              className="input"
              type="email"
              autoComplete="email"
              placeholder="you@example.com"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
          </div>
        );
      case "password":
        return (
          <div className="field" key={kind}>
            <label htmlFor={fieldId}>{view.passwordLabel}</label>
            <input
              id={fieldId}
              className="input"
              type="password"
              autoComplete={choosing ? "new-password" : "current-password"}
              aria-describedby={choosing ? `${fieldId}-hint` : undefined}
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
            {choosing && (
              <p className="field-hint small muted" id={`${fieldId}-hint`}>
                {"At least " + MINIMUM_PASSWORD + " characters."}
              </p>
            )}
          </div>
        );
      case "code":
        return (
          <div className="field" key={kind}>
            <label htmlFor={fieldId}>Your code</label>
            <input
              id={fieldId}
              className="input input-code"
              inputMode="numeric"
              autoComplete="one-time-code"
              maxLength={CODE_LENGTH}
              value={code}
              onChange={(e) => setCode(codeOf(e.target.value))}
            />
          </div>
        );
    }
  };

  return (
    <main className="sign-in-page">
      <BrandSide />
      <section className="form-side">
        <form
          ref={form}
          className="sign-in"
          onSubmit={submit}
          aria-labelledby={`${id}-heading`}
          data-testid="sign-in"
          data-stage={stage.kind}
          noValidate
        >
          <h1 id={`${id}-heading`}>{view.heading}</h1>
          <p className="muted">{view.line}</p>
          {view.fields.map(field)}
          {notice && <SuccessNotice testId="sign-in-notice">{notice}</SuccessNotice>}
          {problem && <ErrorNotice testId="sign-in-problem">{problem}</ErrorNotice>}
          <button type="submit" className="button button-wide" disabled={disabled}>
            {busy && <Spinner />}
            {busy ? view.submit[1] : view.submit[0]}
          </button>
          <div className="sign-in-others">{others}</div>
        </form>
      </section>
    </main>
  );
}
