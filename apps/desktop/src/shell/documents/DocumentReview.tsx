// The review step: what was found, the hidden words with their form, the clickable preview of
// what would be sent, and the save bar. Once saved, everything but "Done" is display-only.
import type { FormEvent } from "react";
import { categoryLabel, categoryLabelPlural } from "../../engine/categories";
import type { Stage } from "./DocumentsScreen";
import { formatSize, hiddenCount, levelTitleOf, reviewHeading, thousands, uncertainLine } from "./documentWords";
import { TermChips } from "./TermChips";
import { WordPicker } from "../chat/WordPicker";

type Review = Extract<Stage, { kind: "review" }>;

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
}) {
  const { document, scan, saved } = stage;
  // One row per value found, in the order they appear; those kept in clear are not hidden.
  const found = scan.redactions.filter(
    (r, i, all) => all.findIndex((o) => o.placeholder === r.placeholder) === i && scan.sanitisedText.includes(r.placeholder),
  );
  const count = hiddenCount(scan.sanitisedText) - found.filter((r) => kept.includes(r.placeholder)).length;
  const categories = Object.entries(scan.countsByCategory);
  const formLocked = saving || termsBusy || saved;
  const degraded = [document.degraded.join(" "), scan.degraded.join(" ")].filter((s) => s !== "");

  return (
    <section className="review" aria-labelledby="review-title" data-testid="review">
      <div className="card flow-card">
        <p className="small muted">Step 4 of 4 · {stage.fileName}</p>
        <h2 id="review-title">{reviewHeading(count, saved)}</h2>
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
          {found.length > 0 && (
            <>
              <p className="small muted">
                Something here is not sensitive? Keep it in clear before saving, so it is not hidden in every
                question in this place.
              </p>
              <ul className="found-values" aria-label="Values found">
                {found.map((r) => {
                  const isKept = kept.includes(r.placeholder);
                  return (
                    <li key={r.placeholder}>
                      <span className="placeholder">{r.placeholder}</span> <span>{categoryLabel(r.category)}</span>{" "}
                      <button
                        type="button"
                        className="button button-quiet"
                        aria-pressed={isKept}
                        aria-label={`${isKept ? "Hide again" : "Keep in clear"}: ${r.placeholder}`}
                        disabled={saved || saving}
                        onClick={() => onKeep(r.placeholder)}
                      >
                        {isKept ? "Hide again" : "Keep in clear"}
                      </button>
                    </li>
                  );
                })}
              </ul>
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
