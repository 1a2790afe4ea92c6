// The writers' files read back by independent programs: LibreOffice opens every .docx, poppler reads
// the PDFs' text and fonts, qpdf checks their structure. A rendered first page of each file is kept
// in $TESSALINE_TEST_ARTIFACTS (default ./test-artifacts) for a person to look at.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DocumentStyle } from "./DocumentStyle";
import { EVERY_BLOCK } from "./everyBlock.fixture";
import { pdfDocument } from "./pdfDocument";
import { wordDocument } from "./wordDocument";

const work = mkdtempSync(join(tmpdir(), "writers-"));
const fonts = join(work, "fonts");
const artifacts = resolve(process.env.TESSALINE_TEST_ARTIFACTS ?? "test-artifacts", "document-writers");

const STYLES: Record<string, DocumentStyle> = {
  a4: { paper: "A4", serif: false },
  "legal-letter": { paper: "LETTER", serif: true },
};

// Where and when it was answered, and who keeps it, as a saved answer carries them.
const FRAME = { heading: "Workspace: Müller & Søn · Answered 2 Jan 2027, 14:05", author: "Zofia Wójcik" };

// Text each file must give back; Devanagari is checked on a word whose letters keep their order
// once shaped (pdftotext reports the glyphs of a reordered vowel sign in visual order).
const EXPECTED = [
  FRAME.heading,
  "Notice of termination",
  "José Núñez-Łukasiewicz",
  "Église",
  "Besançon",
  "Ελληνικά: η σύμβαση λήγει.",
  "Кириллица: договор расторгнут.",
  "अनुबंध",
  "₹ 5,000, € 40 and § 12",
  "see the act and clause_4",
  "Serve the notice",
  "File the claim",
  "Keep copies",
  "The tenant shall vacate",
  "Deposit",
  "indented_code(); // Ω",
];

// Answers at the edges: nothing at all, a script no embedded face draws, and characters that
// have no place in a file's text.
const ODD_ANSWERS: Record<string, string> = {
  empty: "",
  tamil: "# தமிழ்\n\nஒப்பந்தம் முடிந்தது.",
  control: "bell \u0007 form feed \f nul \u0000 lone \ud800 end",
  lists: "1. Serve the notice\n   - by recorded post\n     - [x] signed for by the tenant\n2. Wait thirty days",
};

const run = (command: string, args: string[]) => execFileSync(command, args, { encoding: "utf8", timeout: 120_000 });

const files: string[] = [];

beforeAll(async () => {
  run("node", [resolve(__dirname, "../../../scripts/copy-fonts.mjs"), fonts]);
  const fromBuild = async (file: string) => new Uint8Array(readFileSync(join(fonts, file)));
  for (const [name, style] of Object.entries(STYLES)) {
    const docx = join(work, `answer-${name}.docx`);
    writeFileSync(docx, Buffer.from(await wordDocument(EVERY_BLOCK, "Notice of termination", style, FRAME), "base64"));
    const pdf = join(work, `answer-${name}.pdf`);
    writeFileSync(pdf, Buffer.from(await pdfDocument(EVERY_BLOCK, "Notice of termination", style, FRAME, fromBuild), "base64"));
    files.push(docx, pdf);
  }
  for (const [name, markdown] of Object.entries(ODD_ANSWERS)) {
    const docx = join(work, `odd-${name}.docx`);
    writeFileSync(docx, Buffer.from(await wordDocument(markdown, name, STYLES.a4!), "base64"));
    const pdf = join(work, `odd-${name}.pdf`);
    writeFileSync(pdf, Buffer.from(await pdfDocument(markdown, name, STYLES.a4!, {}, fromBuild), "base64"));
    files.push(docx, pdf);
  }
  // One LibreOffice run converts every .docx, with a profile of its own.
  const docxFiles = files.filter((file) => file.endsWith(".docx"));
  run("soffice", [
    `-env:UserInstallation=file://${join(work, "profile")}`,
    "--headless",
    "--convert-to",
    "pdf",
    "--outdir",
    join(work, "from-word"),
    ...docxFiles,
  ]);
  mkdirSync(artifacts, { recursive: true });
}, 180_000);

afterAll(() => rmSync(work, { recursive: true, force: true }));

const pdfText = (file: string) => run("pdftotext", [file, "-"]);
const pdfFonts = (file: string) =>
  run("pdffonts", [file])
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => {
      const columns = line.trim().split(/\s+/);
      // name, type…, encoding, emb, sub, uni, object id, generation
      return { name: columns[0] ?? "", embedded: columns[columns.length - 5] };
    });

function keepFirstPage(pdf: string, name: string) {
  copyFileSync(pdf, join(artifacts, `${name}.pdf`));
  run("pdftoppm", ["-r", "60", "-f", "1", "-l", "1", "-singlefile", "-png", pdf, join(artifacts, name)]);
  expect(existsSync(join(artifacts, `${name}.png`))).toBe(true);
}

describe.each(Object.keys(STYLES))("an answer written for %s", (name) => {
  it("opens in LibreOffice as a Word document with all its text", () => {
    const converted = join(work, "from-word", `answer-${name}.pdf`);
    expect(existsSync(converted)).toBe(true);
    copyFileSync(join(work, `answer-${name}.docx`), join(artifacts, `answer-${name}.docx`));
    keepFirstPage(converted, `answer-${name}-word`);
    const text = pdfText(converted);
    for (const expected of EXPECTED) expect(text).toContain(expected);
    expect(run("pdfinfo", [converted])).toMatch(/Author:\s+Zofia Wójcik/);
  });

  it("is a valid PDF whose text reads back, with every font embedded", () => {
    const pdf = join(work, `answer-${name}.pdf`);
    keepFirstPage(pdf, `answer-${name}-pdf`);
    run("qpdf", ["--check", pdf]);
    const text = pdfText(pdf);
    for (const expected of EXPECTED) expect(text).toContain(expected);
    expect(text).toMatch(/1\s*\/\s*1/);
    const embedded = pdfFonts(pdf);
    expect(embedded.every((font) => font.embedded === "yes")).toBe(true);
    const names = embedded.map((font) => font.name.replace(/^[A-Z]{6}\+/, "")).sort();
    expect(names).toEqual(
      name === "a4"
        ? ["NotoSansDevanagari-Regular", "Roboto-Italic", "Roboto-Medium", "Roboto-Regular"]
        : ["NotoSerif-Bold", "NotoSerif-Italic", "NotoSerif-Regular", "NotoSerifDevanagari-Regular"],
    );
    const info = run("pdfinfo", [pdf]);
    expect(info).toMatch(/Title:\s+Notice of termination/);
    expect(info).toMatch(/Creator:\s+Tessaline/);
    expect(info).toMatch(/Author:\s+Zofia Wójcik/);
    expect(info).toMatch(name === "a4" ? /Page size:\s+595\.28 x 841\.89/ : /Page size:\s+612 x 792/);
  });
});

describe.each(Object.keys(ODD_ANSWERS))("an answer that is %s", (name) => {
  it("still makes a Word document LibreOffice opens and a valid PDF", () => {
    expect(existsSync(join(work, "from-word", `odd-${name}.pdf`))).toBe(true);
    run("qpdf", ["--check", join(work, `odd-${name}.pdf`)]);
    const text = pdfText(join(work, `odd-${name}.pdf`));
    if (name === "control") expect(text).toContain("end");
    if (name === "lists") {
      for (const file of [join(work, `odd-${name}.pdf`), join(work, "from-word", `odd-${name}.pdf`)]) {
        const layout = run("pdftotext", ["-layout", file, "-"]).split("\n");
        const indent = (words: string) => layout.find((line) => line.includes(words))?.search(/\S/) ?? -1;
        // Each nested item reads back, further in than the item it sits under.
        expect(indent("Serve the notice")).toBeGreaterThanOrEqual(0);
        expect(indent("by recorded post")).toBeGreaterThan(indent("Serve the notice"));
        expect(indent("signed for by the tenant")).toBeGreaterThan(indent("by recorded post"));
        expect(indent("Wait thirty days")).toBe(indent("Serve the notice"));
      }
    }
  });
});
