// The input row: the question, Send (or Stop while an answer is prepared), and under it the
// model, whether to check the question first, and whether answers may suggest commands.
import { memo, useId, type FormEvent, type KeyboardEvent, type Ref } from "react";
import type { AvailableModel } from "../../clients/apiTypes";
import { Icon } from "../../pieces/Icon";
import { ModelPicker } from "./ModelPicker";

export interface ComposerProps {
  readonly boxRef?: Ref<HTMLTextAreaElement>;
  readonly question: string;
  readonly setQuestion: (text: string) => void;
  readonly placeName: string;
  readonly busy: boolean;
  readonly onSend: () => void;
  readonly onStop: () => void;
  readonly models: readonly AvailableModel[];
  readonly chosenModel: string;
  readonly chooseModel: (id: string) => void;
  readonly checkMyQuestion: boolean;
  readonly setCheckMyQuestion: (on: boolean) => void;
  /** The hidden words in effect for the scope. */
  readonly hiddenWords: number;
  readonly commandsOn: boolean;
  readonly setCommandsOn: (on: boolean) => void;
}

export function hiddenWordsNote(count: number): string {
  return count > 0 ? ` · your ${count} hidden ${count === 1 ? "word" : "words"} always apply` : "";
}

export const Composer = memo(function Composer(props: ComposerProps) {
  const { question, setQuestion, placeName, busy, onSend, onStop } = props;
  const boxId = useId();
  const blank = question.trim() === "";

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!busy && !blank) onSend();
  }

  // Enter sends, Shift+Enter starts a new line, as in every chat.
  function keyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      if (!busy && !blank) onSend();
    }
  }

  return (
    <form className="composer" onSubmit={submit} data-testid="composer">
      <div className="composer-row">
        <label htmlFor={boxId} className="visually-hidden">
          Your question
        </label>
        <textarea
          id={boxId}
          ref={props.boxRef}
          className="input composer-box"
          rows={2}
          placeholder={`Ask about ${placeName}`}
          value={question}
          onChange={(e) => setQuestion(e.target.value)}
          onKeyDown={keyDown}
          data-testid="question"
        />
        {busy ? (
          <button type="button" className="button button-danger composer-send" onClick={onStop} data-testid="stop">
            <Icon name="stop" size={15} />
            Stop
          </button>
        ) : (
          <button type="submit" className="button composer-send" disabled={blank} data-testid="send">
            <Icon name="send" size={15} />
            Send
          </button>
        )}
      </div>
      <div className="composer-options">
        <ModelPicker models={props.models} chosen={props.chosenModel} onChoose={props.chooseModel} />
        <label className="composer-check">
          <input
            type="checkbox"
            checked={props.checkMyQuestion}
            onChange={(e) => props.setCheckMyQuestion(e.target.checked)}
            data-testid="check-my-question"
          />
          <span>
            Check my question first
            <span className="muted">{hiddenWordsNote(props.hiddenWords)}</span>
          </span>
        </label>
        <label
          className="composer-check"
          title="Answers can suggest a command, such as listing a folder. Nothing runs until you click Run."
        >
          <input type="checkbox" checked={props.commandsOn} onChange={(e) => props.setCommandsOn(e.target.checked)} />
          <span>Suggest commands to run</span>
        </label>
      </div>
    </form>
  );
});
