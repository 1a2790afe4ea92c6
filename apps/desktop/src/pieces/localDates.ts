// Dates as the person reads them: in the language and region the web view reports for this
// computer, never a fixed pattern (1/2/2027 is 1 February in India and 2 January in the US).
// The month is always written as a word, so no reader has to guess which number is the day.

type When = Date | string;

/** The web view's locale; a tag Intl does not accept falls back to the runtime's own. */
function formatter(locale: string | undefined, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  try {
    return new Intl.DateTimeFormat(locale, options);
  } catch {
    return new Intl.DateTimeFormat(undefined, options);
  }
}

function dateOf(when: When): Date | null {
  const date = typeof when === "string" ? new Date(when) : when;
  return Number.isNaN(date.getTime()) ? null : date;
}

export const LocalDates = {
  /** The locale the web view reports (`navigator.language`), or undefined without one. */
  locale(): string | undefined {
    return typeof navigator !== "undefined" && navigator.language ? navigator.language : undefined;
  },

  /**
   * "2 Jan 2027" (en-IN, en-GB), "Jan 2, 2027" (en-US), "2. Jan. 2027" (de-DE); null for a time
   * that does not read as one.
   */
  date(when: When, locale: string | undefined = LocalDates.locale()): string | null {
    const date = dateOf(when);
    return date === null ? null : formatter(locale, { day: "numeric", month: "short", year: "numeric" }).format(date);
  },

  /** The day and month only: "2 Jan" (en-IN, en-GB), "Jan 2" (en-US). */
  dayAndMonth(when: When, locale: string | undefined = LocalDates.locale()): string | null {
    const date = dateOf(when);
    return date === null ? null : formatter(locale, { day: "numeric", month: "short" }).format(date);
  },

  /** The date and the time of day: "2 Jan 2027, 14:05" (en-GB), "Jan 2, 2027, 2:05 PM" (en-US). */
  dateTime(when: When, locale: string | undefined = LocalDates.locale()): string | null {
    const date = dateOf(when);
    return date === null
      ? null
      : formatter(locale, { day: "numeric", month: "short", year: "numeric", hour: "numeric", minute: "2-digit" }).format(date);
  },
};
