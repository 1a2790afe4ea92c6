import { describe, expect, it } from "vitest";
import { Dollars } from "./money";

describe("Dollars.format", () => {
  it.each([
    [9_999, "under $0.01"],
    [1, "under $0.01"],
    [10_000, "$0.01"],
    [12_345, "$0.01"],
    [1_999_999, "$1.99"],
    [1_234_567, "$1.23"],
    [5_000_000, "$5.00"],
    [0, "$0.00"],
    [Number.MAX_SAFE_INTEGER, "$9007199254.74"],
    [123_456_789_012_345_678_901n, "$123456789012345.67"],
    [-5_000, "-$0.01"],
    [-1_230_000, "-$1.23"],
  ])("%s micros read %s", (micros, shown) => {
    expect(Dollars.format(micros)).toBe(shown);
  });

  it.each([0.5, Number.NaN, Number.POSITIVE_INFINITY, 2 ** 60])("refuses %s as an amount", (micros) => {
    expect(() => Dollars.format(micros)).toThrow(RangeError);
  });
});
