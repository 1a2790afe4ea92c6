import { useEffect, useId, useState, type FormEvent } from "react";
import type { Hardware } from "../../engine/records";
import { useSignedInSession } from "../../state/SessionProvider";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { PracticePicker } from "../profile/PracticePicker";
import { ProfessionPicker } from "../profile/ProfessionPicker";
import { PracticeChoices, ProfessionChoices, type PracticeChoice, type ProfessionChoice } from "../profile/profileChoices";
import { readHardware } from "../readHardware";
import { Spinner } from "../../pieces/Spinner";
import { SuccessNotice } from "../../pieces/SuccessNotice";
import { CloseAccountCard } from "./CloseAccountCard";
import { OwnKeysCard } from "./OwnKeysCard";
import { RecogniserCard } from "../recogniser/RecogniserCard";
import { SettingsWords } from "./settingsWords";
import "./settings.css";
import { failureMessage } from "../../pieces/failureMessage";

type HardwareReading = { kind: "checking" } | { kind: "known"; value: Hardware } | { kind: "failed" };

function Row({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <div className="settings-row" data-testid={testId}>
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

/** The person's details, their plan, their own keys, withdrawing consent, and what this computer can do. */
export function Settings() {
  const { session, account, limits } = useSignedInSession();
  const id = useId();
  const [name, setName] = useState(account.displayName);
  const [profession, setProfession] = useState<ProfessionChoice>(() => ProfessionChoices.fromAccount(account));
  const [practice, setPractice] = useState<PracticeChoice>(() => PracticeChoices.fromAccount(account));
  const [hardware, setHardware] = useState<HardwareReading>({ kind: "checking" });
  const [busy, setBusy] = useState(false);
  const [saved, setSaved] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    // An answer after the screen has closed is dropped.
    let live = true;
    readHardware().then(
      (value) => {
        if (live) setHardware({ kind: "known", value });
      },
      () => {
        if (live) setHardware({ kind: "failed" });
      },
    );
    return () => {
      live = false;
    };
  }, []);

  async function save(event: FormEvent) {
    event.preventDefault();
    if (busy || name.trim() === "") return;
    setBusy(true);
    setSaved(false);
    setProblem(null);
    try {
      await session.updateProfile({
        displayName: name.trim(),
        ...ProfessionChoices.fields(profession),
        ...PracticeChoices.fields(practice),
      });
      setSaved(true);
    } catch (failure) {
      setProblem(failureMessage(failure, "That could not be saved just now."));
    } finally {
      setBusy(false);
    }
  }

  return (
    <section className="screen settings" aria-labelledby={`${id}-title`} data-testid="settings">
      <header className="settings-head">
        <h1 id={`${id}-title`}>Settings</h1>
        <p className="muted">Your details, your plan, and what this computer can handle.</p>
      </header>

      <form className="card settings-card" aria-labelledby={`${id}-about`} onSubmit={(e) => void save(e)}>
        <h2 id={`${id}-about`}>About you</h2>
        <p className="muted">Used to greet you, and to write answers for your profession under your country’s law.</p>
        <div className="field">
          <label htmlFor={`${id}-name`}>Name</label>
          <input
            id={`${id}-name`}
            className="input"
            value={name}
            autoComplete="name"
            onChange={(e) => setName(e.target.value)}
          />
        </div>
        <ProfessionPicker
          label="Occupation"
          value={profession}
          jurisdiction={practice.jurisdiction}
          onChange={(choice) => {
            setProfession(choice);
            setSaved(false);
          }}
        />
        <PracticePicker
          value={practice}
          onChange={(choice) => {
            setPractice(choice);
            setSaved(false);
          }}
        />
        {problem && <ErrorNotice testId="settings-problem">{problem}</ErrorNotice>}
        {!problem && saved && <SuccessNotice testId="settings-saved">Saved.</SuccessNotice>}
        <div className="settings-actions">
          <button type="submit" className="button" disabled={busy || name.trim() === ""}>
            {busy && <Spinner />}
            {busy ? "Saving" : "Save changes"}
          </button>
        </div>
      </form>

      <section className="card settings-card" aria-labelledby={`${id}-account`}>
        <h2 id={`${id}-account`}>Your account</h2>
        <dl className="settings-rows">
          <Row label="Email" value={account.email} testId="settings-email" />
          <Row label="Plan" value={SettingsWords.plan(account.plan)} testId="settings-plan" />
          <Row label="Free AI credit" value={SettingsWords.freeCredit(limits.freeCreditMicros)} testId="settings-credit" />
        </dl>
      </section>

      {limits.byokAllowed && <OwnKeysCard />}

      <CloseAccountCard />

      <section className="card settings-card" aria-labelledby={`${id}-computer`} data-testid="settings-computer">
        <h2 id={`${id}-computer`}>This computer</h2>
        <p className="muted">
          Reading and checking happen here, so how fast that is depends on this machine rather than on us.
        </p>
        {hardware.kind === "known" ? (
          <dl className="settings-rows">
            <Row label="Memory" value={SettingsWords.memory(hardware.value.totalMemoryBytes)} />
            <Row label="Graphics acceleration" value={SettingsWords.graphics(hardware.value.hasGpu)} />
            <Row label="Checking level chosen for you" value={SettingsWords.mode(hardware.value.recommendedMode)} />
          </dl>
        ) : (
          <p className="muted" role="status">
            {hardware.kind === "checking" ? "Checking…" : "Could not check this computer. The engine may not be running."}
          </p>
        )}
      </section>

      <RecogniserCard />
    </section>
  );
}
