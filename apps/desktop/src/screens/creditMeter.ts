import { Dollars } from "@tessaline/contracts";

/** What the service said about the free credit, in micros. */
export interface CreditReading {
  readonly remaining: number;
  readonly allowance: number;
}

export interface CreditMeterView {
  /** "$4.20 of $5.00" */
  readonly amounts: string;
  /** The track's fill, held between 0 and 100. */
  readonly percent: number;
  /** At most a tenth of the allowance is left: shown in the stop colour. */
  readonly low: boolean;
}

export const CreditMeter = {
  describe({ remaining, allowance }: CreditReading): CreditMeterView {
    // An allowance of 0 must give an empty track, never a division by zero.
    const percent = Math.min(100, Math.max(0, (remaining / Math.max(allowance, 1)) * 100));
    return {
      amounts: `${Dollars.format(remaining)} of ${Dollars.format(allowance)}`,
      percent,
      low: remaining * 10 <= allowance,
    };
  },
};
