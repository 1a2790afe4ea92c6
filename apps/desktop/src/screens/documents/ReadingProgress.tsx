// The processing step: what is happening, the pages read so far with the time left, and Cancel.
import { progressWords } from "./documentWords";

export interface PagesRead {
  readonly done: number;
  readonly total: number;
  /** "page" while the file is read, "part" while its text is checked for names. */
  readonly unit: string;
  /** When the first count of this unit arrived: the estimate of each step starts afresh. */
  readonly since: number;
  /** When this count arrived; the estimate of the time left is worked out from it. */
  readonly at: number;
}

export function ReadingProgress({
  fileName,
  pages,
  startedAt,
  cancelling,
  onCancel,
}: {
  fileName: string;
  pages: PagesRead | null;
  startedAt: number;
  cancelling: boolean;
  onCancel: () => void;
}) {
  const from = pages?.unit === "part" ? pages.since : startedAt;
  const words = pages && pages.total > 0 ? progressWords(pages.done, pages.total, pages.at - from, pages.unit) : null;
  return (
    <section className="card flow-card" aria-labelledby="reading-title" data-testid="reading">
      <p className="small muted">Step 3 of 4</p>
      <h2 id="reading-title">Reading {fileName}</h2>
      <div className="reading-line">
        <span className="spinner" aria-hidden="true" />
        <p>Opening the file, then checking it for anything sensitive. Nothing is being uploaded.</p>
      </div>
      <p className="small muted">
        A long or scanned document can take a minute the first time, because the tools it needs are being started.
      </p>
      {pages && pages.total > 0 && words && (
        <div className="reading-progress" data-testid="reading-progress">
          <div
            className="progress-track"
            role="progressbar"
            aria-label={pages.unit === "part" ? "Parts checked for names" : "Pages read"}
            aria-valuemin={0}
            aria-valuemax={pages.total}
            aria-valuenow={pages.done}
            aria-valuetext={words.pages}
          >
            <div className="progress-fill" style={{ width: `${(100 * pages.done) / pages.total}%` }} />
          </div>
          <p className="small" aria-live="polite">
            {words.pages}
            {words.left && <span className="muted"> · {words.left}</span>}
          </p>
        </div>
      )}
      <div className="actions">
        <button type="button" className="button button-quiet" onClick={onCancel} disabled={cancelling}>
          {cancelling ? "Cancelling" : "Cancel"}
        </button>
      </div>
    </section>
  );
}
