// An answer saved as a Word document and as a PDF through the real host in serve mode, with the
// save dialog answered by the host's scripted double: the files on disk read back (the Word file
// through LibreOffice) with the real values, no placeholder and no notes, fonts embedded, and a
// sound PDF structure. The privacy receipt names kinds and counts and none of the values; bad
// input and a cancelled dialog write nothing.
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { openChatPage } from "./support/chatPage";
import { binDir, freshHome, startHost, type Host } from "./support/host";
import { cognitoEnv, freePort, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const run = promisify(execFile);

const client = "Priya Sharma";
const email = "priya.sharma@kestrel-legal.example";
const iban = "DE89370400440532013000";
const originals = [client, email, iban];
// The conversation is named after the first 60 characters of its first question, and the
// receipt names the conversation: this question's opening holds none of the values.
const question = `Please write a short formal letter for the client file today. It goes to ${client} (${email}) and confirms the refund to IBAN ${iban}.`;
const placeholderPattern = /\[[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_\d{3}\]/;
const legalInUs = { paper: "LETTER", serif: true } as const;
const plainA4 = { paper: "A4", serif: false } as const;

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
const out = mkdtempSync(join(tmpdir(), "tessaline-export-"));

async function dialogs(answers?: unknown[]): Promise<{ kind: string; title?: string; suggestedName?: string; filter?: unknown }[]> {
  const response = await fetch(`${host.origin}/test/dialogs`, {
    method: answers ? "POST" : "GET",
    headers: { "content-type": "application/json", "x-tessaline-token": host.token },
    body: answers ? JSON.stringify(answers) : undefined,
  });
  expect(response.status).toBe(200);
  return (await response.json()) as { kind: string }[];
}

async function pdfText(path: string): Promise<string> {
  const { stdout } = await run("pdftotext", ["-enc", "UTF-8", path, "-"]);
  return stdout.replace(/\s+/g, " ");
}

/** Every font of the file, and whether each is embedded ("yes" in pdffonts' emb column). */
async function fontsEmbedded(path: string): Promise<boolean[]> {
  const { stdout } = await run("pdffonts", [path]);
  // Columns: name type encoding emb sub uni object ID; the name and type may hold spaces, so
  // the three yes/no columns are read from the end.
  return stdout
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => line.trim().split(/\s+/).slice(-5, -2)[0] === "yes");
}

async function saveLatest(kind: "docx" | "pdf", style: typeof legalInUs | typeof plainA4): Promise<string | null> {
  return page.evaluate(([k, s]) => window.chatHarness!.saveLatest(k, s), [kind, style] as const);
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito, await freePort(), ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  const person = "eva.export@example.com";
  const password = await registeredPerson(cognito, person);
  host = await startHost({ home: freshHome(), env: cognitoEnv(cognito) });
  browser = await launchChromium();
  page = await openChatPage(browser, host);
  await page.evaluate(([url, who, secret]) => window.chatHarness!.setup(url, who, secret, null), [standin.url, person, password] as const);
  let view = await page.evaluate((q) => window.chatHarness!.ask(q), question);
  if (view.pending !== null) {
    await page.evaluate(() => window.chatHarness!.approve([]));
    view = await page.evaluate(() => window.chatHarness!.approve([]));
  }
  expect(view.problem).toBeNull();
  const answer = view.turns.at(-1)?.content ?? "";
  for (const value of originals) expect(answer, `${value} not restored in the answer`).toContain(value);
  expect(answer).toContain("- Privacy: ");
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

function expectTheAnswerItself(text: string) {
  for (const value of originals) expect(text, `${value} missing from the file`).toContain(value);
  expect(text).not.toMatch(placeholderPattern);
  expect(text).not.toContain("Sources and checks");
  expect(text).not.toContain("Privacy:");
  expect(text).not.toContain("Time saved");
}

describe("saving an answer through the real host", () => {
  it("writes a Word document LibreOffice reads with the real values and nothing else", async () => {
    const chosen = join(out, "letter.docx");
    await dialogs([{ kind: "save", path: chosen }]);
    expect(await saveLatest("docx", legalInUs)).toBe(chosen);
    const shown = (await dialogs()).at(-1);
    expect(shown).toEqual({
      kind: "save",
      title: "Save answer",
      suggestedName: expect.stringMatching(/\.docx$/),
      filter: { name: "Word document", extensions: ["docx"] },
    });

    const converted = mkdtempSync(join(tmpdir(), "tessaline-export-lo-"));
    await run(
      "soffice",
      [`-env:UserInstallation=file://${converted}/profile`, "--headless", "--convert-to", "pdf", "--outdir", converted, chosen],
      { timeout: 90_000 },
    );
    const pdf = join(converted, "letter.pdf");
    expectTheAnswerItself(await pdfText(pdf));
    const fonts = await fontsEmbedded(pdf);
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every(Boolean)).toBe(true);
  });

  it("writes a PDF with the real values, its fonts embedded and a sound structure", async () => {
    const chosen = join(out, "letter.pdf");
    await dialogs([{ kind: "save", path: chosen }]);
    expect(await saveLatest("pdf", plainA4)).toBe(chosen);
    expect((await dialogs()).at(-1)?.filter).toEqual({ name: "PDF", extensions: ["pdf"] });
    expectTheAnswerItself(await pdfText(chosen));
    const fonts = await fontsEmbedded(chosen);
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every(Boolean)).toBe(true);
    await run("qpdf", ["--check", chosen]);
  });

  it("writes a privacy receipt that names kinds and counts and none of the values", async () => {
    const chosen = join(out, "receipt.pdf");
    await dialogs([{ kind: "save", path: chosen }]);
    expect(await page.evaluate((s) => window.chatHarness!.saveReceipt(s), plainA4)).toBe(chosen);
    expect((await dialogs()).at(-1)?.suggestedName).toBe("Privacy receipt.pdf");
    const text = await pdfText(chosen);
    expect(text).toContain("Privacy receipt");
    expect(text).toContain("Questions answered: 1");
    expect(text).toContain("This receipt lists kinds and counts only.");
    // The privacy line of the answer's notes, with its counts, is the receipt's row.
    const answer = (await page.evaluate(() => window.chatHarness!.view())).turns.at(-1)?.content ?? "";
    const privacy = /- Privacy: (.*)$/m.exec(answer)?.[1] ?? "";
    expect(privacy).toMatch(/\d/);
    for (const word of privacy.split(/\s+/).filter((w) => /\w/.test(w))) expect(text).toContain(word);
    for (const value of originals) expect(text, `${value} is in the receipt`).not.toContain(value);
    expect(text).not.toContain(email.split("@")[0]!);
    expect(text).not.toMatch(placeholderPattern);
    await run("qpdf", ["--check", chosen]);
  });

  it("writes nothing for bad input, a cancel or a place that cannot be written", async () => {
    const before = readdirSync(out).sort();
    const shownBefore = (await dialogs()).length;

    const refused = await host.call("export_save", {
      suggestedName: "x",
      kind: "docx",
      contentBase64: Buffer.from("%PDF-1.7\n").toString("base64"),
    });
    expect(refused).toEqual({ status: 400, body: { code: "vault_error", message: "the document is not a valid file of that type" } });
    const wrongKind = await host.call("export_save", { suggestedName: "x", kind: "xlsx", contentBase64: "" });
    expect(wrongKind.body).toEqual({ code: "vault_error", message: "only Word and PDF files can be saved" });
    expect(await dialogs()).toHaveLength(shownBefore);

    await dialogs([{ kind: "save", path: null }]);
    expect(await saveLatest("pdf", plainA4)).toBeNull();

    writeFileSync(join(out, "not-a-folder"), "x");
    await dialogs([{ kind: "save", path: join(out, "not-a-folder", "letter.pdf") }]);
    const failure = await page.evaluate(() =>
      window.chatHarness!.saveLatest("pdf", { paper: "A4", serif: false }).then(
        () => null,
        (error: Error) => ({ name: error.name, message: error.message }),
      ),
    );
    expect(failure).toEqual({ name: "SaveFailed", message: "the file could not be saved: Not a directory" });
    expect(readdirSync(out).sort()).toEqual([...before, "not-a-folder"].sort());
  });
});
