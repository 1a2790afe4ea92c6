import type { ReactNode } from "react";

/** A success in words, announced politely. */
export function SuccessNotice({ children, testId }: { children: ReactNode; testId?: string }) {
  return (
    <div className="notice notice-ok" role="status" data-testid={testId}>
      <p className="notice-text">{children}</p>
    </div>
  );
}
