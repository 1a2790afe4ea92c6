import type { Account } from "../../clients/apiTypes";
import { documentStyleFor } from "./documentStyleFor";
import { saveAnswer, saveFallback, type DocumentKind } from "./saveAnswer";
import { SaveOutcome, useSave } from "./SaveOutcome";
import "./export.css";

const buttons: readonly { kind: DocumentKind; label: string }[] = [
  { kind: "docx", label: "Save as Word" },
  { kind: "pdf", label: "Save as PDF" },
];

export interface SaveAnswerProps {
  /** The stored answer with its notes. */
  readonly answer: string;
  /** When it was answered. */
  readonly answeredAt: string;
  /** "Global memory" or the workspace's name. */
  readonly placeName: string;
  readonly account: Pick<Account, "jurisdiction" | "occupationId" | "displayName">;
}

/** Under an answer: save it as a Word document or a PDF, laid out for the account's country and work. */
export function SaveAnswer({ answer, answeredAt, placeName, account }: SaveAnswerProps) {
  const { busy, outcome, run } = useSave<DocumentKind>(saveFallback);
  const style = documentStyleFor(account.jurisdiction, account.occupationId);
  const context = { answeredAt, placeName, author: account.displayName };

  return (
    <div className="save-answer" role="group" aria-label="Save this answer">
      {buttons.map(({ kind, label }) => (
        <button
          key={kind}
          type="button"
          className="button button-quiet save-button"
          disabled={busy !== null}
          aria-busy={busy === kind}
          onClick={() => void run(kind, () => saveAnswer(kind, answer, style, context))}
        >
          {busy === kind && <span className="save-spinner" aria-hidden="true" />}
          {label}
        </button>
      ))}
      <SaveOutcome outcome={outcome} />
    </div>
  );
}
