import type { ReactNode } from "react";

/** A failure in words, announced as an alert; an optional action (such as "Dismiss") sits at its end. */
export function ErrorNotice({ children, action, testId }: { children: ReactNode; action?: ReactNode; testId?: string }) {
  return (
    <div className="notice notice-error" role="alert" data-testid={testId}>
      <p className="notice-text">{children}</p>
      {action}
    </div>
  );
}
