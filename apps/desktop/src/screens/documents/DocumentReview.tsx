// The review step: what was found, the hidden words with their form, the clickable preview of
// what would be sent, and the save bar. Once saved, everything but "Done" is display-only.
import { useEffect, useMemo, useRef, type FormEvent, type ReactNode } from "react";
import { categoryLabelPlural } from "../../engine/categories";
import { VaultStore } from "../../clients/vaultStore";
import { HiddenRowList } from "../chat/HiddenRowList";
import { HiddenRows, type HiddenRow } from "../chat/HiddenRows";
import { useRestoredOriginals } from "../chat/useRestoredOriginals";
import { RecogniserNotice } from "../recogniser/RecogniserNotice";
import { RecogniserWords } from "../recogniser/recogniserWords";
import type { Stage } from "./Stage";
import { formatSize, hiddenCount, levelTitleOf, reviewHeading, thousands, uncertainLine } from "./documentWords";
import { TermChips } from "./TermChips";
import { WordPicker } from "../chat/WordPicker";

type Review = Extract<Stage, { kind: "review" }>;

export const reviewTexts = { standsFor: "What each placeholder stands for" } as const;

/**
 * One row per placeholder of the preview, with the words it hides. The document's own text never
 * reaches the page, so the words come from the engine's scan through the local restore.
 */
function useReviewRows(review: Review): { rows: HiddenRow[]; restoring: boolean } {
  const { scan } = review;
  const bare = useMemo(() => HiddenRows.of(scan.sanitisedText, scan.redactions, scan.needsReview, new Map()), [scan]);
  const missing = useMemo(() => HiddenRows.missing(bare), [bare]);
  const restored = useRestoredOriginals(missing, (text) => VaultStore.restoreAnswer({ scanId: scan.scanId, conversationId: null, text }), scan.scanId);
  const rows = useMemo(() => bare.map((row) => ({ ...row, original: restored.words.get(row.placeholder) ?? null })), [bare, restored.words]);
  return { rows, restoring: restored.restoring };
}

/** A button's words while its operation runs: a spinner and the word for it. */
function Working({ label }: { label: string }) {
  return (
    <>
      <span className="spinner" aria-hidden="true" /> {label}
    </>
  );
}

export function DocumentReview({
  stage,
  destinationName,
  flowWords,
  flowOwn,
  typed,
  onType,
  onAdd,
  onToggle,
  kept,
  onKeep,
  onUpdatePreview,
  onSave,
  onDiscard,
  rescanning,
  saving,
  termsBusy,
  rowAction,
}: {
  stage: Review;
  destinationName: string;
  flowWords: readonly string[];
  flowOwn: readonly string[];
  typed: string;
  onType: (text: string) => void;
  onAdd: (event: FormEvent) => void;
  onToggle: (word: string) => void;
  kept: readonly string[];
  onKeep: (placeholder: string) => void;
  onUpdatePreview: () => void;
  onSave: () => void;
  onDiscard: () => void;
  rescanning: boolean;
  saving: boolean;
  termsBusy: boolean;
  /** Something to do with one finding, shown at the end of its row. */
  rowAction?: (row: HiddenRow) => ReactNode;
}) {
  const { document, scan, saved } = stage;
  // One row per value found, in the order they appear; those kept in clear are not hidden.
  const found = scan.redactions.filter(
    (r, i, all) => all.findIndex((o) => o.placeholder === r.placeholder) === i && scan.sanitisedText.includes(r.placeholder),
  );
  const count = hiddenCount(scan.sanitisedText) - found.filter((r) => kept.includes(r.placeholder)).length;
  const categories = Object.entries(scan.countsByCategory);
  const formLocked = saving || termsBusy || saved;
  // The recogniser's own sentence is said by its notice, with the download beside it.
  const degraded = [document.degraded.join(" "), RecogniserWords.withoutGap(scan.degraded).join(" ")].filter((s) => s !== "");
  const { rows, restoring } = useReviewRows(stage);
  // A value the scan found can be kept in clear before saving, so a false finding never becomes a
  // value hidden in every question of this place.
  const keepOrAction = (row: HiddenRow): ReactNode => {
    const extra = rowAction?.(row);
    if (!found.some((r) => r.placeholder === row.placeholder)) return extra;
    const isKept = kept.includes(row.placeholder);
    return (
      <>
        {extra}
        <button
          type="button"
          className="button button-quiet"
          aria-pressed={isKept}
          aria-label={`${isKept ? "Hide again" : "Keep in clear"}: ${row.placeholder}`}
          disabled={saved || saving}
          onClick={() => onKeep(row.placeholder)}
        >
          {isKept ? "Hide again" : "Keep in clear"}
        </button>
      </>
    );
  };
  // The review takes the focus when it opens, so the keyboard starts where the eyes do.
  const title = useRef<HTMLHeadingElement>(null);
  useEffect(() => title.current?.focus(), []);

  return (
    <section className="review" aria-labelledby="review-title" data-testid="review">
      <div className="card flow-card">
        <p className="small muted">Step 4 of 4 · {stage.fileName}</p>
        <h2 id="review-title" ref={title} tabIndex={-1}>
          {reviewHeading(count, saved)}
        </h2>
        <p>
          {saved
            ? `Saved to ${destinationName}. You can close this now.`
            : "Nothing has been kept yet. Read the preview below, hide anything else you want, then save."}
        </p>
        <dl className="summary-bar">
          <div>
            <dt>Size</dt>
            <dd>{formatSize(document.sizeBytes)}</dd>
          </div>
          <div>
            <dt>Characters read</dt>
            <dd>{thousands(document.characterCount)}</dd>
          </div>
          <div>
            <dt>Needed image reading</dt>
            <dd>{document.usedOcr ? "Yes" : "No"}</dd>
          </div>
          <div>
            <dt>Check level</dt>
            <dd>{levelTitleOf(scan.routing.mode)}</dd>
          </div>
        </dl>
        {degraded.map((text) => (
          <div key={text} className="notice notice-warn" role="status">
            <p className="notice-text">{text}</p>
          </div>
        ))}
        <RecogniserNotice degraded={scan.degraded} />
      </div>

      <div className="review-columns">
        <div className="card" aria-labelledby="found-title">
          <h3 id="found-title">What was found</h3>
          {categories.length === 0 ? (
            <p className="small muted">Nothing matched. You can still hide your own words in the preview.</p>
          ) : (
            <ul className="found-rows">
              {categories.map(([category, n]) => (
                <li key={category}>
                  <span>{categoryLabelPlural(category)}</span>
                  <strong>{n}</strong>
                </li>
              ))}
            </ul>
          )}
          {scan.needsReview.length > 0 && <p className="small">{uncertainLine(scan.needsReview.length)}</p>}
          {rows.length > 0 && (
            <>
              <h3>{reviewTexts.standsFor}</h3>
              {found.length > 0 && (
                <p className="small muted">
                  Something here is not sensitive? Keep it in clear before saving, so it is not hidden in every
                  question in this place.
                </p>
              )}
              <HiddenRowList rows={rows} restoring={restoring} action={keepOrAction} testId="review-rows" />
            </>
          )}
          <h3>Words you always hide · {flowWords.length}</h3>
          <form className="add-word" onSubmit={onAdd}>
            <input
              className="input"
              aria-label="Type a word or name"
              placeholder="Type a word or name"
              value={typed}
              disabled={formLocked}
              onChange={(e) => onType(e.target.value)}
            />
            <button type="submit" className="button" disabled={formLocked || typed.trim() === ""}>
              Add
            </button>
          </form>
          <TermChips inEffect={flowWords} own={flowOwn} disabled={formLocked} onRemove={onToggle} />
        </div>

        <div className="card preview-card" aria-labelledby="preview-title">
          <h3 id="preview-title">Preview of what would be sent</h3>
          {/* Focusable, so the preview can be scrolled from the keyboard once its words are locked. */}
          <div className="preview-scroll" tabIndex={0} role="region" aria-labelledby="preview-title">
            <WordPicker
              text={scan.sanitisedText}
              protectedTerms={flowWords}
              onToggle={(word) => {
                if (!saved) onToggle(word);
              }}
              disabled={saved}
            />
          </div>
          {!saved && (
            <div className="actions">
              <button
                type="button"
                className="button button-quiet"
                disabled={rescanning || saving || termsBusy}
                onClick={onUpdatePreview}
              >
                {rescanning ? <Working label="Updating" /> : "Update preview"}
              </button>
            </div>
          )}
        </div>
      </div>

      <div className="card save-bar">
        <p>{saved ? "This document is saved." : "Nothing is kept until you press save."}</p>
        <div className="actions">
          <button type="button" className="button button-quiet" disabled={saving || rescanning} onClick={onDiscard}>
            {saved ? "Done" : "Discard"}
          </button>
          {!saved && (
            <button
              type="button"
              className="button"
              disabled={saving || rescanning || termsBusy}
              onClick={onSave}
            >
              {saving ? <Working label="Saving" /> : `Save to ${destinationName}`}
            </button>
          )}
        </div>
      </div>
    </section>
  );
}
