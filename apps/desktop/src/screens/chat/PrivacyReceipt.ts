// A conversation's privacy receipt: when each question was answered and what kinds of values
// were hidden before it left, read back from the notes stored under every answer. The notes'
// privacy line holds kinds and counts only, so the receipt never carries a question, an answer
// or a hidden value.
import { AnswerNotes, privacyPrefix } from "@tessaline/expertise";
import { titleFrom } from "../../state/chatStore";
import { LocalDates } from "../../pieces/localDates";

/** What the receipt needs of a turn. */
export interface ReceiptTurn {
  readonly role: string;
  readonly content: string;
  readonly model: string | null;
  readonly occurredAt: string;
}

const notRecorded = "Not recorded (answered before receipts were kept).";
const howItWorks =
  "Tessaline read the documents for this conversation on this computer. Before each question left it, " +
  "personal and confidential details were replaced with placeholders; the list that turns them back into " +
  "the real values was kept on this computer and never sent. The AI model saw only the placeholders.";
const closing = "This receipt lists kinds and counts only. It contains no question, answer or hidden value.";

/** The time as the person writes dates; a stored time that does not read as one, as stored. */
function timeText(when: Date | string, locale: string | undefined): string {
  return LocalDates.dateTime(when, locale) ?? String(when);
}

/** A table cell: one line, and no "|" that would open another cell. */
function cell(text: string): string {
  return text.replace(/[\r\n]+/g, " ").replaceAll("|", "/");
}

/**
 * The title as the receipt may show it. A title the store took from the first question is that
 * question's opening words (often a client's name), which a receipt promising no question must
 * not carry; only a title the person gave the conversation is written.
 */
function receiptTitle(title: string, turns: readonly ReceiptTurn[]): string {
  const shown = title.trim();
  const first = turns.find((turn) => turn.role === "user");
  if (first !== undefined && shown === titleFrom(first.content).trim()) return "Untitled";
  return shown === "" ? "Untitled" : shown;
}

function privacyEntry(content: string): string {
  const line = AnswerNotes.read(content).lines.find((candidate) => candidate.startsWith(privacyPrefix));
  return line === undefined ? notRecorded : line.slice(privacyPrefix.length);
}

/** Where the conversation's answers came from, and the moment and locale the receipt is written in. */
export interface ReceiptContext {
  /** "Global memory" or the workspace's name. */
  readonly placeName: string;
  readonly now?: Date;
  /** The person's locale; the web view's when absent. */
  readonly locale?: string;
}

export const PrivacyReceipt = {
  markdown(title: string, turns: readonly ReceiptTurn[], context: ReceiptContext): string {
    const { placeName, now = new Date(), locale = LocalDates.locale() } = context;
    const answers = turns.filter((turn) => turn.role === "assistant");
    const rows = answers.map(
      (turn, index) =>
        `| ${index + 1} | ${timeText(turn.occurredAt, locale)} | ${cell(turn.model ?? "Unknown")} | ${cell(privacyEntry(turn.content))} |`,
    );
    return [
      "# Privacy receipt",
      "",
      `Conversation: ${receiptTitle(title, turns)}`,
      `Workspace: ${cell(placeName.trim()) || "Global memory"}`,
      `Prepared: ${timeText(now, locale)}`,
      `Questions answered: ${answers.length}`,
      "",
      howItWorks,
      "",
      "| # | Answered | Model | What was hidden before sending |",
      "|---|---|---|---|",
      ...rows,
      "",
      closing,
    ].join("\n");
  },
};
