/** The running total of the time-saved estimate, as kept in the vault setting "ui.valueMeter". */
export interface ValueTotals {
  readonly minutes: number;
  readonly answers: number;
  /** RFC 3339 time of the first counted answer. */
  readonly since: string;
}

const wordsPerMinute = 20;
const minutesPerCitedSource = 3;
const citedSourcesCounted = 5;
const fewestMinutes = 1;
const mostMinutes = 60;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The pure half of the time-saved estimate: how many minutes an answer saved, how that reads,
 * and the stored total. One long reply cannot inflate the total.
 */
export const TimeSaved = {
  basis:
    "Estimated at 20 words a minute for writing, plus 3 minutes for each cited source, up to an hour per answer.",

  /** From the restored answer before its notes, and the sources it was given. */
  minutesFor(answer: string, sources: readonly { readonly cited: boolean }[]): number {
    const words = answer.split(/\s+/).filter((piece) => piece !== "").length;
    const cited = sources.filter((source) => source.cited).length;
    const minutes = Math.round(words / wordsPerMinute) + Math.min(citedSourcesCounted, cited) * minutesPerCitedSource;
    return Math.min(mostMinutes, Math.max(fewestMinutes, minutes));
  },

  /**
   * What one answer saved, or null for an answer no language model wrote: quoting material back
   * saves nobody the writing, so it neither gets a time-saved note nor adds to the total.
   */
  minutesForAnswer(
    answer: string,
    expertise: { readonly sources: readonly { readonly cited: boolean }[]; readonly writtenByModel?: boolean },
  ): number | null {
    return expertise.writtenByModel === false ? null : TimeSaved.minutesFor(answer, expertise.sources);
  },

  /** "about 12 min", "about 1 h", "about 1 h 25 min". */
  describe(minutes: number): string {
    const whole = Number.isFinite(minutes) ? Math.max(0, Math.round(minutes)) : 0;
    if (whole < 60) return `about ${whole} min`;
    const hours = Math.floor(whole / 60);
    const rest = whole % 60;
    return rest === 0 ? `about ${hours} h` : `about ${hours} h ${rest} min`;
  },

  /**
   * A damaged total gives null and starts again: it is an estimate, not a record, and must
   * never stop answers.
   */
  parse(stored: string | null): ValueTotals | null {
    if (stored === null) return null;
    let value: unknown;
    try {
      value = JSON.parse(stored);
    } catch {
      return null;
    }
    if (!isRecord(value)) return null;
    const { minutes, answers, since } = value;
    if (typeof minutes !== "number" || typeof answers !== "number" || typeof since !== "string") return null;
    return { minutes, answers, since };
  },

  /** The total after one more answer; with none yet, counting starts now. */
  added(totals: ValueTotals | null, minutes: number, now: string): ValueTotals {
    const current = totals ?? { minutes: 0, answers: 0, since: now };
    return { minutes: current.minutes + minutes, answers: current.answers + 1, since: current.since };
  },
};
