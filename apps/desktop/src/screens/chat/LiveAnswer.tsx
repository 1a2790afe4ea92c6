// The answer while it is prepared, where it will land: the time so far, Stop, the live steps and
// the draft as the model writes it, placeholders read as words until the values come back.
import { useEffect, useState } from "react";
import { Markdown } from "../document/Markdown";
import { Activities } from "./activity/Activities";
import type { Activity, ActivityStep } from "./activity/Activity";
import { Icon } from "../../pieces/Icon";
import { StepList, wholeSeconds } from "./StepList";

const isSearch = (step: ActivityStep) => step.id.startsWith("search");

export function ThreeDots() {
  return (
    <span className="three-dots" aria-hidden="true">
      <span />
      <span />
      <span />
    </span>
  );
}

export function LiveAnswer({ activity, onStop }: { activity: Activity; onStop: () => void }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (activity.endedAt !== null) return;
    const timer = window.setInterval(() => setNow(Date.now()), 500);
    return () => window.clearInterval(timer);
  }, [activity.endedAt]);

  const draft = Activities.readableDraft(activity.draft);
  const last = activity.steps[activity.steps.length - 1];
  const waiting = last !== undefined && last.state === "running" ? last.label : "Working";
  return (
    <article className="turn turn-assistant live-answer" aria-busy="true" data-testid="live-answer">
      <div className="turn-role">
        <span>Tessaline</span>
        <span className="small muted" data-testid="live-seconds">
          {wholeSeconds(activity, now)}s
        </span>
        <button type="button" className="button button-quiet button-small" onClick={onStop}>
          <Icon name="stop" size={13} />
          Stop
        </button>
      </div>
      <StepList
        steps={activity.steps}
        itemsOf={(step, index) => step.state === "running" || index === activity.steps.length - 1 || isSearch(step)}
      />
      {draft.trim() !== "" ? (
        <div className="live-draft">
          <Markdown source={draft} />
          <span className="caret" aria-hidden="true" />
        </div>
      ) : (
        <p className="waiting muted" role="status">
          <ThreeDots />
          {waiting}
        </p>
      )}
    </article>
  );
}
