// The home screen's words for what it counted and read, kept apart from the screen so each
// wording rule is checked on its own.
import { Dollars } from "@tessaline/contracts";
import type { ValueTotals } from "@tessaline/expertise";
import type { Hardware } from "../engine/records";
import { ValueMeter } from "./chat/ValueMeter";
import { LocalDates } from "../pieces/localDates";

function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}

export const HomeWords = {
  /** By the local hour: morning before 12, afternoon before 18, evening after. */
  greeting(hour: number): string {
    if (hour < 12) return "Good morning";
    if (hour < 18) return "Good afternoon";
    return "Good evening";
  },

  /** The line under the document count: "documents across 2 workspaces". */
  workAcross(documents: number, workspaces: number): string {
    return (
      `${plural(documents, "document", "documents")} across ${workspaces}` +
      plural(workspaces, " workspace", " workspaces")
    );
  },

  /** What leads the credit card's line under the amount left: "left of $5.00, ". */
  creditLeftOf(allowanceMicros: number): string {
    return `left of ${Dollars.format(allowanceMicros)}, `;
  },

  /** "≈ 12 min" in place of "about 12 min". */
  timeSaved(totals: ValueTotals): string {
    return ValueMeter.describe(totals.minutes).replace(/^about /, "≈ ");
  },

  /** "estimated across 3 answers since 4 Dec. " (the day as the locale writes it) and the basis of the estimate. */
  timeSavedBasis(totals: ValueTotals, locale: string | undefined = LocalDates.locale()): string {
    const first = LocalDates.dayAndMonth(totals.since, locale);
    const day = first === null ? "" : ` since ${first}`;
    return (
      `estimated across ${totals.answers} ${plural(totals.answers, "answer", "answers")}${day}. ` + ValueMeter.basis
    );
  },

  speedMode(mode: Hardware["recommendedMode"]): string {
    return mode.charAt(0).toUpperCase() + mode.slice(1);
  },

  speedExplanation(mode: Hardware["recommendedMode"]): string {
    switch (mode) {
      case "fast":
        return "Finds set patterns like emails, cards and keys.";
      case "balanced":
        return "Finds set patterns and names, on this computer.";
      case "thorough":
        return "Set to full speed, because this machine has memory to spare.";
    }
  },
};
