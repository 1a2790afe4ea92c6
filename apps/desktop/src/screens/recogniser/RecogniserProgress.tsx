// The install under way: a bar of the bytes in, in words beside it, and Cancel.
import type { RecogniserState } from "@tessaline/contracts";
import { RecogniserWords } from "./recogniserWords";

export function RecogniserProgress({ state, onCancel }: { state: RecogniserState; onCancel: () => void }) {
  const words = RecogniserWords.progress(state);
  return (
    <div className="recogniser-progress" data-testid="recogniser-progress">
      <p>{RecogniserWords.runningSentence(state)}</p>
      <div
        className="progress-track"
        role="progressbar"
        aria-label="Name recogniser installed so far"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={RecogniserWords.percent(state)}
        aria-valuetext={words}
      >
        <div className="progress-fill" style={{ width: `${RecogniserWords.percent(state)}%` }} />
      </div>
      <div className="recogniser-progress-line">
        <p className="small" aria-live="polite" data-testid="recogniser-progress-words">
          {words}
        </p>
        <button type="button" className="button button-quiet" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
