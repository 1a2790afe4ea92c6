/**
 * Money is an integer count of micros of US dollars (1,000,000 micros is one dollar), so a
 * balance is never the sum of floating-point values. JSON brings micros as numbers; bigint is
 * accepted for sums that outgrow them.
 */
export type Micros = number | bigint;

export const microsPerDollar = 1_000_000n;
const microsPerCent = 10_000n;

function asBigInt(micros: Micros): bigint {
  if (typeof micros === "bigint") return micros;
  if (!Number.isSafeInteger(micros)) {
    throw new RangeError(`An amount of money must be a whole number of micros, not ${String(micros)}.`);
  }
  return BigInt(micros);
}

/** Whole cents, rounded towards minus infinity, so a balance never reads as more than is left. */
function floorCents(micros: bigint): bigint {
  const cents = micros / microsPerCent;
  return micros < 0n && micros % microsPerCent !== 0n ? cents - 1n : cents;
}

export const Dollars = {
  /**
   * "$" and two decimals; an amount under one cent but above nothing reads "under $0.01", since a
   * typical question costs a small fraction of a cent and must never look free.
   */
  format(micros: Micros): string {
    const amount = asBigInt(micros);
    if (amount > 0n && amount < microsPerCent) return "under $0.01";
    const cents = floorCents(amount);
    const sign = cents < 0n ? "-" : "";
    const magnitude = cents < 0n ? -cents : cents;
    const whole = magnitude / 100n;
    const fraction = (magnitude % 100n).toString().padStart(2, "0");
    return `${sign}$${whole.toString()}.${fraction}`;
  },
};
