// The folded record of how the last answer was made, opened on request.
import type { Activity } from "./activity/Activity";
import { StepList, wholeSeconds } from "./StepList";

export function madeHowSummary(activity: Activity): string {
  const searches = activity.steps.filter((step) => step.id.startsWith("search")).length;
  const searched = searches === 0 ? "" : ` · searched the web${searches >= 2 ? ` ${searches} times` : ""}`;
  const seconds = wholeSeconds(activity, activity.endedAt ?? activity.startedAt);
  return `How this answer was made · ${activity.steps.length} steps${searched} · ${seconds}s`;
}

export function MadeHow({ activity }: { activity: Activity }) {
  return (
    <details className="made-how" data-testid="made-how">
      <summary>{madeHowSummary(activity)}</summary>
      <StepList steps={activity.steps} itemsOf={() => true} />
    </details>
  );
}
