import type {
  Column,
  Content,
  ContentOrderedList,
  ContentText,
  ContentUnorderedList,
  CustomTableLayout,
  TDocumentDefinitions,
} from "pdfmake/interfaces";
import { DocumentFrame } from "./DocumentFrame";
import type { DocumentStyle } from "./DocumentStyle";
import { MarkdownDocument, type Block, type ListBlock, type ListItem } from "./MarkdownDocument";
import { bodyFamily, devanagariFamily } from "./pdfFonts";

// Sizes in points; margins listed left, top, right, bottom. This module only describes the
// layout, so it stays light: the PDF writer itself is loaded by pdfDocument when someone saves.

const MARGIN = 56;
const PAGE_WIDTHS = { A4: 595.28, LETTER: 612 } as const;

export function pdfContentWidth(style: DocumentStyle): number {
  return PAGE_WIDTHS[style.paper] - 2 * MARGIN;
}

/** The table layouts the definition names; pdfDocument registers them with the writer. */
export const pdfTableLayouts: Record<string, CustomTableLayout> = {
  code: {
    hLineWidth: () => 0,
    vLineWidth: () => 0,
    paddingLeft: () => 8,
    paddingRight: () => 8,
    paddingTop: () => 6,
    paddingBottom: () => 6,
  },
  quote: {
    hLineWidth: () => 0,
    vLineWidth: (index) => (index === 0 ? 2 : 0),
    vLineColor: () => "#bbbbbb",
    paddingLeft: () => 10,
  },
  grid: {
    hLineWidth: () => 0.5,
    vLineWidth: () => 0.5,
    hLineColor: () => "#cccccc",
    vLineColor: () => "#cccccc",
  },
};

// The Latin, Greek and Cyrillic body faces cannot draw Devanagari, so those stretches are set
// in a Devanagari face of the same kind; spaces between Devanagari words stay with them.
const DEVANAGARI = /\p{scx=Deva}(?:\p{scx=Deva}|\u200C|\u200D|\s+(?=\p{scx=Deva}))*/gu;

type Piece = ContentText & { text: string };

const BOX = 8;

/** A task's box, drawn rather than written: the embedded faces have no ballot-box characters. */
function taskBox(checked: boolean): Column {
  const box = { type: "rect" as const, x: 0, y: 3, w: BOX, h: BOX, r: 1, lineWidth: 0.8, lineColor: "#555555" };
  const tick = {
    type: "polyline" as const,
    points: [
      { x: 1.6, y: 7 },
      { x: 3.4, y: 9 },
      { x: 6.6, y: 4.6 },
    ],
    lineWidth: 1.1,
    lineColor: "#2f6b4f",
  };
  return { width: BOX + 2, canvas: checked ? [box, tick] : [box] };
}

class PdfBuilder {
  private readonly scriptFont: string;

  constructor(private readonly style: DocumentStyle) {
    this.scriptFont = devanagariFamily(style);
  }

  /** Splits text into pieces by script, each carrying the same formatting. */
  private scripted(text: string, format: Omit<Piece, "text">): Piece[] {
    const pieces: Piece[] = [];
    let last = 0;
    for (const match of text.matchAll(DEVANAGARI)) {
      const at = match.index ?? 0;
      if (at > last) pieces.push({ ...format, text: text.slice(last, at) });
      pieces.push({ ...format, text: match[0], font: this.scriptFont });
      last = at + match[0].length;
    }
    if (last < text.length || pieces.length === 0) pieces.push({ ...format, text: text.slice(last) });
    return pieces;
  }

  pieces(text: string): Piece[] {
    const runs = MarkdownDocument.runs(text);
    if (runs.length === 0) return [{ text: "" }];
    return runs.flatMap((run) => {
      if (run.link !== undefined) {
        return this.scripted(run.text, { link: run.link, color: "#1f4e8c", decoration: "underline" });
      }
      return this.scripted(run.text, {
        ...(run.bold ? { bold: true } : {}),
        ...(run.italic ? { italics: true } : {}),
      });
    });
  }

  /** The line above the body: plain text, smaller and quieter than the answer. */
  heading(text: string): Content {
    return { text: this.scripted(text, {}), fontSize: 9.5, color: "#595959", margin: [0, 0, 0, 12] };
  }

  private lines(lines: string[]): Piece[] {
    return lines.flatMap((line, index) => [...(index > 0 ? [{ text: "\n" }] : []), ...this.pieces(line)]);
  }

  /** A list with the lists nested under its items; a task list draws its boxes instead of bullets. */
  list(block: ListBlock): ContentOrderedList | ContentUnorderedList {
    const items = block.items.map((item) => this.listItem(item));
    if (block.ordered) return { ol: items, start: block.start };
    const tasks = block.items.some((item) => item.checked !== undefined);
    return tasks ? { ul: items, type: "none" } : { ul: items };
  }

  private listItem(item: ListItem): Content {
    const text: ContentText = { text: this.pieces(item.text) };
    const line: Content = item.checked === undefined ? text : { columns: [taskBox(item.checked), { ...text, width: "*" }], columnGap: 6 };
    if (item.children.length === 0) return line;
    return { stack: [line, ...item.children.map((child) => this.list(child))] };
  }

  block(block: Block): Content {
    switch (block.kind) {
      case "heading":
        return { text: this.pieces(block.text), style: `h${block.level}` };
      case "paragraph":
        return { text: this.lines(block.lines), margin: [0, 0, 0, 8] };
      case "list":
        return { ...this.list(block), margin: [0, 0, 0, 8] };
      case "code":
        return {
          table: {
            widths: ["*"],
            body: [
              [{ text: this.scripted(block.text, {}), fontSize: 9, preserveLeadingSpaces: true, fillColor: "#f4f4f4" }],
            ],
          },
          layout: "code",
          margin: [0, 0, 0, 8],
        };
      case "quote":
        return {
          table: { widths: ["*"], body: [[{ text: this.lines(block.lines), italics: true, color: "#444444" }]] },
          layout: "quote",
          margin: [0, 0, 0, 8],
        };
      case "rule":
        return {
          canvas: [
            {
              type: "line",
              x1: 0,
              y1: 0,
              x2: pdfContentWidth(this.style),
              y2: 0,
              lineWidth: 0.5,
              lineColor: "#bbbbbb",
            },
          ],
          margin: [0, 4, 0, 10],
        };
      case "table":
        return {
          table: {
            headerRows: 1,
            widths: block.header.map(() => "*"),
            body: [
              block.header.map((cell) => ({ text: this.pieces(cell), bold: true, fillColor: "#efefef" })),
              ...block.rows.map((row) => row.map((cell) => ({ text: this.pieces(cell) }))),
            ],
          },
          layout: "grid",
          fontSize: 10,
          margin: [0, 0, 0, 10],
        };
    }
  }
}

/** The PDF layout of an answer: a description only, so it can be checked without making a PDF. */
export function pdfDefinition(
  markdown: string,
  title: string,
  style: DocumentStyle,
  frame: DocumentFrame = {},
): TDocumentDefinitions {
  const builder = new PdfBuilder(style);
  const heading = DocumentFrame.heading(frame);
  return {
    info: { title, author: DocumentFrame.author(frame), creator: "Tessaline" },
    pageSize: style.paper,
    pageMargins: [MARGIN, MARGIN, MARGIN, MARGIN],
    defaultStyle: { font: bodyFamily(style), fontSize: 11, lineHeight: 1.3 },
    styles: {
      h1: { fontSize: 17, bold: true, margin: [0, 6, 0, 8] },
      h2: { fontSize: 14.5, bold: true, margin: [0, 8, 0, 6] },
      h3: { fontSize: 12.5, bold: true, margin: [0, 6, 0, 4] },
      h4: { fontSize: 11.5, bold: true, margin: [0, 4, 0, 4] },
    },
    footer: (currentPage: number, pageCount: number) => ({
      text: `${currentPage} / ${pageCount}`,
      alignment: "center",
      fontSize: 9,
      color: "#777777",
      margin: [0, 16, 0, 0],
    }),
    content: [
      ...(heading === null ? [] : [builder.heading(heading)]),
      ...MarkdownDocument.parse(markdown).map((block) => builder.block(block)),
    ],
  };
}
