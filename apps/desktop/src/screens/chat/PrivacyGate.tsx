// The last screen before a question leaves: the exact text, what was hidden for certain, and the
// values the engine was unsure of, which stay hidden unless the person ticks them. The gate
// never sends: the first approval applies the ticks and shows the final payload, the second
// sends exactly that.
//
// Every row says what its placeholder stands for, read on this computer: from the text the page
// scanned itself, or, for a value filed with a document, from the local restore.
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { categoryLabel } from "../../engine/categories";
import type { Redaction, VerificationVerdict } from "../../engine/records";
import { Icon } from "../../pieces/Icon";
import { HiddenRowList } from "./HiddenRowList";
import { HiddenRows, originalsFromScan } from "./HiddenRows";
import { OutboundText } from "./OutboundText";
import { useRestoredOriginals } from "./useRestoredOriginals";

export interface PrivacyGateProps {
  /** The scan's output before the decisions; the exact final payload once `decided`. */
  readonly outbound: string;
  readonly verification: VerificationVerdict;
  readonly automatic: readonly Redaction[];
  readonly needsReview: readonly Redaction[];
  readonly busy: boolean;
  readonly decided: boolean;
  readonly problem: string | null;
  readonly onApprove: (keepInClear: readonly string[]) => void;
  readonly onCancel: () => void;
  /** The text that was scanned (on this computer): where the findings' own words are read. */
  readonly scanned?: string;
  /** The local restore, for placeholders whose words the page does not hold. */
  readonly restore?: ((text: string) => Promise<string>) | null;
}

export function PrivacyGate(props: PrivacyGateProps) {
  const { outbound, verification, automatic, needsReview, busy, decided, problem, onApprove, onCancel } = props;
  // Nothing uncertain leaves unless the person says so.
  const [kept, setKept] = useState<ReadonlySet<string>>(() => new Set());
  // The scan's own output, as the gate first showed it: the findings' positions refer to it.
  const [scanOutput] = useState(outbound);
  const ids = useId();
  const rowId = (placeholder: string) => `${ids}-row-${placeholder.replace(/[^A-Za-z0-9_]/g, "")}`;

  const fromPage = useMemo(
    () => (props.scanned === undefined ? new Map<string, string>() : originalsFromScan(props.scanned, scanOutput, [...automatic, ...needsReview])),
    [props.scanned, scanOutput, automatic, needsReview],
  );
  const bare = useMemo(() => HiddenRows.of(outbound, automatic, needsReview, fromPage), [outbound, automatic, needsReview, fromPage]);
  const missing = useMemo(() => HiddenRows.missing(bare), [bare]);
  const restored = useRestoredOriginals(missing, props.restore ?? null);
  const rows = useMemo(
    () => bare.map((row) => (row.original === null ? { ...row, original: restored.words.get(row.placeholder) ?? null } : row)),
    [bare, restored.words],
  );
  const sure = rows.filter((r) => !r.uncertain);
  const unsure = rows.filter((r) => r.uncertain);
  const withRows = useMemo(() => new Set(rows.map((r) => r.placeholder)), [rows]);

  function toggle(placeholder: string) {
    setKept((current) => {
      const next = new Set(current);
      if (next.has(placeholder)) next.delete(placeholder);
      else next.add(placeholder);
      return next;
    });
  }

  function approve() {
    // Held rather than disabled while busy, so the focus stays on it from one step to the next.
    if (busy) return;
    onApprove(decided ? [] : needsReview.map((r) => r.placeholder).filter((p, i, all) => kept.has(p) && all.indexOf(p) === i));
  }

  // Escape backs out, as from any dialog, unless something inside used the key already.
  const cancelRef = useRef({ busy, onCancel });
  useLayoutEffect(() => {
    cancelRef.current = { busy, onCancel };
  });
  useEffect(() => {
    function onKey(event: KeyboardEvent) {
      if (event.key !== "Escape" || event.defaultPrevented || cancelRef.current.busy) return;
      event.preventDefault();
      cancelRef.current.onCancel();
    }
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  // The gate takes the focus when it opens, so Tab moves through it and not behind it.
  const title = useRef<HTMLHeadingElement>(null);
  useEffect(() => title.current?.focus({ preventScroll: true }), []);

  function showRow(placeholder: string) {
    const row = document.getElementById(rowId(placeholder));
    if (row === null) return;
    row.scrollIntoView({ block: "nearest" });
    row.focus({ preventScroll: true });
  }

  return (
    <section className="card privacy-gate" aria-labelledby="gate-title" data-testid="privacy-gate">
      <header className="gate-header">
        <div>
          <h2 id="gate-title" ref={title} tabIndex={-1}>
            Check what is about to be sent
          </h2>
          <p className="muted">This is the exact text that leaves your computer. Nothing else goes with it.</p>
        </div>
        <span className={verification.mayTransmit ? "pill pill-ok" : "pill pill-warn"} data-testid="gate-readiness">
          {verification.mayTransmit ? "Ready to send" : "Needs a look"}
        </span>
      </header>

      {sure.length > 0 && (
        <div className="gate-group">
          <h3>Hidden for you · {sure.length}</h3>
          <HiddenRowList
            rows={sure}
            restoring={restored.restoring}
            rowId={rowId}
            testId="gate-automatic"
            lead={() => (
              <span className="gate-lock" aria-label="hidden" role="img">
                <Icon name="check" size={14} />
              </span>
            )}
          />
        </div>
      )}

      {unsure.length > 0 && (
        <div className="gate-group">
          <h3>Not sure about these · {unsure.length}</h3>
          <p className="small muted">These stay hidden unless you tick them. Tick one only if it is safe for it to leave.</p>
          <HiddenRowList
            rows={unsure}
            restoring={restored.restoring}
            rowId={rowId}
            testId="gate-review"
            lead={(row) => (
              <input
                type="checkbox"
                className="check"
                checked={kept.has(row.placeholder)}
                disabled={decided}
                aria-label={`Send ${row.category !== null ? categoryLabel(row.category) : row.label} as it is`}
                onChange={() => toggle(row.placeholder)}
              />
            )}
          />
        </div>
      )}

      <div className="gate-group">
        <h3>The exact text</h3>
        <OutboundText text={outbound} linked={withRows} onPlaceholder={showRow} />
        <p className="small muted">
          {decided
            ? "This is the final text, with the values you chose to send put back in. Sending sends exactly this."
            : "This is the text before your decisions. Press Apply to see the exact payload that would leave, with anything you ticked below put back in."}
        </p>
      </div>

      {problem !== null && (
        <div className="notice notice-error" role="alert" data-testid="gate-problem">
          <p className="notice-text">{problem}</p>
        </div>
      )}
      {!verification.mayTransmit && (
        <div className="notice notice-warn" role="status" data-testid="gate-verdict">
          <p className="notice-text">{verification.message}</p>
        </div>
      )}

      <div className="actions gate-actions">
        <button type="button" className="button button-quiet" disabled={busy} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="button" aria-disabled={busy} onClick={approve} data-testid="gate-approve">
          {busy ? (
            <>
              <span className="spinner" aria-hidden="true" />
              Working
            </>
          ) : decided ? (
            "Send this"
          ) : (
            "Apply and check"
          )}
        </button>
      </div>
    </section>
  );
}
