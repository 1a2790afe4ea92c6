import { currentLegalDocuments, legalBodyOf, supportEmail, type LegalDocumentKey } from "@tessaline/contracts";
import { useId, useState, type KeyboardEvent } from "react";
import { useSignedInSession } from "../state/SessionProvider";
import { Markdown } from "./document/Markdown";
import { ErrorNotice } from "../pieces/ErrorNotice";
import { WordMark } from "../pieces/PellMark";
import { Spinner } from "../pieces/Spinner";
import "./account.css";
import { failureMessage } from "../pieces/failureMessage";

const boxes = [
  "I have read the Privacy Notice and consent to Tessaline processing my personal data as it describes.",
  "I have read and agree to the Terms of Service.",
  "I am 18 years of age or older.",
] as const;

// The Privacy Notice first: it is what the first box consents to.
const tabs: readonly LegalDocumentKey[] = ["privacy", "terms"];

/**
 * Stands in front of everything until the current documents are accepted. Consent is a clear
 * action to text the person could read: nothing is ticked at first and "I agree" stays off until
 * every box is. Declining signs out, because without consent the account may not be used.
 */
export function ConsentNotice() {
  const { session } = useSignedInSession();
  const id = useId();
  const [shown, setShown] = useState<LegalDocumentKey>("privacy");
  const [ticked, setTicked] = useState<boolean[]>(boxes.map(() => false));
  const [working, setWorking] = useState<"agree" | "decline" | null>(null);
  const busy = working !== null;
  const [problem, setProblem] = useState<string | null>(null);

  async function run(which: "agree" | "decline", step: () => Promise<void>, fallback: string) {
    setWorking(which);
    setProblem(null);
    try {
      await step();
    } catch (failure) {
      setProblem(failureMessage(failure, fallback));
      setWorking(null);
    }
  }

  function onTabKey(event: KeyboardEvent<HTMLButtonElement>) {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    const next = tabs[(tabs.indexOf(shown) + 1) % tabs.length] ?? "privacy";
    setShown(next);
    document.getElementById(`${id}-tab-${next}`)?.focus();
  }

  const document_ = currentLegalDocuments[shown];

  return (
    <main className="centred-page">
      <section className="panel consent" aria-labelledby={`${id}-title`} data-testid="consent">
        <WordMark />
        <h1 id={`${id}-title`}>Before you start</h1>
        <p className="muted">
          Please read how Tessaline handles your information and the terms of using it. Your documents stay on this
          computer either way.
        </p>
        <div className="tabs" role="tablist" aria-label="Documents">
          {tabs.map((key) => (
            <button
              key={key}
              id={`${id}-tab-${key}`}
              type="button"
              role="tab"
              className="tab"
              aria-selected={shown === key}
              aria-controls={`${id}-panel`}
              tabIndex={shown === key ? 0 : -1}
              onClick={() => setShown(key)}
              onKeyDown={onTabKey}
            >
              {currentLegalDocuments[key].title}
            </button>
          ))}
        </div>
        <div
          id={`${id}-panel`}
          className="legal-text"
          role="tabpanel"
          tabIndex={0}
          aria-label={document_.title}
          data-testid="legal-text"
        >
          <Markdown source={legalBodyOf(document_.text)} />
        </div>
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
        <p className="small muted">
          You can withdraw your consent at any time in Settings, which closes your account. Questions or complaints:{" "}
          {supportEmail}
        </p>
        {problem && <ErrorNotice testId="consent-problem">{problem}</ErrorNotice>}
        <div className="actions">
          <button
            type="button"
            className="button button-quiet"
            disabled={busy}
            onClick={() => void run("decline", () => session.signOut(), "Tessaline could not sign you out. You are still signed in.")}
          >
            Decline and sign out
          </button>
          <button
            type="button"
            className="button"
            disabled={busy || !ticked.every(Boolean)}
            onClick={() =>
              void run("agree", () => session.acceptConsent(), "That could not be saved just now. Try again.")
            }
          >
            {working === "agree" && <Spinner />}
            {working === "agree" ? "Saving" : "I agree"}
          </button>
        </div>
      </section>
    </main>
  );
}
