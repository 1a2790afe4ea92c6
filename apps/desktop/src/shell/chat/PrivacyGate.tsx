// The last screen before a question leaves: the exact text, what was hidden for certain, and the
// values the engine was unsure of, which stay hidden unless the person ticks them. The gate
// never sends: the first approval applies the ticks and shows the final payload, the second
// sends exactly that.
import { useState, type ReactNode } from "react";
import { categoryLabel } from "../../engine/categories";
import type { Redaction, VerificationVerdict } from "../../engine/records";
import { Icon } from "../Icon";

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
}

const percent = (confidence: number) => `${Math.round(confidence * 100)}%`;

/** One hidden value: its mark or tick box, the placeholder, what kind of value, how sure. */
function RedactionRow({ redaction, children }: { redaction: Redaction; children: ReactNode }) {
  return (
    <li className="gate-row">
      {children}
      <code>{redaction.placeholder}</code>
      <span>{categoryLabel(redaction.category)}</span>
      <span className="muted">{percent(redaction.confidence)}</span>
    </li>
  );
}

export function PrivacyGate(props: PrivacyGateProps) {
  const { outbound, verification, automatic, needsReview, busy, decided, problem, onApprove, onCancel } = props;
  // Nothing uncertain leaves unless the person says so.
  const [kept, setKept] = useState<ReadonlySet<string>>(() => new Set());

  function toggle(placeholder: string) {
    setKept((current) => {
      const next = new Set(current);
      if (next.has(placeholder)) next.delete(placeholder);
      else next.add(placeholder);
      return next;
    });
  }

  function approve() {
    onApprove(decided ? [] : needsReview.map((r) => r.placeholder).filter((p, i, all) => kept.has(p) && all.indexOf(p) === i));
  }

  return (
    <section className="card privacy-gate" aria-labelledby="gate-title" data-testid="privacy-gate">
      <header className="gate-header">
        <div>
          <h2 id="gate-title">Check what is about to be sent</h2>
          <p className="muted">This is the exact text that leaves your computer. Nothing else goes with it.</p>
        </div>
        <span className={verification.mayTransmit ? "pill pill-ok" : "pill pill-warn"} data-testid="gate-readiness">
          {verification.mayTransmit ? "Ready to send" : "Needs a look"}
        </span>
      </header>

      {automatic.length > 0 && (
        <div className="gate-group">
          <h3>Hidden for you · {automatic.length}</h3>
          <ul className="gate-rows" data-testid="gate-automatic">
            {automatic.map((r, i) => (
              <RedactionRow key={`${r.placeholder}-${i}`} redaction={r}>
                <span className="gate-lock" aria-label="hidden" role="img">
                  <Icon name="check" size={14} />
                </span>
              </RedactionRow>
            ))}
          </ul>
        </div>
      )}

      {needsReview.length > 0 && (
        <div className="gate-group">
          <h3>Not sure about these · {needsReview.length}</h3>
          <p className="small muted">These stay hidden unless you tick them. Tick one only if it is safe for it to leave.</p>
          <ul className="gate-rows" data-testid="gate-review">
            {needsReview.map((r, i) => (
              <RedactionRow key={`${r.placeholder}-${i}`} redaction={r}>
                <input
                  type="checkbox"
                  checked={kept.has(r.placeholder)}
                  disabled={decided}
                  aria-label={`Send ${categoryLabel(r.category)} as it is`}
                  onChange={() => toggle(r.placeholder)}
                />
              </RedactionRow>
            ))}
          </ul>
        </div>
      )}

      <div className="gate-group">
        <h3>The exact text</h3>
        <pre className="gate-outbound" data-testid="gate-outbound" tabIndex={0} role="region" aria-label="The exact text">
          {outbound}
        </pre>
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
        <button type="button" className="button" disabled={busy} onClick={approve} data-testid="gate-approve">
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
