import { describe, expect, it } from "vitest";
import { MarkdownDocument, type Block, type ListBlock, type ListItem } from "./MarkdownDocument";

const { parse, runs, plain, title } = MarkdownDocument;

const item = (text: string, children: ListBlock[] = []): ListItem => ({ text, children });
const task = (text: string, checked: boolean): ListItem => ({ text, checked, children: [] });
const list = (ordered: boolean, start: number, ...items: (string | ListItem)[]): ListBlock => ({
  kind: "list",
  ordered,
  start,
  items: items.map((each) => (typeof each === "string" ? item(each) : each)),
});

describe("MarkdownDocument.parse", () => {
  it.each<[string, string, Block[]]>([
    ["five # make a paragraph", "##### Five", [{ kind: "paragraph", lines: ["##### Five"] }]],
    ["closing # are dropped", "## Title ##", [{ kind: "heading", level: 2, text: "Title" }]],
    ["a heading ending in # loses it", "# C#", [{ kind: "heading", level: 1, text: "C" }]],
    ["no space after # is text", "#hashtag", [{ kind: "paragraph", lines: ["#hashtag"] }]],
    ["spaced dashes are a rule", "- - -", [{ kind: "rule" }]],
    ["three stars are a rule", "***", [{ kind: "rule" }]],
    ["underscores with spaces are a rule", " _ _  _ ", [{ kind: "rule" }]],
    ["mixed markers are not a rule", "-*-", [{ kind: "paragraph", lines: ["-*-"] }]],
    [
      "numbers 1 and 3 are one list from 1",
      "1. one\n3. three",
      [list(true, 1, "one", "three")],
    ],
    [
      "a list resumed after a paragraph starts where it says",
      "1. one\n2. two\n\nBetween.\n\n3) three",
      [
        list(true, 1, "one", "two"),
        { kind: "paragraph", lines: ["Between."] },
        list(true, 3, "three"),
      ],
    ],
    [
      "bullets of every kind, nested bullets and continuations",
      "- a\n* b\n  • nested\n    carried on  \n- c",
      [list(false, 1, "a", item("b", [list(false, 1, "nested carried on")]), "c")],
    ],
    [
      "lists nest under ordered items, at any depth, and come back out",
      "1. Serve notice\n   - by post\n     1) recorded\n     2) signed for\n   - by hand\n2. Wait\n\tcarried on\n3. File",
      [
        list(
          true,
          1,
          item("Serve notice", [list(false, 1, item("by post", [list(true, 1, "recorded", "signed for")]), "by hand")]),
          "Wait carried on",
          "File",
        ),
      ],
    ],
    [
      "a tab indents like four spaces",
      "- a\n\t- b",
      [list(false, 1, item("a", [list(false, 1, "b")]))],
    ],
    [
      "a list of the other kind at the same depth is a list of its own",
      "- a\n1. one\n  - x\n  1. y",
      [list(false, 1, "a"), list(true, 1, item("one", [list(false, 1, "x"), list(true, 1, "y")]))],
    ],
    [
      "task lists keep their boxes, nested or not",
      "- [x] Sign the lease\n- [ ] Pay the deposit\n  - [X] Ask the bank\n- [ ]\n- [y] not a box\n- [link](https://a.b)",
      [
        list(
          false,
          1,
          task("Sign the lease", true),
          { ...task("Pay the deposit", false), children: [list(false, 1, task("Ask the bank", true))] },
          "[ ]",
          "[y] not a box",
          "[link](https://a.b)",
        ),
      ],
    ],
    [
      "a rule ends a list",
      "- a\n* * *",
      [list(false, 1, "a"), { kind: "rule" }],
    ],
    [
      "an unindented line ends a list and starts a paragraph",
      "- a\nafter",
      [
        list(false, 1, "a"),
        { kind: "paragraph", lines: ["after"] },
      ],
    ],
    [
      "a paragraph keeps its lines and stops at a block",
      "Mr A. Client  \n12 High Street\nLondon\n> quoted\n>\n>no space",
      [
        { kind: "paragraph", lines: ["Mr A. Client", "12 High Street", "London"] },
        { kind: "quote", lines: ["quoted", "", "no space"] },
      ],
    ],
    [
      "short rows are widened and long rows cut",
      "| A | B | C |\n|:--| :--: |--:|\n| 1 | 2 |\n|1|2|3|4|\nafter",
      [
        { kind: "table", header: ["A", "B", "C"], rows: [["1", "2", ""], ["1", "2", "3"]] },
        { kind: "paragraph", lines: ["after"] },
      ],
    ],
    [
      "a row without a separator is text",
      "| a | b |\n| c | d |",
      [{ kind: "paragraph", lines: ["| a | b |", "| c | d |"] }],
    ],
    [
      "a table interrupts a paragraph",
      "Intro\n| a |\n| -- |\n| 1 |",
      [
        { kind: "paragraph", lines: ["Intro"] },
        { kind: "table", header: ["a"], rows: [["1"]] },
      ],
    ],
    [
      "a fence keeps its lines and ignores its language",
      "```ts\n  const a = 1;\n\n# not a heading\n```\nafter",
      [
        { kind: "code", text: "  const a = 1;\n\n# not a heading" },
        { kind: "paragraph", lines: ["after"] },
      ],
    ],
    [
      "an unclosed fence runs to the end",
      "text\n```\ncode\n- not a list",
      [
        { kind: "paragraph", lines: ["text"] },
        { kind: "code", text: "code\n- not a list" },
      ],
    ],
    ["carriage returns end lines", "a\r\nb\rc", [{ kind: "paragraph", lines: ["a", "b", "c"] }]],
    ["blank input has no blocks", "  \n\n", []],
  ])("%s", (_name, source, expected) => {
    expect(parse(source)).toEqual(expected);
  });

  it("keeps markup as literal strings", () => {
    const blocks = parse('<script>alert("x")</script>\n<img src=x onerror=y>');
    expect(blocks).toEqual([
      { kind: "paragraph", lines: ['<script>alert("x")</script>', "<img src=x onerror=y>"] },
    ]);
  });
});

describe("MarkdownDocument.runs", () => {
  it.each<[string, string, ReturnType<typeof runs>]>([
    [
      "bold, italic and code",
      "a **b** __c__ `d` *e* _f_",
      [
        { text: "a " },
        { text: "b", bold: true },
        { text: " " },
        { text: "c", bold: true },
        { text: " " },
        { text: "d", code: true },
        { text: " " },
        { text: "e", italic: true },
        { text: " " },
        { text: "f", italic: true },
      ],
    ],
    [
      "a secure link shows its label",
      "see [the act](https://Example.org/a_b_c) now",
      [{ text: "see " }, { text: "the act", link: "https://Example.org/a_b_c" }, { text: " now" }],
    ],
    ["an upper-case scheme is a link", "[x](HTTP://a.b)", [{ text: "x", link: "HTTP://a.b" }]],
    ["a mail link stays as written", "[me](mailto:a@b.c)", [{ text: "[me](mailto:a@b.c)" }]],
    ["a file link stays as written", "[f](file:///etc/passwd) *i*", [{ text: "[f](file:///etc/passwd) " }, { text: "i", italic: true }]],
    ["a javascript link stays as written", "[x](javascript:alert(1))", [{ text: "[x](javascript:alert(1))" }]],
    ["snake_case_words stay", "snake_case_words and x__init__", [{ text: "snake_case_words and x__init__" }]],
    ["a rejected token is not searched again", "x_**b**_", [{ text: "x_**b**_" }]],
    ["placeholders stay whole", "[PERSON_001] met [ORG_002]", [{ text: "[PERSON_001] met [ORG_002]" }]],
    ["spaced underscores are italic", "a _word_ b", [{ text: "a " }, { text: "word", italic: true }, { text: " b" }]],
    ["an unclosed marker stays", "**open and `tick", [{ text: "**open and `tick" }]],
    ["a star before a space is not italic", "2 * 3 * 4", [{ text: "2 * 3 * 4" }]],
    ["bold wins over italic at one position", "**b**", [{ text: "b", bold: true }]],
    ["code hides markers inside it", "`**x**`", [{ text: "**x**", code: true }]],
    ["empty text has no runs", "", []],
    ["brackets without a link stay", "[a [b] (c) [d](e f) [x](https://a.b)", [{ text: "[a [b] (c) [d](e f) " }, { text: "x", link: "https://a.b" }]],
    ["a label may hold an opening bracket", "[see [x](https://a.b)", [{ text: "see [x", link: "https://a.b" }]],
    [
      "a written-out address is a link without the sentence's punctuation",
      "See https://indiankanoon.org/doc/1712542/. Or (https://en.wikipedia.org/wiki/Tort_(law)), HTTPS://A.B/x?y=1#z!",
      [
        { text: "See " },
        { text: "https://indiankanoon.org/doc/1712542/", link: "https://indiankanoon.org/doc/1712542/" },
        { text: ". Or (" },
        { text: "https://en.wikipedia.org/wiki/Tort_(law)", link: "https://en.wikipedia.org/wiki/Tort_(law)" },
        { text: "), " },
        { text: "HTTPS://A.B/x?y=1#z", link: "HTTPS://A.B/x?y=1#z" },
        { text: "!" },
      ],
    ],
    [
      "an address inside a word, without a site, or of another scheme stays as written",
      "xhttps://a.b https:// https://. ftp://a.b file:///etc `https://c.d`",
      [{ text: "xhttps://a.b https:// https://. ftp://a.b file:///etc " }, { text: "https://c.d", code: true }],
    ],
    [
      "a source note's address",
      "- [S1] Rent Act 1977 — https://www.legislation.gov.uk/ukpga/1977/42 (cited)",
      [
        { text: "- [S1] Rent Act 1977 — " },
        { text: "https://www.legislation.gov.uk/ukpga/1977/42", link: "https://www.legislation.gov.uk/ukpga/1977/42" },
        { text: " (cited)" },
      ],
    ],
  ])("%s", (_name, text, expected) => {
    expect(runs(text)).toEqual(expected);
  });

  it("plain drops the markers", () => {
    expect(plain("**Lease** for [Flat 2](https://x.y) _now_")).toBe("Lease for Flat 2 now");
  });
});

describe("MarkdownDocument.title", () => {
  it.each([
    ["the first heading wins", "Intro line\n\n## **Notice** to quit ##", "Notice to quit"],
    ["else the first line of the first paragraph", "- item\n\n  Dear *Sir*,  \nline two", "Dear Sir,"],
    ["nothing when there is no text", "```\ncode\n```", ""],
    ["80 characters without spaces", "x".repeat(80), "x".repeat(70) + "…"],
    ["a long title loses its partial word", "# " + "abcdefgh ".repeat(10), "abcdefgh ".repeat(7).trimEnd() + "…"],
    ["exactly 70 characters stay", "y".repeat(70), "y".repeat(70)],
  ])("%s", (_name, source, expected) => {
    expect(title(source)).toBe(expected);
  });
});
