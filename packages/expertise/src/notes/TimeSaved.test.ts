import { describe, expect, it } from "vitest";
import { TimeSaved } from "./TimeSaved";

const cited = (n: number, uncited = 0) => [
  ...Array.from({ length: n }, () => ({ cited: true })),
  ...Array.from({ length: uncited }, () => ({ cited: false })),
];

describe("TimeSaved.minutesFor", () => {
  it.each([
    ["1,300 words and 7 cited sources, clamped to an hour", "word ".repeat(1_300), cited(7), 60],
    ["an empty answer", "", [], 1],
    ["whitespace only", " \n\t ", cited(0, 4), 1],
    ["200 words and 2 of 5 sources cited", "a\nb ".repeat(100), cited(2, 3), 16],
    ["30 words, half-way rounds up", "w ".repeat(30), [], 2],
  ])("%s", (_, answer, sources, minutes) => {
    expect(TimeSaved.minutesFor(answer, sources)).toBe(minutes);
  });
});

describe("TimeSaved.describe", () => {
  it.each([
    [12, "about 12 min"],
    [0, "about 0 min"],
    [59, "about 59 min"],
    [60, "about 1 h"],
    [61, "about 1 h 1 min"],
    [85, "about 1 h 25 min"],
    [7_200, "about 120 h"],
  ])("%i minutes read %s", (minutes, words) => {
    expect(TimeSaved.describe(minutes)).toBe(words);
  });
});

describe("TimeSaved.parse and added", () => {
  it("reads a stored total", () => {
    expect(TimeSaved.parse('{"minutes":30,"answers":2,"since":"2026-12-01T09:00:00+00:00"}')).toEqual({
      minutes: 30,
      answers: 2,
      since: "2026-12-01T09:00:00+00:00",
    });
  });

  it.each([null, "not json", "[]", "null", "42", '{"minutes":"30","answers":2,"since":"x"}', '{"minutes":30,"since":"x"}', '{"minutes":30,"answers":2,"since":5}'])(
    "treats %j as no total",
    (stored) => {
      expect(TimeSaved.parse(stored)).toBeNull();
    },
  );

  it("starts a total at the first answer and keeps its start afterwards", () => {
    const first = TimeSaved.added(null, 12, "2026-12-14T10:00:00.000Z");
    expect(first).toEqual({ minutes: 12, answers: 1, since: "2026-12-14T10:00:00.000Z" });
    expect(TimeSaved.added(first, 5, "2026-12-15T10:00:00.000Z")).toEqual({
      minutes: 17,
      answers: 2,
      since: "2026-12-14T10:00:00.000Z",
    });
  });
});
