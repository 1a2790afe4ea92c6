import { describe, expect, it } from "vitest";
import { InvalidOccupationId, knownIdSchema } from "./knownIdSchema";

describe("knownIdSchema", () => {
  it.each([
    ["Lawyer", "An occupation id is lower snake case."],
    ["l", "An occupation id is lower snake case."],
    ["1lawyer", "An occupation id is lower snake case."],
    ["_lawyer", "An occupation id is lower snake case."],
    ["law-yer", "An occupation id is lower snake case."],
    [`a${"b".repeat(48)}`, "An occupation id is lower snake case."],
    [42, "An occupation id is lower snake case."],
    [null, "An occupation id is lower snake case."],
    ["astronaut", "That occupation is not in the list."],
    [`a${"b".repeat(47)}`, "That occupation is not in the list."],
  ])("refuses %j", (input, message) => {
    expect(knownIdSchema.safeParse(input)).toEqual({ success: false, message });
    expect(() => knownIdSchema.parse(input)).toThrow(new InvalidOccupationId(message));
  });

  it("accepts catalogue ids", () => {
    expect(knownIdSchema.safeParse("in_house_counsel")).toEqual({ success: true, data: "in_house_counsel" });
    expect(knownIdSchema.parse("ml_engineer")).toBe("ml_engineer");
  });
});
