import { TimeSaved } from "@tessaline/expertise";
import type { ValueTotals } from "@tessaline/expertise";
import { VaultStore } from "../../clients/vaultStore";

/** The vault setting that keeps the running total, as a JSON object. */
export const valueMeterKey = "ui.valueMeter";

// Answers can finish close together; each addition reads the total the one before it wrote.
let additions: Promise<unknown> = Promise.resolve();

async function readTotals(): Promise<ValueTotals | null> {
  return TimeSaved.parse(await VaultStore.readSetting(valueMeterKey));
}

async function addNow(minutes: number, now: Date): Promise<ValueTotals> {
  const totals = TimeSaved.added(await readTotals(), minutes, now.toISOString());
  const stored = { minutes: totals.minutes, answers: totals.answers, since: totals.since };
  await VaultStore.writeSetting(valueMeterKey, JSON.stringify(stored));
  return totals;
}

/**
 * The time-saved estimate: per answer, and in a running total on this computer. The total is
 * bookkeeping: callers ignore its failures, which never cost an answer.
 */
export const ValueMeter = {
  basis: TimeSaved.basis,
  minutesFor: TimeSaved.minutesFor,
  minutesForAnswer: TimeSaved.minutesForAnswer,
  describe: TimeSaved.describe,
  parse: TimeSaved.parse,

  /** The stored total, or null when there is none yet or it was damaged. */
  read(): Promise<ValueTotals | null> {
    return readTotals();
  },

  /** Adds one answer's minutes; with no total yet, counting starts now. */
  add(minutes: number, now: Date = new Date()): Promise<ValueTotals> {
    if (!Number.isFinite(minutes) || minutes < 0) {
      return Promise.reject(new RangeError("The minutes saved must be a number of minutes."));
    }
    const addition = additions.then(() => addNow(minutes, now));
    additions = addition.catch(() => undefined);
    return addition;
  },
};
