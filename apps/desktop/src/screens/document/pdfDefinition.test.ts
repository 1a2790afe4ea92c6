import { describe, expect, it } from "vitest";
import { EVERY_BLOCK } from "./everyBlock.fixture";
import { pdfDefinition, pdfTableLayouts } from "./pdfDefinition";
import { familiesFor } from "./pdfFonts";

const A4 = { paper: "A4", serif: false } as const;
const LEGAL_US = { paper: "LETTER", serif: true } as const;

describe("pdfDefinition", () => {
  it("sets the page, information, faces and footer", () => {
    const definition = pdfDefinition("text", "Lease", A4);
    expect(definition).toMatchObject({
      info: { title: "Lease", creator: "Tessaline" },
      pageSize: "A4",
      pageMargins: [56, 56, 56, 56],
      defaultStyle: { font: "Roboto", fontSize: 11, lineHeight: 1.3 },
      styles: {
        h1: { fontSize: 17, bold: true, margin: [0, 6, 0, 8] },
        h2: { fontSize: 14.5, bold: true, margin: [0, 8, 0, 6] },
        h3: { fontSize: 12.5, bold: true, margin: [0, 6, 0, 4] },
        h4: { fontSize: 11.5, bold: true, margin: [0, 4, 0, 4] },
      },
    });
    const footer = definition.footer as (page: number, count: number) => unknown;
    expect(footer(2, 5)).toEqual({
      text: "2 / 5",
      alignment: "center",
      fontSize: 9,
      color: "#777777",
      margin: [0, 16, 0, 0],
    });
    const framed = pdfDefinition("text", "Lease", A4, { heading: "Workspace: # नई दिल्ली **Rao**", author: "Meera Iyer" });
    expect(framed.info).toEqual({ title: "Lease", author: "Meera Iyer", creator: "Tessaline" });
    // The heading comes first, as plain text in pieces by script, quieter than the body.
    expect((framed.content as unknown[])[0]).toEqual({
      text: [
        { text: "Workspace: # " },
        { text: "नई दिल्ली", font: "NotoSansDevanagari" },
        { text: " **Rao**" },
      ],
      fontSize: 9.5,
      color: "#595959",
      margin: [0, 0, 0, 12],
    });
    expect(pdfDefinition("text", "Lease", A4, { heading: "  ", author: " " }).info?.author).toBe("Tessaline");
    const legal = pdfDefinition("text", "Lease", LEGAL_US);
    expect(legal.pageSize).toBe("LETTER");
    expect(legal.defaultStyle?.font).toBe("NotoSerif");
  });

  it("nests lists under their items and draws a task's box", () => {
    const [outer, tasks] = pdfDefinition("1. Serve notice\n   - by post\n2. Wait\n\n- [x] Signed\n- [ ] Witnessed", "T", A4)
      .content as unknown as Record<string, unknown>[];
    expect(outer).toMatchObject({ start: 1, margin: [0, 0, 0, 8] });
    expect((outer?.ol as unknown[])[0]).toEqual({
      stack: [{ text: [{ text: "Serve notice" }] }, { ul: [{ text: [{ text: "by post" }] }] }],
    });
    expect((outer?.ol as unknown[])[1]).toEqual({ text: [{ text: "Wait" }] });
    expect(tasks).toMatchObject({ type: "none" });
    const [signed, witnessed] = tasks?.ul as { columns: { canvas?: unknown[]; text?: unknown }[] }[];
    expect(signed?.columns[0]?.canvas).toHaveLength(2);
    expect(signed?.columns[1]?.text).toEqual([{ text: "Signed" }]);
    expect(witnessed?.columns[0]?.canvas).toHaveLength(1);
  });

  it("lays out every block kind", () => {
    const [heading, address, , , steps, , resumed, bullets, , quote, rule, , table, code] = pdfDefinition(
      EVERY_BLOCK,
      "T",
      A4,
    ).content as unknown as Record<string, unknown>[];
    expect(heading).toEqual({
      text: [{ text: "Notice of " }, { text: "termination", bold: true }],
      style: "h1",
    });
    // A paragraph of three lines stays one paragraph with two line breaks.
    expect(address).toMatchObject({ margin: [0, 0, 0, 8] });
    expect((address?.text as { text: string }[]).filter((piece) => piece.text === "\n")).toHaveLength(2);
    expect(steps).toMatchObject({ start: 1, margin: [0, 0, 0, 8] });
    expect((steps?.ol as unknown[])[0]).toEqual({ text: [{ text: "Serve the " }, { text: "notice", italics: true }] });
    expect(resumed).toMatchObject({ start: 3 });
    expect(bullets).toMatchObject({ ul: [{ text: [{ text: "Keep copies" }] }, { text: [{ text: "Note the date" }] }] });
    expect(quote).toMatchObject({
      layout: "quote",
      table: { widths: ["*"], body: [[{ italics: true, color: "#444444" }]] },
    });
    expect(rule).toEqual({
      canvas: [{ type: "line", x1: 0, y1: 0, x2: 483.28, y2: 0, lineWidth: 0.5, lineColor: "#bbbbbb" }],
      margin: [0, 4, 0, 10],
    });
    expect(table).toMatchObject({
      layout: "grid",
      fontSize: 10,
      margin: [0, 0, 0, 10],
      table: { headerRows: 1, widths: ["*", "*", "*"] },
    });
    const body = (table?.table as { body: { text: unknown }[][] }).body;
    expect(body[0]?.[0]).toEqual({ text: [{ text: "Item" }], bold: true, fillColor: "#efefef" });
    expect(body[2]?.[2]).toEqual({ text: [{ text: "" }] });
    expect(code).toMatchObject({
      layout: "code",
      margin: [0, 0, 0, 8],
      table: {
        widths: ["*"],
        body: [[{ text: [{ text: "  indented_code(); // Ω\ndone" }], fontSize: 9, preserveLeadingSpaces: true, fillColor: "#f4f4f4" }]],
      },
    });
  });

  it("makes links coloured and underlined", () => {
    const [paragraph] = pdfDefinition("see [the act](https://law.example/act)", "T", A4).content as {
      text: unknown[];
    }[];
    expect(paragraph?.text[1]).toEqual({
      text: "the act",
      link: "https://law.example/act",
      color: "#1f4e8c",
      decoration: "underline",
    });
  });

  it("sets Devanagari stretches in a Devanagari face of the same kind", () => {
    const [sans] = pdfDefinition("Hindi: **नमस्ते दुनिया**, ok", "T", A4).content as { text: unknown[] }[];
    expect(sans?.text).toEqual([
      { text: "Hindi: " },
      { text: "नमस्ते दुनिया", bold: true, font: "NotoSansDevanagari" },
      { text: ", ok" },
    ]);
    const [serif] = pdfDefinition("नमस्ते", "T", LEGAL_US).content as { text: unknown[] }[];
    expect(serif?.text).toEqual([{ text: "नमस्ते", font: "NotoSerifDevanagari" }]);
    expect(familiesFor("नमस्ते", LEGAL_US)).toEqual(["NotoSerif", "NotoSerifDevanagari"]);
    expect(familiesFor("Ελληνικά, Кириллица", A4)).toEqual(["Roboto"]);
  });

  it("draws only the quote's left line and no lines around code", () => {
    const { quote, code, grid } = pdfTableLayouts;
    const node = {} as never;
    expect([0, 1].map((i) => (quote?.vLineWidth as (i: number, n: never) => number)(i, node))).toEqual([2, 0]);
    expect((quote?.hLineWidth as (i: number, n: never) => number)(0, node)).toBe(0);
    expect((code?.paddingLeft as (i: number, n: never) => number)(0, node)).toBe(8);
    expect((code?.paddingTop as (i: number, n: never) => number)(0, node)).toBe(6);
    expect((grid?.hLineWidth as (i: number, n: never) => number)(0, node)).toBe(0.5);
  });
});
