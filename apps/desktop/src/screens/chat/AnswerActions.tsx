// What a person does with an answer besides saving it: copy it (the restored answer as Markdown,
// with a rich-text form for programs that paste one), and, under the last answer, ask again for
// a new answer to the same question, through the same scan and gate.
import { useEffect, useState } from "react";
import { Desktop } from "../../bridge/desktop";
import { MarkdownHtml } from "../document/markdownHtml";
import { answerForSaving } from "./answerForSaving";

export const answerActionTexts = {
  copy: "Copy",
  copyLabel: "Copy this answer",
  copied: "Copied",
  copyFailed: "This answer could not be copied. Try again.",
  regenerate: "Regenerate",
  regenerateLabel: "Ask the same question again for a new answer",
} as const;

export interface AnswerActionsProps {
  /** The restored answer followed by its notes. */
  readonly content: string;
  /** Offered under the last answer, when nothing is in progress. */
  readonly onRegenerate: (() => void) | null;
}

export function AnswerActions({ content, onRegenerate }: AnswerActionsProps) {
  const [copy, setCopy] = useState<"idle" | "copied" | "failed">("idle");
  useEffect(() => {
    if (copy !== "copied") return;
    const reset = window.setTimeout(() => setCopy("idle"), 2500);
    return () => window.clearTimeout(reset);
  }, [copy]);
  const copyAnswer = () => {
    // What the saved files hold: commands as fenced code, the notes under the answer.
    const markdown = answerForSaving(content);
    Desktop.copy(markdown, MarkdownHtml.of(markdown)).then(
      () => setCopy("copied"),
      () => setCopy("failed"),
    );
  };
  return (
    <span className="answer-actions">
      <button type="button" className="button button-quiet button-small" aria-label={answerActionTexts.copyLabel} title={answerActionTexts.copyLabel} onClick={copyAnswer} data-testid="copy-answer">
        {answerActionTexts.copy}
      </button>
      {onRegenerate !== null && (
        <button type="button" className="button button-quiet button-small" title={answerActionTexts.regenerateLabel} onClick={onRegenerate} data-testid="regenerate">
          {answerActionTexts.regenerate}
        </button>
      )}
      {/* Told beside the button, whose name stays the words it shows. */}
      <span className="small muted" role="status">
        {copy === "copied" ? answerActionTexts.copied : ""}
      </span>
      {copy === "failed" && (
        <span className="small answer-problem" role="alert">
          {answerActionTexts.copyFailed}
        </span>
      )}
    </span>
  );
}
