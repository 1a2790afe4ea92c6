import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { DocumentFrame } from "./DocumentFrame";
import { EVERY_BLOCK } from "./everyBlock.fixture";
import { wordDocument } from "./wordDocument";

const dir = mkdtempSync(join(tmpdir(), "word-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** The XML parts of a .docx, read back with Debian's unzip rather than the writer's own code. */
async function parts(
  markdown: string,
  style: { paper: "A4" | "LETTER"; serif: boolean },
  title = "T",
  frame: DocumentFrame = {},
) {
  const file = join(dir, `${Math.random().toString(36).slice(2)}.docx`);
  writeFileSync(file, Buffer.from(await wordDocument(markdown, title, style, frame), "base64"));
  const read = (part: string) => execFileSync("unzip", ["-p", file, part], { encoding: "utf8" });
  return {
    document: read("word/document.xml"),
    numbering: read("word/numbering.xml"),
    styles: read("word/styles.xml"),
    core: read("docProps/core.xml"),
    footer: read("word/footer1.xml"),
  };
}

const A4 = { paper: "A4", serif: false } as const;

describe("wordDocument", () => {
  it("gives each ordered list its own numbering from its own start", async () => {
    const { document, numbering } = await parts("1. a\n2. b\n\nBreak.\n\n3. c\n\n- dot", A4);
    const starts = [...numbering.matchAll(/<w:start w:val="(\d+)"\/>[\s\S]*?<w:lvlText w:val="([^"]*)"/g)].map(
      (m) => [m[1], m[2]],
    );
    expect(starts).toContainEqual(["1", "%1."]);
    expect(starts).toContainEqual(["3", "%1."]);
    expect(numbering).toMatch(/<w:ind w:left="720" w:hanging="360"\/>/);
    // Two ordered numberings plus the bullets: items point at three different numbers.
    const used = new Set([...document.matchAll(/<w:numId w:val="(\d+)"\/>/g)].map((m) => m[1]));
    expect(used.size).toBe(3);
  });

  it("keeps nested lists one step further in, and writes a task's box", async () => {
    const source = "- Lease\n  - Rent\n    1. March\n- [x] Signed\n  - [ ] Witnessed";
    const { document, numbering } = await parts(source, A4);
    const paragraphs = [...document.matchAll(/<w:p>[\s\S]*?<\/w:p>/g)].map((m) => m[0]);
    const of = (text: string) => paragraphs.find((p) => p.includes(text)) ?? "";
    expect(of("Lease")).toContain('<w:ilvl w:val="0"/>');
    expect(of("Rent")).toContain('<w:ilvl w:val="1"/>');
    // The ordered list under "Rent" numbers on its own, two steps in.
    expect(of("March")).toMatch(/<w:numId w:val="\d+"\/>/);
    expect(numbering).toMatch(/<w:ind w:left="2160" w:hanging="360"\/>/);
    expect(of("Signed")).toContain("☑ ");
    expect(of("Signed")).not.toContain("<w:numPr>");
    expect(of("Witnessed")).toContain("☐ ");
    expect(of("Witnessed")).toMatch(/<w:ind w:left="1080"\/>/);
  });

  it("lays a three-column table on A4 at 3,008 twips a column", async () => {
    const { document } = await parts("| a | b | c |\n|--|--|--|\n| 1 | 2 | 3 |", A4);
    expect(document).toContain('<w:tblW w:type="dxa" w:w="9026"/>');
    expect(document.match(/<w:gridCol w:w="3008"\/>/g)).toHaveLength(3);
    expect(document).toContain('<w:tblLayout w:type="fixed"/>');
    expect(document).toContain("<w:tblHeader/>");
    expect(document).toMatch(/<w:shd w:fill="EFEFEF" w:color="auto" w:val="clear"\/>/);
  });

  it("writes Letter pages in Times New Roman for legal work, with title and creator", async () => {
    const { document, styles, core, footer } = await parts("# Heading", { paper: "LETTER", serif: true }, "Lease");
    expect(document).toMatch(/<w:pgSz w:w="12240" w:h="15840"/);
    expect(document).toMatch(/<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/);
    expect(document).toContain('w:ascii="Times New Roman"');
    expect(styles).toContain('w:ascii="Times New Roman"');
    expect(styles).not.toContain("Calibri");
    expect(core).toContain("<dc:title>Lease</dc:title>");
    expect(core).toContain("<dc:creator>Tessaline</dc:creator>");
    expect(footer).toContain("PAGE");
  });

  it("names the person as author and heads the body with a plain line that is never read as Markdown", async () => {
    const frame = { heading: "Workspace: # **Rao** [x](https://e.example) · Answered 2 Jan 2027, 14:05", author: "Meera Iyer" };
    const { document, core } = await parts("Body.", A4, "Lease", frame);
    expect(core).toContain("<dc:creator>Meera Iyer</dc:creator>");
    expect(core).toContain("<cp:lastModifiedBy>Meera Iyer</cp:lastModifiedBy>");
    const body = document.slice(document.indexOf("<w:body>"), document.indexOf("<w:sectPr"));
    const texts = [...body.matchAll(/<w:t[^>]*>([^<]*)<\/w:t>/g)].map((m) => m[1]);
    expect(texts).toEqual(["Workspace: # **Rao** [x](https://e.example) · Answered 2 Jan 2027, 14:05", "Body."]);
    expect(body).not.toContain("Hyperlink");
    expect(body).not.toContain("<w:b/>");
  });

  it("keeps a paragraph of three lines as one paragraph with two breaks", async () => {
    const { document } = await parts("one\ntwo\nthree", A4);
    const body = document.slice(document.indexOf("<w:body>"), document.indexOf("<w:sectPr"));
    expect(body.match(/<w:p>|<w:p /g)).toHaveLength(1);
    expect(body.match(/<w:br\/>/g)).toHaveLength(2);
  });

  it("writes every block kind of an answer", async () => {
    const { document, styles } = await parts(EVERY_BLOCK, A4);
    expect(document).toContain('w:ascii="Calibri"');
    expect(document).toContain('<w:pStyle w:val="Heading1"/>');
    expect(document).toContain('<w:pStyle w:val="Heading4"/>');
    expect(document).toContain('<w:rStyle w:val="Hyperlink"/>');
    expect(document).toContain('w:ascii="Courier New"');
    expect(document).toContain('<w:shd w:fill="F4F4F4" w:color="auto" w:val="clear"/>');
    expect(document).toMatch(/<w:left w:val="single" w:color="BBBBBB" w:sz="12" w:space="8"\/>/);
    expect(document).toMatch(/<w:bottom w:val="single" w:color="BBBBBB" w:sz="6" w:space="1"\/>/);
    expect(document).toContain("हिन्दी");
    expect(styles).toMatch(/1F4E8C/);
  });
});
