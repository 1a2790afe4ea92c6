import { useState } from "react";
import type { Account } from "../../session/apiTypes";
import { documentStyleFor } from "./documentStyleFor";
import { PrivacyReceipt, type ReceiptTurn } from "./PrivacyReceipt";
import { messageOf, saveAnswer } from "./saveAnswer";
import { SaveOutcome, type Outcome } from "./SaveOutcome";
import "./export.css";

const receiptFallback = "The receipt could not be saved.";

/** The conversation's privacy receipt as a PDF; offered once the conversation has an answer. */
export function ReceiptButton({
  title,
  turns,
  account,
}: {
  title: string;
  turns: readonly ReceiptTurn[];
  account: Pick<Account, "jurisdiction" | "occupationId">;
}) {
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  if (!turns.some((turn) => turn.role === "assistant")) return null;

  async function save() {
    setBusy(true);
    setOutcome(null);
    try {
      const markdown = PrivacyReceipt.markdown(title, turns);
      const path = await saveAnswer("pdf", markdown, documentStyleFor(account.jurisdiction, account.occupationId));
      if (path !== null) setOutcome({ text: `Saved to ${path}`, failed: false });
    } catch (error) {
      setOutcome({ text: messageOf(error) ?? receiptFallback, failed: true });
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="receipt-button">
      <button
        type="button"
        className="button button-quiet save-button"
        title="A PDF listing when each question was answered and what was hidden before it left. No content."
        disabled={busy}
        aria-busy={busy}
        onClick={() => void save()}
      >
        {busy && <span className="save-spinner" aria-hidden="true" />}
        Privacy receipt
      </button>
      <SaveOutcome outcome={outcome} />
    </div>
  );
}
