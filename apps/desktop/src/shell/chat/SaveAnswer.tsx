import { useState } from "react";
import type { Account } from "../../session/apiTypes";
import { documentStyleFor } from "./documentStyleFor";
import { messageOf, saveAnswer, saveFallback, type DocumentKind } from "./saveAnswer";
import { SaveOutcome, type Outcome } from "./SaveOutcome";
import "./export.css";

const buttons: readonly { kind: DocumentKind; label: string }[] = [
  { kind: "docx", label: "Save as Word" },
  { kind: "pdf", label: "Save as PDF" },
];

/** Under an answer: save it as a Word document or a PDF, laid out for the account's country and work. */
export function SaveAnswer({ answer, account }: { answer: string; account: Pick<Account, "jurisdiction" | "occupationId"> }) {
  const [busy, setBusy] = useState<DocumentKind | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  async function save(kind: DocumentKind) {
    setBusy(kind);
    setOutcome(null);
    try {
      const path = await saveAnswer(kind, answer, documentStyleFor(account.jurisdiction, account.occupationId));
      if (path !== null) setOutcome({ text: `Saved to ${path}`, failed: false });
    } catch (error) {
      setOutcome({ text: messageOf(error) ?? saveFallback, failed: true });
    } finally {
      setBusy(null);
    }
  }

  return (
    <div className="save-answer" role="group" aria-label="Save this answer">
      {buttons.map(({ kind, label }) => (
        <button
          key={kind}
          type="button"
          className="button button-quiet save-button"
          disabled={busy !== null}
          aria-busy={busy === kind}
          onClick={() => void save(kind)}
        >
          {busy === kind && <span className="save-spinner" aria-hidden="true" />}
          {label}
        </button>
      ))}
      <SaveOutcome outcome={outcome} />
    </div>
  );
}
