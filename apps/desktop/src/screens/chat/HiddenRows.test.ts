import { describe, expect, it, vi } from "vitest";
import type { Redaction } from "../../engine/records";
import { HiddenRows, originalsFromScan, restoreEach } from "./HiddenRows";

const bytes = (text: string) => new TextEncoder().encode(text).length;

/** A finding at the byte positions of `value` in `scanned`, as the engine reports it. */
function finding(scanned: string, value: string, placeholder: string, category: string, confidence = 0.9, nth = 0): Redaction {
  let at = -1;
  for (let i = 0; i <= nth; i += 1) at = scanned.indexOf(value, at + 1);
  const start = bytes(scanned.slice(0, at));
  return { start, end: start + bytes(value), category, placeholder, confidence, detector: "test", disposition: "autoRedact" };
}

// A note in Hindi and German, so byte and character positions part ways early.
const scanned = "श्रीमती अनीता वर्मा का खाता 50100234567890 है। Frau Müller ruft Anita Verma an; Anita Verma zahlt.";
const findings = [
  finding(scanned, "अनीता वर्मा", "[PERSON_001]", "person"),
  finding(scanned, "50100234567890", "[BANK_ACCOUNT_001]", "bankAccount"),
  finding(scanned, "Müller", "[PERSON_002]", "person", 0.7),
  finding(scanned, "Anita Verma", "[PERSON_003]", "person", 0.95),
  finding(scanned, "Anita Verma", "[PERSON_003]", "person", 0.8, 1),
];
const sanitised =
  "श्रीमती [PERSON_001] का खाता [BANK_ACCOUNT_001] है। Frau [PERSON_002] ruft [PERSON_003] an; [PERSON_003] zahlt.";

describe("what each placeholder stands for", () => {
  it("reads the findings' words from the scanned text by their byte positions", () => {
    expect(Object.fromEntries(originalsFromScan(scanned, sanitised, findings))).toEqual({
      "[PERSON_001]": "अनीता वर्मा",
      "[BANK_ACCOUNT_001]": "50100234567890",
      "[PERSON_002]": "Müller",
      "[PERSON_003]": "Anita Verma",
    });
  });

  it.each([
    ["positions that do not rebuild the scan's output", sanitised.replace("zahlt", "zahlte")],
    ["positions past the end", sanitised],
  ])("trusts no position when given %s", (_, output) => {
    const broken = output === sanitised ? [...findings, { ...findings[0]!, start: 900, end: 905 }] : findings;
    expect(originalsFromScan(scanned, output, broken).size).toBe(0);
  });

  it("gives one row per placeholder with its count, leaves out the brief's examples, and names filed values by their label", () => {
    const outbound =
      "# SYSTEM INSTRUCTIONS\nSuch as [PERSON_000].\n\n# DOCUMENTS\n[PERSON_3fa2b1c0d4e5_001] signed for [ORG_3fa2b1c0d4e5_002].\n\n# CURRENT TASK\n" +
      "Is [PERSON_001] the [PERSON_3fa2b1c0d4e5_001]? Ask [REDACTED_001] and [PERSON_001].";
    const own: Redaction = { ...findings[0]!, placeholder: "[REDACTED_001]", category: "customRule" };
    const rows = HiddenRows.of(outbound, [findings[0]!, own], [], new Map([["[PERSON_001]", "अनीता वर्मा"]]));
    expect(rows.map((r) => [r.placeholder, r.label, r.occurrences, r.original])).toEqual([
      ["[PERSON_3fa2b1c0d4e5_001]", "Person", 2, null],
      ["[ORG_3fa2b1c0d4e5_002]", "Company", 1, null],
      ["[PERSON_001]", "Person", 2, "अनीता वर्मा"],
      ["[REDACTED_001]", "A word you chose", 1, null],
    ]);
    const { found, own: mine } = HiddenRows.groups(rows);
    expect(found.map((g) => [g.heading, g.rows.length])).toEqual([
      ["People", 2],
      ["Companies", 1],
    ]);
    expect(mine?.rows.map((r) => r.placeholder)).toEqual(["[REDACTED_001]"]);
    expect(HiddenRows.missing(rows)).toEqual(["[PERSON_3fa2b1c0d4e5_001]", "[ORG_3fa2b1c0d4e5_002]", "[REDACTED_001]"]);
  });

  it("keeps a row for a value sent as it is, with no places left in the text", () => {
    const uncertain = { ...findings[2]!, disposition: "needsReview" as const };
    const rows = HiddenRows.of("Frau Müller ruft an.", [], [uncertain], new Map());
    expect(rows).toMatchObject([{ placeholder: "[PERSON_002]", occurrences: 0, uncertain: true, confidence: 0.7 }]);
  });
});

describe("the local restore of missing words", () => {
  it("restores many placeholders in one call and leaves the unknown ones out", async () => {
    const map: Record<string, string> = { "[PERSON_3fa2b1c0d4e5_001]": "Meera Iyer", "[ORG_3fa2b1c0d4e5_002]": "Kaveri Textiles" };
    const restore = vi.fn(async (text: string) => text.replace(/\[[A-Z0-9_a-f]+\]/g, (p) => map[p] ?? p));
    const words = await restoreEach(["[PERSON_3fa2b1c0d4e5_001]", "[ORG_3fa2b1c0d4e5_002]", "[X_001]"], restore);
    expect(Object.fromEntries(words)).toEqual(map);
    expect(restore).toHaveBeenCalledTimes(1);
  });

  it("goes one by one when a value holds the separator", async () => {
    const restore = vi.fn(async (text: string) => text.replace("[A_001]", "one\n\u241E\ntwo").replace("[B_001]", "three"));
    const words = await restoreEach(["[A_001]", "[B_001]"], restore);
    expect(Object.fromEntries(words)).toEqual({ "[A_001]": "one\n\u241E\ntwo", "[B_001]": "three" });
    expect(restore).toHaveBeenCalledTimes(3);
  });
});
