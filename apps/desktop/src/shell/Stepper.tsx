export interface StepperStep {
  id: string;
  label: string;
  detail: string;
}

/** The step indicator of a multi-step flow: done steps carry a tick, the others their position. */
export function Stepper({ steps, current }: { steps: readonly StepperStep[]; current: string }) {
  const at = steps.findIndex((step) => step.id === current);
  return (
    <ol className="stepper" aria-label="Progress">
      {steps.map((step, index) => {
        const state = index < at ? "done" : index === at ? "current" : "todo";
        return (
          <li key={step.id} className={`stepper-step stepper-${state}`} aria-current={state === "current" ? "step" : undefined}>
            <span className="stepper-marker" aria-hidden="true">
              {state === "done" ? "✓" : index + 1}
            </span>
            <span className="stepper-words">
              <span className="stepper-label">{step.label}</span>
              <span className="small muted">{step.detail}</span>
            </span>
          </li>
        );
      })}
    </ol>
  );
}
