import { useCallback, useEffect, useState } from "react";
import type { UsageReport } from "../clients/apiTypes";
import type { Session } from "../state/session";
import type { CreditReading } from "./creditMeter";

export const creditProblemText = "Tessaline could not check your credit balance just now.";

/**
 * The free credit as the service last told it. A failed read hides the meter rather than show a
 * stale number; reads may overlap, and the last to finish sets the meter.
 */
export function useCreditReading(session: Session): {
  credit: CreditReading | null;
  problem: string | null;
  refresh: () => Promise<void>;
} {
  const [credit, setCredit] = useState<CreditReading | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  const apply = useCallback((report: UsageReport) => {
    const remaining = report?.usage?.creditRemainingMicros;
    const allowance = report?.limits?.freeCreditMicros;
    // A reply without whole amounts is as good as no reply: the meter must never show NaN.
    if (!Number.isSafeInteger(remaining) || !Number.isSafeInteger(allowance)) {
      setCredit(null);
      setProblem(creditProblemText);
      return;
    }
    setCredit({ remaining, allowance });
    setProblem(null);
  }, []);
  const fail = useCallback(() => {
    setCredit(null);
    setProblem(creditProblemText);
  }, []);
  const read = useCallback(() => session.withIdentityToken((token) => session.api.usage(token)), [session]);
  const refresh = useCallback(() => read().then(apply, fail), [read, apply, fail]);

  useEffect(() => {
    void read().then(apply, fail);
  }, [read, apply, fail]);

  return { credit, problem, refresh };
}
