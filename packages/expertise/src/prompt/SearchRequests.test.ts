import { describe, expect, it } from "vitest";
import { SearchRequests } from "./SearchRequests";

describe("SearchRequests.parse", () => {
  it.each([
    ["two tags and whitespace", "<search>BNSS s.480 bail</search>\n  <search>  CGST Act\n section 73 </search>\n", ["BNSS s.480 bail", "CGST Act section 73"], true],
    ["tags in any case", "<SEARCH>one</Search>", ["one"], true],
    ["four tags", "<search>a1</search><search>b2</search><search>c3</search><search>d4</search>", ["a1", "b2", "c3"], true],
    ["a tag and an answer", "<search>latest GST rates</search>\nThe rate is 18%.", ["latest GST rates"], false],
    ["only blank tags", "<search>  </search>\n<search></search>", [], false],
    ["a blank tag beside a real one", "<search> </search><search>real</search>", ["real"], true],
    ["no tags", "Section 138 covers cheque dishonour.", [], false],
    ["an unclosed tag", "<search>never closed", [], false],
    ["an empty reply", "", [], false],
    ["the nearest closing tag", "<search>a</search> text <search>b</search>", ["a", "b"], false],
  ])("reads %s", (_case, reply, queries, isRequestOnly) => {
    expect(SearchRequests.parse(reply)).toEqual({ queries, isRequestOnly });
  });
});

describe("SearchRequests.strip", () => {
  it("removes every request and tidies the line breaks", () => {
    expect(SearchRequests.strip("<search>q</search>\nThe answer.\n\n\n\n<SEARCH>r\ns</search>\n\n\nMore.  ")).toBe(
      "The answer.\n\nMore.",
    );
  });

  it("leaves the sentence of an answer that also asked to search", () => {
    expect(SearchRequests.strip("<search>latest rates</search>\nThe rate is 18%.")).toBe("The rate is 18%.");
  });

  it("leaves nothing of a reply that only asked to search", () => {
    expect(SearchRequests.strip(" <search>a</search>\n\n<search>b</search> ")).toBe("");
  });
});
