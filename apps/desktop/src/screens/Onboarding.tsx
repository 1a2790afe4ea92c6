import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import type { ProfileFields } from "../clients/apiTypes";
import { useSignedInSession } from "../state/SessionProvider";
import { ErrorNotice } from "../pieces/ErrorNotice";
import { WordMark } from "../pieces/PellMark";
import { PracticePicker } from "./profile/PracticePicker";
import { ProfessionPicker } from "./profile/ProfessionPicker";
import { PracticeChoices, ProfessionChoices, type PracticeChoice, type ProfessionChoice } from "./profile/profileChoices";
import { Spinner } from "../pieces/Spinner";
import { Stepper } from "../pieces/Stepper";
import "./account.css";
import { failureMessage } from "../pieces/failureMessage";

const steps = [
  { id: "you", label: "You and your work", detail: "Name and occupation" },
  { id: "practice", label: "Where you practise", detail: "Whose law answers follow" },
] as const;

type Step = (typeof steps)[number]["id"];

/**
 * The first-run questions, asked once after the first sign-in: the name greets, the occupation
 * selects the expertise, the country decides whose law answers follow. Skipping is an answer
 * too: the empty change makes the service stamp the account, so the screen does not come back.
 */
export function Onboarding({ onDone }: { onDone: () => void }) {
  const { session, account } = useSignedInSession();
  const id = useId();
  const [step, setStep] = useState<Step>("you");
  const [name, setName] = useState(account.displayName);
  const [profession, setProfession] = useState<ProfessionChoice>(() => ProfessionChoices.fromAccount(account));
  const [practice, setPractice] = useState<PracticeChoice>(() => PracticeChoices.fromAccount(account));
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  // Each step opens on its first field (on the second, the country already chosen), so the
  // keyboard carries on where the eyes are.
  const form = useRef<HTMLFormElement>(null);
  useEffect(() => {
    const here = form.current;
    (here?.querySelector<HTMLInputElement>('input[type="radio"]:checked') ?? here?.querySelector<HTMLInputElement>("input, select"))?.focus();
  }, [step]);

  async function save(fields: ProfileFields) {
    setBusy(true);
    setProblem(null);
    try {
      await session.updateProfile(fields);
      onDone();
    } catch (failure) {
      setProblem(failureMessage(failure, "That could not be saved just now."));
      setBusy(false);
    }
  }

  function skip() {
    void save({});
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    if (step === "you") {
      if (name.trim() === "") return;
      setProblem(null);
      setStep("practice");
      return;
    }
    void save({
      displayName: name.trim(),
      ...ProfessionChoices.fields(profession),
      ...PracticeChoices.fields(practice),
    });
  }

  return (
    <main className="centred-page">
      <form ref={form} className="panel onboarding" aria-labelledby={`${id}-title`} data-testid="onboarding" onSubmit={submit}>
        <WordMark />
        <Stepper steps={steps} current={step} />
        {step === "you" ? (
          <>
            <h1 id={`${id}-title`}>A few quick things</h1>
            <p className="muted">
              They are only used to make answers fit you, and they stay on your account. You can change or clear them at
              any time.
            </p>
            <div className="field">
              <label htmlFor={`${id}-name`}>What should we call you?</label>
              <input
                id={`${id}-name`}
                className="input"
                value={name}
                placeholder="Your name"
                autoComplete="name"
                onChange={(e) => setName(e.target.value)}
              />
            </div>
            <ProfessionPicker value={profession} jurisdiction={practice.jurisdiction} onChange={setProfession} />
            <p className="small muted">
              Pick the closest match for answers written for your profession. If nothing fits, type your own words.
            </p>
          </>
        ) : (
          <>
            <h1 id={`${id}-title`}>Where do you practise?</h1>
            <p className="muted">
              Answers follow this country’s laws, courts, regulators and conventions, and only its official sources are
              searched.
            </p>
            <PracticePicker value={practice} onChange={setPractice} />
          </>
        )}
        {problem && <ErrorNotice testId="onboarding-problem">{problem}</ErrorNotice>}
        <div className="actions">
          <button type="button" className="button button-quiet" disabled={busy} onClick={skip}>
            Skip for now
          </button>
          {step === "you" ? (
            <button type="submit" className="button" disabled={busy || name.trim() === ""}>
              Continue
            </button>
          ) : (
            <>
              <button type="button" className="button button-quiet" disabled={busy} onClick={() => setStep("you")}>
                Back
              </button>
              <button type="submit" className="button" disabled={busy}>
                {busy && <Spinner />}
                {busy ? "Saving" : "Finish"}
              </button>
            </>
          )}
        </div>
      </form>
    </main>
  );
}
