// The steps of an answer as they happened: a mark, the label, how long it took when that was a
// second or more, its detail and its items. Items with an address can be copied, never opened.
import type { Activity, ActivityStep } from "./activity/Activity";
import { Icon } from "../../pieces/Icon";

const itemsShown = 8;

/** The activity's time so far (or in all), rounded to whole seconds. */
export function wholeSeconds(activity: Activity, now: number): number {
  return Math.max(0, Math.round(((activity.endedAt ?? now) - activity.startedAt) / 1000));
}

function Mark({ step }: { step: ActivityStep }) {
  if (step.state === "running") return <span className="step-mark step-running" aria-label="running" role="img" />;
  if (step.state === "failed")
    return (
      <span className="step-mark step-failed" aria-label="failed" role="img">
        !
      </span>
    );
  return (
    <span className="step-mark step-done" aria-label="done" role="img">
      <Icon name="check" size={12} />
    </span>
  );
}

function duration(step: ActivityStep): string {
  if (step.endedAt === null) return "";
  const seconds = (step.endedAt - step.startedAt) / 1000;
  return seconds >= 1 ? ` · ${seconds.toFixed(1)}s` : "";
}

/** `itemsOf` says which steps show their items: every one when folded, fewer while live. */
export function StepList({ steps, itemsOf }: { steps: readonly ActivityStep[]; itemsOf: (step: ActivityStep, index: number) => boolean }) {
  return (
    <ol className="steps" data-testid="activity-steps">
      {steps.map((step, index) => (
        <li key={step.id} className="step" data-step={step.id} data-state={step.state}>
          <Mark step={step} />
          <div className="step-body">
            <span className="step-label">
              {step.label}
              {duration(step)}
            </span>
            {step.detail !== null && step.detail !== "" && <span className="small muted step-detail">{step.detail}</span>}
            {itemsOf(step, index) && step.items.length > 0 && (
              <ul className="step-items">
                {step.items.slice(0, itemsShown).map((item, i) => (
                  <li key={i} className="step-item" title={item.href ?? undefined}>
                    {item.text}
                  </li>
                ))}
                {step.items.length > itemsShown && <li className="step-item muted">and {step.items.length - itemsShown} more</li>}
              </ul>
            )}
          </div>
        </li>
      ))}
    </ol>
  );
}
