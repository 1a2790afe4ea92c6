import {
  AlignmentType,
  BorderStyle,
  Document,
  ExternalHyperlink,
  Footer,
  HeadingLevel,
  LevelFormat,
  Packer,
  PageNumber,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableLayoutType,
  TableRow,
  TextRun,
  UnderlineType,
  WidthType,
  type INumberingOptions,
  type ParagraphChild,
} from "docx";
import { DocumentFrame } from "./DocumentFrame";
import type { DocumentStyle } from "./DocumentStyle";
import { MarkdownDocument, type Block, type ListBlock } from "./MarkdownDocument";

// Sizes of text in half-points, spacing and indents in twips, border widths in eighths of a point.

const CODE_FONT = "Courier New";
const MARGIN = 1440;
const PAGES = {
  A4: { width: 11906, height: 16838 },
  LETTER: { width: 12240, height: 15840 },
} as const;
const HEADING_STYLES = [HeadingLevel.HEADING_1, HeadingLevel.HEADING_2, HeadingLevel.HEADING_3, HeadingLevel.HEADING_4];
const HEADING_SIZES = [32, 28, 26, 24];
const HEADING_SPACING = [
  { before: 240, after: 160 },
  { before: 240, after: 120 },
  { before: 200, after: 100 },
  { before: 160, after: 80 },
];

/** Formatting a block asks of all its runs. */
interface BlockFormat {
  bold?: boolean;
  italics?: boolean;
  size?: number;
}

export function bodyFont(style: DocumentStyle): string {
  return style.serif ? "Times New Roman" : "Calibri";
}

export function contentWidth(style: DocumentStyle): number {
  return PAGES[style.paper].width - 2 * MARGIN;
}

/** Column width of a table with this many header cells, in twips. */
export function columnWidth(style: DocumentStyle, columns: number): number {
  return Math.floor(contentWidth(style) / Math.max(columns, 1));
}

class WordBuilder {
  private readonly font: string;
  readonly numbering: INumberingOptions["config"][number][] = [];

  constructor(private readonly style: DocumentStyle) {
    this.font = bodyFont(style);
  }

  // Formatting goes on every run as well as in the styles: several readers look only at the run.
  private runs(text: string, format: BlockFormat): ParagraphChild[] {
    return MarkdownDocument.runs(text).map((run) => {
      const options = {
        text: run.text,
        bold: run.bold || format.bold ? true : undefined,
        italics: run.italic || format.italics ? true : undefined,
        size: format.size,
        font: run.code ? CODE_FONT : this.font,
      };
      if (run.link !== undefined) {
        return new ExternalHyperlink({ link: run.link, children: [new TextRun({ ...options, style: "Hyperlink" })] });
      }
      return new TextRun(options);
    });
  }

  /** The lines of one paragraph, with a line break between them. */
  private lines(lines: string[], format: BlockFormat): ParagraphChild[] {
    return lines.flatMap((line, index) => [
      ...(index > 0 ? [new TextRun({ break: 1 })] : []),
      ...this.runs(line, format),
    ]);
  }

  /**
   * One paragraph per item, each list nested under its item one step further in. Each ordered
   * list numbers on its own, from the number it was written with; a task shows its box instead of
   * a bullet.
   */
  private list(block: ListBlock, depth: number): Paragraph[] {
    let reference: string | null = null;
    if (block.ordered) {
      reference = `ordered-${this.numbering.length + 1}`;
      this.numbering.push({
        reference,
        levels: [
          {
            level: 0,
            format: LevelFormat.DECIMAL,
            text: "%1.",
            start: block.start,
            alignment: AlignmentType.START,
            style: { paragraph: { indent: { left: 720 * (depth + 1), hanging: 360 } } },
          },
        ],
      });
    }
    return block.items.flatMap((item) => {
      let paragraph: Paragraph;
      if (reference !== null) {
        paragraph = new Paragraph({ children: this.runs(item.text, {}), numbering: { reference, level: 0 } });
      } else if (item.checked !== undefined) {
        const box = new TextRun({ text: item.checked ? "☑ " : "☐ ", font: this.font });
        paragraph = new Paragraph({ children: [box, ...this.runs(item.text, {})], indent: { left: 720 * depth + 360 } });
      } else {
        paragraph = new Paragraph({ children: this.runs(item.text, {}), bullet: { level: Math.min(depth, 8) } });
      }
      return [paragraph, ...item.children.flatMap((child) => this.list(child, depth + 1))];
    });
  }

  /** The line above the body: plain text, smaller and quieter than the answer. */
  heading(text: string): Paragraph {
    return new Paragraph({
      children: [new TextRun({ text, font: this.font, size: 20, color: "595959" })],
      spacing: { after: 240 },
    });
  }

  block(block: Block): (Paragraph | Table)[] {
    switch (block.kind) {
      case "heading": {
        const index = block.level - 1;
        const size = HEADING_SIZES[index];
        return [
          new Paragraph({ heading: HEADING_STYLES[index], children: this.runs(block.text, { bold: true, size }) }),
        ];
      }
      case "paragraph":
        return [new Paragraph({ children: this.lines(block.lines, {}), spacing: { after: 160 } })];
      case "list":
        return this.list(block, 0);
      case "code":
        return [
          new Paragraph({
            children: block.text
              .split("\n")
              .map((line, index) => new TextRun({ text: line, font: CODE_FONT, size: 19, break: index > 0 ? 1 : undefined })),
            shading: { type: ShadingType.CLEAR, fill: "F4F4F4", color: "auto" },
            spacing: { after: 160 },
          }),
        ];
      case "quote":
        return [
          new Paragraph({
            children: this.lines(block.lines, { italics: true }),
            indent: { left: 567 },
            border: { left: { style: BorderStyle.SINGLE, size: 12, color: "BBBBBB", space: 8 } },
            spacing: { after: 160 },
          }),
        ];
      case "rule":
        return [
          new Paragraph({
            children: [],
            border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: "BBBBBB", space: 1 } },
            spacing: { after: 160 },
          }),
        ];
      case "table":
        return [this.table(block.header, block.rows), new Paragraph({ children: [] })];
    }
  }

  private table(header: string[], rows: string[][]): Table {
    const width = columnWidth(this.style, header.length);
    const cell = (text: string, isHeader: boolean) =>
      new TableCell({
        width: { size: width, type: WidthType.DXA },
        margins: { top: 60, bottom: 60, left: 100, right: 100 },
        shading: isHeader ? { type: ShadingType.CLEAR, fill: "EFEFEF", color: "auto" } : undefined,
        children: [new Paragraph({ children: this.runs(text, isHeader ? { bold: true } : {}) })],
      });
    return new Table({
      // Absolute widths, since several readers ignore percentages.
      width: { size: contentWidth(this.style), type: WidthType.DXA },
      columnWidths: header.map(() => width),
      layout: TableLayoutType.FIXED,
      rows: [
        new TableRow({ tableHeader: true, children: header.map((text) => cell(text, true)) }),
        ...rows.map((row) => new TableRow({ children: row.map((text) => cell(text, false)) })),
      ],
    });
  }
}

/** The Word document of an answer, as base64 text. */
export async function wordDocument(
  markdown: string,
  title: string,
  style: DocumentStyle,
  frame: DocumentFrame = {},
): Promise<string> {
  const builder = new WordBuilder(style);
  const heading = DocumentFrame.heading(frame);
  const children = [
    ...(heading === null ? [] : [builder.heading(heading)]),
    ...MarkdownDocument.parse(markdown).flatMap((block) => builder.block(block)),
  ];
  const author = DocumentFrame.author(frame);
  const font = bodyFont(style);
  const page = PAGES[style.paper];
  const headingStyle = (index: number) => ({
    run: { font, bold: true, color: "000000", size: HEADING_SIZES[index] },
    paragraph: { spacing: HEADING_SPACING[index] },
  });
  const document = new Document({
    title,
    // Word shows the creator as the document's author.
    creator: author,
    lastModifiedBy: author,
    styles: {
      default: {
        document: { run: { font, size: 24 }, paragraph: { spacing: { line: 276 } } },
        heading1: headingStyle(0),
        heading2: headingStyle(1),
        heading3: headingStyle(2),
        heading4: headingStyle(3),
        hyperlink: { run: { color: "1F4E8C", underline: { type: UnderlineType.SINGLE } } },
      },
    },
    numbering: { config: builder.numbering },
    sections: [
      {
        properties: {
          page: {
            size: { width: page.width, height: page.height },
            margin: { top: MARGIN, right: MARGIN, bottom: MARGIN, left: MARGIN },
          },
        },
        footers: {
          default: new Footer({
            children: [
              new Paragraph({
                alignment: AlignmentType.CENTER,
                children: [new TextRun({ children: [PageNumber.CURRENT], size: 18 })],
              }),
            ],
          }),
        },
        children,
      },
    ],
  });
  return Packer.toBase64String(document);
}
