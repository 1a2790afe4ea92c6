import { describe, expect, it } from "vitest";
import { HomeWords } from "./homeWords";

describe("HomeWords", () => {
  it.each([
    [0, "Good morning"],
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
    [23, "Good evening"],
  ])("greets at %i o'clock with %s", (hour, words) => {
    expect(HomeWords.greeting(hour)).toBe(words);
  });

  it.each([
    [1, 1, "document across 1 workspace"],
    [0, 0, "documents across 0 workspaces"],
    [12, 3, "documents across 3 workspaces"],
    [2, 1, "documents across 1 workspace"],
  ])("counts %i documents in %i workspaces", (documents, workspaces, words) => {
    expect(HomeWords.workAcross(documents, workspaces)).toBe(words);
  });

  it("describes the time saved with the approximate sign and the answers since the first day", () => {
    const one = { minutes: 85, answers: 1, since: new Date(2026, 11, 4, 10).toISOString() };
    expect(HomeWords.timeSaved(one)).toBe("≈ 1 h 25 min");
    expect(HomeWords.timeSavedBasis(one, "en-GB")).toBe(
      "estimated across 1 answer since 4 Dec. Estimated at 20 words a minute for writing, plus 3 minutes for each cited source, up to an hour per answer.",
    );
    const many = { minutes: 12, answers: 3, since: new Date(2026, 8, 30, 23).toISOString() };
    expect(HomeWords.timeSaved(many)).toBe("≈ 12 min");
    expect(HomeWords.timeSavedBasis(many, "en-GB")).toMatch(/^estimated across 3 answers since 30 Sept?\. Estimated at/);
  });

  it.each([
    ["fast", "Fast", "Finds set patterns like emails, cards and keys."],
    ["balanced", "Balanced", "Finds set patterns and names, on this computer."],
    ["thorough", "Thorough", "Set to full speed, because this machine has memory to spare."],
  ] as const)("explains the %s speed setting", (mode, label, explanation) => {
    expect(HomeWords.speedMode(mode)).toBe(label);
    expect(HomeWords.speedExplanation(mode)).toBe(explanation);
  });
});
