// Above the input box: whose expertise answers are written with, seen before anything is asked,
// and the ready-made tasks offered to that profile. Choosing one arms it for the next question.
import { useRef, useState, type KeyboardEvent } from "react";
import { Occupations } from "@tessaline/contracts";
import { Workflows, expertiseProfileOf, profileLine, type ProfileFacts, type Workflow } from "@tessaline/expertise";

/** How many chips show while the list is collapsed. */
export const collapsedChips = 6;

/** The tasks offered to an account, in offering order. */
export function offeredWorkflows(account: ProfileFacts): Workflow[] {
  const profile = expertiseProfileOf(account);
  return Workflows.for(Occupations.familyOf(profile.occupation), profile.jurisdiction);
}

export interface WorkflowBarProps {
  readonly account: ProfileFacts;
  readonly armed: Workflow | null;
  /** The pipeline is busy. */
  readonly disabled: boolean;
  /** With a workflow to arm it, with null to disarm. */
  readonly arm: (workflow: Workflow | null) => void;
}

export function WorkflowBar({ account, armed, disabled, arm }: WorkflowBarProps) {
  // Starts collapsed each time the screen opens.
  const [expanded, setExpanded] = useState(false);
  const offered = offeredWorkflows(account);
  const shown = expanded ? offered : offered.slice(0, collapsedChips);
  const more = offered.length - collapsedChips;
  // The chips are one stop of the Tab key, moved through with the arrow keys, so the question
  // box is one press away rather than a dozen.
  const [current, setCurrent] = useState(0);
  const group = useRef<HTMLDivElement>(null);
  const stops = shown.length + (more > 0 ? 1 : 0);
  const at = Math.min(current, Math.max(stops - 1, 0));

  function move(event: KeyboardEvent<HTMLDivElement>) {
    const next =
      event.key === "ArrowRight" || event.key === "ArrowDown"
        ? (at + 1) % stops
        : event.key === "ArrowLeft" || event.key === "ArrowUp"
          ? (at - 1 + stops) % stops
          : event.key === "Home"
            ? 0
            : event.key === "End"
              ? stops - 1
              : null;
    if (next === null || stops === 0) return;
    event.preventDefault();
    setCurrent(next);
    group.current?.querySelectorAll<HTMLButtonElement>("button")[next]?.focus();
  }

  return (
    <div className="workflow-bar" data-testid="workflow-bar">
      <p className="workflow-profile small">
        Answers for:{" "}
        <strong title="Change this in Settings" data-testid="workflow-profile">
          {profileLine(account)}
        </strong>
      </p>
      {armed !== null ? (
        <div className="workflow-chips" data-testid="workflow-armed">
          <span className="workflow-chip workflow-chip-armed" title={armed.description}>
            {armed.label}
            <button
              type="button"
              className="workflow-chip-remove"
              aria-label={`Stop using ${armed.label}`}
              title={`Stop using ${armed.label}`}
              disabled={disabled}
              onClick={() => arm(null)}
            >
              ×
            </button>
          </span>
        </div>
      ) : (
        offered.length > 0 && (
          <div className="workflow-chips" role="toolbar" aria-label="Ready-made tasks" ref={group} onKeyDown={move}>
            {shown.map((workflow, i) => (
              <button
                key={workflow.id}
                type="button"
                className="workflow-chip"
                title={workflow.description}
                disabled={disabled}
                tabIndex={i === at ? 0 : -1}
                onFocus={() => setCurrent(i)}
                onClick={() => arm(workflow)}
              >
                {workflow.label}
              </button>
            ))}
            {more > 0 && (
              <button
                type="button"
                className="workflow-chip workflow-chip-toggle"
                aria-expanded={expanded}
                tabIndex={at === shown.length ? 0 : -1}
                onFocus={() => setCurrent(shown.length)}
                onClick={() => setExpanded((open) => !open)}
              >
                {expanded ? "Fewer" : `${more} more`}
              </button>
            )}
          </div>
        )
      )}
    </div>
  );
}
