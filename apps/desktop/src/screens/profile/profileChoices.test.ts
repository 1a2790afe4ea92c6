import { Occupations } from "@tessaline/contracts";
import { describe, expect, it } from "vitest";
import { accountReply } from "../../state/testSession.fixture";
import { PracticeChoices, ProfessionChoices, professionOptions } from "./profileChoices";

const lawyer = Occupations.find("lawyer")!;

describe("ProfessionChoices", () => {
  it.each([
    [{ occupationId: "lawyer", occupation: "ignored words" }, { kind: "listed", occupation: lawyer }],
    [{ occupationId: "retired_entry", occupation: "  Harbour pilot " }, { kind: "typed", text: "Harbour pilot" }],
    [{ occupationId: null, occupation: "   " }, { kind: "none" }],
  ] as const)("reads %j from the account", (fields, choice) => {
    expect(ProfessionChoices.fromAccount(accountReply(fields).account)).toEqual(choice);
  });

  it("sends only the field of its own kind, and both as null when cleared", () => {
    expect(ProfessionChoices.fields({ kind: "listed", occupation: lawyer })).toEqual({ occupationId: "lawyer" });
    expect(ProfessionChoices.fields({ kind: "typed", text: " Harbour pilot " })).toEqual({ occupation: "Harbour pilot" });
    expect(ProfessionChoices.fields({ kind: "none" })).toEqual({ occupationId: null, occupation: null });
  });

  it("labels a listed occupation by its title where the person works", () => {
    expect(ProfessionChoices.label({ kind: "listed", occupation: lawyer }, "IN")).toBe("Advocate");
    expect(ProfessionChoices.label({ kind: "listed", occupation: lawyer }, null)).toBe("Lawyer");
    expect(ProfessionChoices.label({ kind: "none" }, "US")).toBe("");
  });
});

describe("PracticeChoices", () => {
  it.each([
    ["a region of 70 characters is cut to 60", { jurisdiction: "IN", region: "M".repeat(70) }, "M".repeat(60)],
    ["a region of only spaces is null", { jurisdiction: "US", region: "   " }, null],
    ["a region is trimmed", { jurisdiction: "EU", region: "  Ireland " }, "Ireland"],
    ["no jurisdiction sends no region", { jurisdiction: null, region: "Texas" }, null],
  ] as const)("%s", (_, choice, region) => {
    expect(PracticeChoices.fields(choice)).toEqual({ jurisdiction: choice.jurisdiction, jurisdictionRegion: region });
  });

  it("keeps the region only when the same jurisdiction is chosen again", () => {
    const india = { jurisdiction: "IN" as const, region: "Delhi" };
    expect(PracticeChoices.choose(india, "IN")).toEqual(india);
    expect(PracticeChoices.choose(india, "US")).toEqual({ jurisdiction: "US", region: "" });
    expect(PracticeChoices.choose(india, null)).toEqual({ jurisdiction: null, region: "" });
  });
});

describe("professionOptions", () => {
  it("lists the whole catalogue in groups when nothing is typed", () => {
    const rows = professionOptions("  ", null);
    expect(rows).toHaveLength(Occupations.all.length);
    expect(rows.every((row) => row.kind === "listed")).toBe(true);
    const starts = rows.filter((row) => row.kind === "listed" && row.startsGroup);
    expect(starts.length).toBe(new Set(Occupations.all.map((o) => o.group)).size);
    expect(rows[0]).toMatchObject({ startsGroup: true });
  });

  it.each([
    ["an exact label in any case", "LAWYER", null],
    ["an exact title where the person works", "advocate", "IN"],
  ] as const)("offers no typed row for %s", (_, typed, jurisdiction) => {
    const rows = professionOptions(typed, jurisdiction);
    expect(rows.some((row) => row.kind === "typed")).toBe(false);
    expect(rows.some((row) => row.kind === "listed" && row.startsGroup)).toBe(false);
  });

  it("ends with the typed words, cut to 120 characters, when nothing matches them exactly", () => {
    const rows = professionOptions(` ${"z".repeat(130)} `, null);
    expect(rows).toEqual([{ kind: "typed", text: "z".repeat(120) }]);
    expect(professionOptions("law", null).at(-1)).toEqual({ kind: "typed", text: "law" });
  });
});
