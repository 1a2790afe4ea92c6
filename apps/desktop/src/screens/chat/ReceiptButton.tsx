import type { Account } from "../../clients/apiTypes";
import { documentStyleFor } from "./documentStyleFor";
import { PrivacyReceipt, type ReceiptTurn } from "./PrivacyReceipt";
import { saveDocument } from "./saveAnswer";
import { SaveOutcome, useSave } from "./SaveOutcome";
import "./export.css";

const receiptFallback = "The receipt could not be saved.";

/** The conversation's privacy receipt as a PDF; offered once the conversation has an answer. */
export function ReceiptButton({
  title,
  turns,
  placeName,
  account,
}: {
  title: string;
  turns: readonly ReceiptTurn[];
  /** "Global memory" or the workspace's name. */
  placeName: string;
  account: Pick<Account, "jurisdiction" | "occupationId" | "displayName">;
}) {
  const { busy, outcome, run } = useSave<"receipt">(receiptFallback);
  if (!turns.some((turn) => turn.role === "assistant")) return null;

  function save() {
    const style = documentStyleFor(account.jurisdiction, account.occupationId);
    const receipt = PrivacyReceipt.markdown(title, turns, { placeName });
    return run("receipt", () => saveDocument("pdf", receipt, style, { author: account.displayName }));
  }

  return (
    <div className="receipt-button">
      <button
        type="button"
        className="button button-quiet save-button"
        title="A PDF listing when each question was answered and what was hidden before it left. No content."
        disabled={busy !== null}
        aria-busy={busy !== null}
        onClick={() => void save()}
      >
        {busy !== null && <span className="save-spinner" aria-hidden="true" />}
        Privacy receipt
      </button>
      <SaveOutcome outcome={outcome} />
    </div>
  );
}
