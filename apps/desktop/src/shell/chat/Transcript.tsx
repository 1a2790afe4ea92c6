// The conversation as it is read: questions, answers with their notes, the answer being
// prepared where it will land, and a failure where the answer would have been. Each turn is
// drawn once and kept, so typing in the input box never redraws a long conversation.
import { memo, useState } from "react";
import { AnswerNotes } from "@tessaline/expertise";
import type { Turn } from "../../session/chatStore";
import { Icon } from "../Icon";
import type { Activity } from "./activity/Activity";
import { AnswerSaveSlot } from "./AnswerSaveSlot";
import { answerForSaving } from "./answerForSaving";
import { AssistantContent } from "./AssistantContent";
import { LiveAnswer, ThreeDots } from "./LiveAnswer";
import { LocalCommands, type CommandResult } from "./LocalCommands";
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
}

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

const UserTurn = memo(function UserTurn({ turn, privacy }: { turn: Turn; privacy: string | null }) {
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
}) {
  const { turn, isLast, busy, title, placeName, madeHow, onShareOutput } = props;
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
  const { turns, busy, live, answering, problem } = props;
  if (turns.length === 0 && !answering && problem === null) {
    return <EmptyState placeName={props.placeName} isGlobal={props.isGlobal} onExample={props.onExample} />;
  }
  const lastAssistant = turns.findLastIndex((t) => t.role === "assistant");
  return (
    <div className="transcript" data-testid="transcript">
      {turns.map((turn, index) =>
        turn.role === "user" ? (
          <UserTurn key={turn.id} turn={turn} privacy={privacyOf(turns[index + 1])} />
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
