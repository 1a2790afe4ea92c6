// The conversation as it is read: questions, answers with their notes, the answer being
// prepared where it will land, and a failure where the answer would have been. Each turn is
// drawn once and kept, so typing in the input box never redraws a long conversation.
import { memo, useState, type KeyboardEvent } from "react";
import { AnswerNotes } from "@tessaline/expertise";
import type { Turn } from "../../state/chatStore";
import { Icon } from "../../pieces/Icon";
import type { Activity } from "./activity/Activity";
import { AnswerActions } from "./AnswerActions";
import { AnswerSaveSlot } from "./AnswerSaveSlot";
import { answerForSaving } from "./answerForSaving";
import { AssistantContent } from "./AssistantContent";
import { LiveAnswer, ThreeDots } from "./LiveAnswer";
import { LocalCommands, type CommandResult } from "../../clients/localCommands";
import { MadeHow } from "./MadeHow";
import { placeholderPattern } from "./placeholderGrammar";

export const unrestoredText =
  "Some hidden values in this answer could not be put back, so they are shown as placeholders. The originals stayed on this computer.";

/** The answer (without its notes) still holds placeholders: values the restore no longer knew. */
function hasUnrestored(content: string): boolean {
  return placeholderPattern().test(AnswerNotes.read(content).answer);
}

export const globalExamples = ["What am I working on lately?", "What are my priorities?"] as const;
export const workspaceExamples = [
  "Summarise the documents here",
  "What did we decide about pricing?",
  "List the deadlines mentioned",
] as const;

export interface TranscriptProps {
  readonly turns: readonly Turn[];
  readonly title: string;
  readonly placeName: string;
  readonly isGlobal: boolean;
  readonly busy: boolean;
  /** The answer being prepared for this conversation, or null. */
  readonly live: Activity | null;
  /** Preparing an answer for this conversation, with or without a live activity. */
  readonly answering: boolean;
  /** How the last answer was made, when it was answered in this screen's life. */
  readonly madeHow: Activity | null;
  readonly problem: string | null;
  readonly onRetry: () => void;
  readonly onStop: () => void;
  readonly onExample: (text: string) => void;
  /** Sends a command's output back as the person's next question; must keep its identity. */
  readonly onShareOutput: (command: string, result: CommandResult) => void;
  /** Turns on their way to being replaced, not shown meanwhile. */
  readonly replacing?: readonly string[];
  /** Asks the last question again for a new answer in place of the last one. */
  readonly onRegenerate?: () => void;
  /** The question being edited and its text so far, or null; the screen holds it until sent. */
  readonly editing?: EditDraft | null;
  readonly onEditChange?: (draft: EditDraft | null) => void;
  /** Sends an edited question in place of the one it edits. */
  readonly onResend?: (turnId: string, text: string) => void;
}

/** A question being edited: which turn, and its text so far. */
export interface EditDraft {
  readonly turnId: string;
  readonly text: string;
}

export const editTexts = {
  edit: "Edit",
  editLabel: "Edit this question and send it again",
  box: "Edit your question",
  send: "Send",
  cancel: "Cancel",
  note: "Sending replaces the answers after this question.",
} as const;

function RoleLine() {
  return <div className="turn-role">Tessaline</div>;
}

/** The privacy sentence of the answer that followed a question, read from its notes. */
function privacyOf(answer: Turn | undefined): string | null {
  if (answer === undefined || answer.role !== "assistant") return null;
  return AnswerNotes.read(answer.content).privacy;
}

/** A question longer than this is shown folded, so a pasted document does not fill pages. */
export const foldedLength = 2000;

export const foldTexts = { showAll: "Show all", showLess: "Show less" } as const;

/** The question's text, folded after `foldedLength` characters until the person opens it. */
export function QuestionText({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  const characters = text.length > foldedLength ? Array.from(text) : null;
  const long = characters !== null && characters.length > foldedLength;
  return (
    <>
      <div className="question-text">{long && !open ? `${characters.slice(0, foldedLength).join("")} …` : text}</div>
      {long && (
        <button type="button" className="button button-quiet button-small question-fold" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
          {open ? foldTexts.showLess : foldTexts.showAll}
        </button>
      )}
    </>
  );
}

function EditBox(props: {
  turnId: string;
  text: string;
  busy: boolean;
  onChange: (draft: EditDraft | null) => void;
  onResend: (turnId: string, text: string) => void;
}) {
  const { turnId, text, busy, onChange, onResend } = props;
  const blank = text.trim() === "";
  const send = () => {
    if (!busy && !blank) onResend(turnId, text);
  };
  // Enter sends and Shift+Enter starts a new line, as in the question box; Escape gives up.
  const keyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onChange(null);
    }
  };
  return (
    <form
      className="question-edit"
      onSubmit={(event) => {
        event.preventDefault();
        send();
      }}
    >
      <textarea
        className="input question-edit-box"
        aria-label={editTexts.box}
        value={text}
        rows={Math.min(8, Math.max(2, text.split("\n").length))}
        // The person just asked to edit here.
        autoFocus
        onChange={(event) => onChange({ turnId, text: event.target.value })}
        onKeyDown={keyDown}
        data-testid="edit-box"
      />
      <p className="small muted">{editTexts.note}</p>
      <div className="question-edit-actions">
        <button type="submit" className="button button-primary button-small" disabled={busy || blank} data-testid="edit-send">
          {editTexts.send}
        </button>
        <button type="button" className="button button-quiet button-small" onClick={() => onChange(null)}>
          {editTexts.cancel}
        </button>
      </div>
    </form>
  );
}

const UserTurn = memo(function UserTurn(props: {
  turn: Turn;
  privacy: string | null;
  busy: boolean;
  /** The text being edited into this question, or null. */
  editing: string | null;
  onEditChange: ((draft: EditDraft | null) => void) | null;
  onResend: ((turnId: string, text: string) => void) | null;
}) {
  const { turn, privacy, busy, editing, onEditChange, onResend } = props;
  if (editing !== null && onEditChange !== null && onResend !== null) {
    return (
      <article className="turn turn-user turn-editing" data-testid="turn-user">
        <EditBox turnId={turn.id} text={editing} busy={busy} onChange={onEditChange} onResend={onResend} />
      </article>
    );
  }
  if (LocalCommands.isOutputTurn(turn.content)) {
    return (
      <article className="turn turn-user" data-testid="turn-user">
        <details className="shared-output">
          <summary>Shared the command’s output</summary>
          <pre className="md-pre">{turn.content}</pre>
        </details>
      </article>
    );
  }
  return (
    <article className="turn turn-user" data-testid="turn-user">
      <QuestionText text={turn.content} />
      {onEditChange !== null && !busy && (
        <button
          type="button"
          className="button button-quiet button-small question-edit-button"
          title={editTexts.editLabel}
          aria-label={editTexts.editLabel}
          onClick={() => onEditChange({ turnId: turn.id, text: turn.content })}
          data-testid="edit-question"
        >
          {editTexts.edit}
        </button>
      )}
      {privacy !== null && (
        <p className="small muted question-privacy" data-testid="privacy-tally">
          <Icon name="privacy" size={13} />
          {privacy}
        </p>
      )}
    </article>
  );
});

const AssistantTurn = memo(function AssistantTurn(props: {
  turn: Turn;
  isLast: boolean;
  busy: boolean;
  title: string;
  placeName: string;
  madeHow: Activity | null;
  onShareOutput: (command: string, result: CommandResult) => void;
  onRegenerate: (() => void) | null;
}) {
  const { turn, isLast, busy, title, placeName, madeHow, onShareOutput, onRegenerate } = props;
  return (
    <article className="turn turn-assistant" data-testid="turn-assistant">
      <RoleLine />
      <div className="answer">
        <AssistantContent content={turn.content} isLast={isLast} busy={busy} onShareOutput={onShareOutput} />
      </div>
      {hasUnrestored(turn.content) && (
        <p className="small notice notice-warn" data-testid="unrestored">
          {unrestoredText}
        </p>
      )}
      {madeHow !== null && <MadeHow activity={madeHow} />}
      <div className="turn-foot">
        {turn.model !== null && turn.model !== "" && <span className="small muted turn-model">{turn.model}</span>}
        <AnswerSaveSlot
          content={answerForSaving(turn.content)}
          title={title}
          answeredAt={turn.occurredAt}
          placeName={placeName}
        />
        <AnswerActions content={turn.content} onRegenerate={onRegenerate} />
      </div>
    </article>
  );
});

function EmptyState({ placeName, isGlobal, onExample }: Pick<TranscriptProps, "placeName" | "isGlobal" | "onExample">) {
  const examples = isGlobal ? globalExamples : workspaceExamples;
  return (
    <section className="card chat-empty" aria-labelledby="chat-empty-title" data-testid="chat-empty">
      <h2 id="chat-empty-title">Ask about your own work</h2>
      <p className="muted">
        {isGlobal
          ? "Global memory holds a general picture of your work, and any files you keep outside a workspace. For something inside a workspace, open it and ask there."
          : `Tessaline reads what is in ${placeName} and answers from it. Anything sensitive is hidden before it leaves, and put back in the answer.`}
      </p>
      <div className="chat-examples">
        {examples.map((example) => (
          <button key={example} type="button" className="button button-quiet" onClick={() => onExample(example)}>
            {example}
          </button>
        ))}
      </div>
    </section>
  );
}

export const Transcript = memo(function Transcript(props: TranscriptProps) {
  const { busy, live, answering, problem, editing = null } = props;
  const replacing = props.replacing ?? [];
  const turns = replacing.length === 0 ? props.turns : props.turns.filter((turn) => !replacing.includes(turn.id));
  if (turns.length === 0 && !answering && problem === null) {
    return <EmptyState placeName={props.placeName} isGlobal={props.isGlobal} onExample={props.onExample} />;
  }
  const lastAssistant = turns.findLastIndex((t) => t.role === "assistant");
  // A new answer is offered for the last one only, and not while anything is in progress or failed.
  const regenerate =
    props.onRegenerate !== undefined && !busy && problem === null && lastAssistant === turns.length - 1 && lastAssistant > 0
      ? props.onRegenerate
      : null;
  const editable = props.onEditChange !== undefined && props.onResend !== undefined && !answering;
  return (
    <div className="transcript" data-testid="transcript">
      {turns.map((turn, index) =>
        turn.role === "user" ? (
          <UserTurn
            key={turn.id}
            turn={turn}
            privacy={privacyOf(turns[index + 1])}
            busy={busy}
            editing={editing !== null && editing.turnId === turn.id ? editing.text : null}
            onEditChange={editable && !LocalCommands.isOutputTurn(turn.content) ? (props.onEditChange ?? null) : null}
            onResend={props.onResend ?? null}
          />
        ) : (
          <AssistantTurn
            key={turn.id}
            turn={turn}
            isLast={index === turns.length - 1}
            busy={busy}
            title={props.title}
            placeName={props.placeName}
            madeHow={index === lastAssistant && !busy ? props.madeHow : null}
            onShareOutput={props.onShareOutput}
            onRegenerate={index === lastAssistant ? regenerate : null}
          />
        ),
      )}
      {answering &&
        (live !== null ? (
          <LiveAnswer activity={live} onStop={props.onStop} />
        ) : (
          <article className="turn turn-assistant" aria-busy="true" data-testid="thinking">
            <RoleLine />
            <p className="waiting muted" role="status">
              <ThreeDots />
              Thinking
            </p>
          </article>
        ))}
      {problem !== null && !busy && (
        <section className="turn failure-card" role="alert" data-testid="failure-card">
          <p>{problem}</p>
          <div className="failure-actions">
            <button type="button" className="button" onClick={props.onRetry}>
              Try again
            </button>
            <span className="muted">or pick another model below</span>
          </div>
        </section>
      )}
    </div>
  );
});
