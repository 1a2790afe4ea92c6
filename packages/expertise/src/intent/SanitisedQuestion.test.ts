import { describe, expect, it } from "vitest";
import { SanitisedQuestion } from "./SanitisedQuestion";

describe("SanitisedQuestion", () => {
  it("takes the text after the last task heading, or the whole text", () => {
    expect(SanitisedQuestion.extract("# CONTEXT\nfiles\n# CURRENT TASK\n old \n# CURRENT TASK\n  new question \n")).toBe(
      "new question",
    );
    expect(SanitisedQuestion.extract("  just a question  ")).toBe("just a question");
  });

  it("removes fill-in fields before labels, so no brackets are left behind", () => {
    expect(SanitisedQuestion.withoutLabels("Bail for [[ACCUSED]] and [ORG_002],\n\tplease")).toBe(
      "Bail for and , please",
    );
    expect(SanitisedQuestion.containsLabel("see [EMAIL_002]")).toBe(true);
    expect(SanitisedQuestion.containsLabel("see [e], [Field] or [1A]")).toBe(false);
  });

  it.each([
    ["Section 73 of the CGST Act", ["section", "73", "cgst", "act"]],
    ["Section 138a and s 7 of the Act, section again", ["section", "138a", "7", "act", "again"]],
    ["[PERSON_001] [[NAME]] of it", []],
    ["Please draft a petition under the Négociable Ordonnance", ["petition", "négociable", "ordonnance"]],
  ])("key terms of %j", (text, terms) => {
    expect(SanitisedQuestion.keyTerms(text)).toEqual(terms);
  });

  it("keeps single-digit section numbers and stops at the limit", () => {
    expect(SanitisedQuestion.keyTerms("rule 7 clause 9b")).toEqual(["rule", "7", "clause", "9b"]);
    expect(SanitisedQuestion.keyTerms("alpha beta gamma delta", 2)).toEqual(["alpha", "beta"]);
  });

  it("never keeps any of the 73 stop words", () => {
    const stopWords =
      "the and for are but not you all any can had her was one our out has him his how its may who did yes she use that this with have from they will would there their what about which when make like into than them then these some could should please tell give need want does also more very just your mine here draft write prepare help explain kindly regarding under between".split(
        " ",
      );
    expect(stopWords).toHaveLength(73);
    expect(SanitisedQuestion.keyTerms(stopWords.join(" "), 100)).toEqual([]);
  });
});
