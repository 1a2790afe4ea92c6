import { describe, expect, it } from "vitest";
import { PrivacyTally } from "./PrivacyTally";

describe("PrivacyTally", () => {
  it("counts distinct placeholders by kind, most first, then by name", () => {
    const tally = PrivacyTally.of(
      "[PERSON_001] met [PERSON_002] and [PERSON_001] at [ORG_001]; born [DATE_OF_BIRTH_001], " +
        "on [DATE_001] in [LOCATION_001] and [GPE_002]; [ZZZ_001], [[EMAIL_001]], [NATIONAL_ID_NUMBER_003]",
    );
    expect(tally).toEqual({
      total: 10,
      kinds: [
        { label: "people", count: 2 },
        { label: "places", count: 2 },
        { label: "company", count: 1 },
        { label: "date", count: 1 },
        { label: "date of birth", count: 1 },
        { label: "email address", count: 1 },
        { label: "ID number", count: 1 },
        { label: "other value", count: 1 },
      ],
    });
    expect(PrivacyTally.sentence(tally)).toBe(
      "10 values were replaced before sending (2 people, 2 places, 1 company, 1 date, 1 date of birth, " +
        "1 email address, 1 ID number, 1 other value); the originals stayed on this computer.",
    );
  });

  it("ignores what is not of the grammar", () => {
    expect(
      PrivacyTally.of("[ORG_01] [org_001] [Note] [ORG_0011] [1A_001] [ORG_d9c2c744ee0_001] [ORG_D9c2c744ee04_001]")
        .total,
    ).toBe(0);
  });

  it("counts a document's filed placeholders by their kind, each document's apart", () => {
    const tally = PrivacyTally.of(
      "Ask [EMAIL_d9c2c744ee04_001] and [EMAIL_0a1b2c3d4e5f_001] about [ACCOUNT_NUMBER_d9c2c744ee04_002], " +
        "again [EMAIL_d9c2c744ee04_001].",
    );
    expect(tally).toEqual({
      total: 3,
      kinds: [
        { label: "email addresses", count: 2 },
        { label: "other value", count: 1 },
      ],
    });
  });

  it("reads one value in the singular", () => {
    expect(PrivacyTally.sentence(PrivacyTally.of("Call [PHONE_001] or [PHONE_001]."))).toBe(
      "1 value was replaced before sending (1 phone number); the originals stayed on this computer.",
    );
  });

  it("leaves the instructions' example placeholders out of the count", () => {
    const text = [
      "# SYSTEM INSTRUCTIONS",
      "Keep placeholders such as [PERSON_001] and [ORG_001] exactly as written.",
      "# CURRENT TASK",
      "Write to [CLIENT_001].",
    ].join("\n");
    expect(PrivacyTally.withoutInstructions(text)).toBe("# CURRENT TASK\nWrite to [CLIENT_001].");
    expect(PrivacyTally.of(text).kinds).toEqual([{ label: "client name", count: 1 }]);
    const onlyExamples = "# SYSTEM INSTRUCTIONS\nUse [PERSON_001].\n# CONTEXT\nNothing here.";
    expect(PrivacyTally.sentence(PrivacyTally.of(onlyExamples))).toBe("Nothing in this question needed hiding.");
  });

  it("keeps an instructions block that no later heading closes, and only removes the first", () => {
    const open = "Ask\n# SYSTEM INSTRUCTIONS\n[PERSON_001]";
    expect(PrivacyTally.withoutInstructions(open)).toBe(open);
    const twice = "# SYSTEM INSTRUCTIONS\n[A_001]\n# X\n# SYSTEM INSTRUCTIONS\n[B_001]\n# Y";
    expect(PrivacyTally.withoutInstructions(twice)).toBe("# X\n# SYSTEM INSTRUCTIONS\n[B_001]\n# Y");
    expect(PrivacyTally.withoutInstructions("#  SYSTEM INSTRUCTIONS\n[A_001]\n# X")).toContain("[A_001]");
  });
});
