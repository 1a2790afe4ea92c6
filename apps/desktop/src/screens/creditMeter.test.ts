import { describe, expect, it } from "vitest";
import { CreditMeter } from "./creditMeter";

describe("CreditMeter.describe", () => {
  it.each([
    // remaining, allowance, amounts, percent, low
    [0, 0, "$0.00 of $0.00", 0, true],
    [4_200_000, 5_000_000, "$4.20 of $5.00", 84, false],
    [500_000, 5_000_000, "$0.50 of $5.00", 10, true],
    [500_001, 5_000_000, "$0.50 of $5.00", 10.00002, false],
    [7_000_000, 5_000_000, "$7.00 of $5.00", 100, false],
    [-20_000, 5_000_000, "-$0.02 of $5.00", 0, true],
    [3_000, 0, "under $0.01 of $0.00", 100, false],
  ])("%i of %i reads %s, filled %f%%, low %s", (remaining, allowance, amounts, percent, low) => {
    const view = CreditMeter.describe({ remaining, allowance });
    expect(view.amounts).toBe(amounts);
    expect(view.percent).toBeCloseTo(percent, 5);
    expect(view.low).toBe(low);
  });
});
