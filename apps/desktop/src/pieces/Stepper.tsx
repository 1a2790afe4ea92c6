// The step indicator of multi-step flows: done steps carry a tick, the others their position.
export interface Step {
  readonly id: string;
  readonly label: string;
  readonly detail: string;
}

export function Stepper({ steps, current }: { steps: readonly Step[]; current: string }) {
  const at = steps.findIndex((s) => s.id === current);
  return (
    <ol className="stepper" aria-label="Progress">
      {steps.map((step, index) => {
        const state = index < at ? "done" : index === at ? "current" : "todo";
        return (
          <li
            key={step.id}
            className={`stepper-step stepper-${state}`}
            aria-current={state === "current" ? "step" : undefined}
          >
            <span className="stepper-marker" aria-hidden="true">
              {state === "done" ? "✓" : index + 1}
            </span>
            <span className="stepper-words">
              <span className="stepper-label">{step.label}</span>
              <span className="stepper-detail">{step.detail}</span>
            </span>
          </li>
        );
      })}
    </ol>
  );
}
