import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { MarkdownDocument, type Block, type ListBlock } from "./MarkdownDocument";

const { parse, runs, title } = MarkdownDocument;

// Text built from the pieces Markdown is made of, so generated answers hit every block and
// inline rule (and their near misses) far more often than random characters would.
const piece = fc.constantFrom(
  "# ", "#### ", "- ", "* ", "• ", "1. ", "3) ", "```", "> ", "|", "| --- |", "---", "***", "_ _ _",
  "**", "*", "_", "`", "[", "]", "(", ")", "](", "https://example.com/a", "javascript:alert(1)",
  "data:text/html,x", "snake_case", "word", "Ünïcödé", "😀", " ", "  ", "\t", "\n", "\n\n", "\r\n",
);
const markdown = fc.array(piece, { maxLength: 60 }).map((parts) => parts.join(""));
const anyText = fc.oneof(markdown, fc.string({ unit: "binary", maxLength: 200 }));

function listTexts(block: ListBlock): string[] {
  return block.items.flatMap((item) => [item.text, ...item.children.flatMap(listTexts)]);
}

function blockTexts(block: Block): string[] {
  switch (block.kind) {
    case "heading":
    case "code":
      return [block.text];
    case "paragraph":
    case "quote":
      return block.lines;
    case "list":
      return listTexts(block);
    case "table":
      return [...block.header, ...block.rows.flat()];
    case "rule":
      return [];
  }
}

describe("MarkdownDocument on any answer text", () => {
  it("parses, reads runs and makes a title without throwing; links are only web addresses", () => {
    fc.assert(
      fc.property(anyText, (source) => {
        const blocks = parse(source);
        for (const text of blocks.flatMap(blockTexts)) {
          for (const run of runs(text)) {
            expect(typeof run.text).toBe("string");
            if (run.link !== undefined) expect(run.link).toMatch(/^https?:\/\//);
          }
        }
        expect(Array.from(title(source)).length).toBeLessThanOrEqual(71);
      }),
      { numRuns: 1000 },
    );
  });

  it("keeps every word of plain prose, in order", () => {
    const word = fc.stringMatching(/^[A-Za-z0-9]{1,8}$/);
    const gap = fc.constantFrom(" ", "  ", "\n", "\n\n", " \n");
    const prose = fc.array(fc.tuple(word, gap), { minLength: 1, maxLength: 30 });
    fc.assert(
      fc.property(prose, (parts) => {
        const source = parts.map(([w, g]) => w + g).join("");
        const words = parse(source)
          .flatMap(blockTexts)
          .join(" ")
          .split(/\s+/)
          .filter((w) => w !== "");
        expect(words).toEqual(parts.map(([w]) => w));
      }),
      { numRuns: 500 },
    );
  });

  it("gives text without inline markers back as one plain run", () => {
    const plainText = fc.string({ maxLength: 80 }).filter((s) => !/[*_`[\]]/.test(s) && s !== "");
    fc.assert(
      fc.property(plainText, (text) => {
        expect(runs(text)).toEqual([{ text }]);
      }),
    );
  });
});
