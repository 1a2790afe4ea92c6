// An answer saved as a Word document and as a PDF from the chat screen, through the real host in
// serve mode, with the save dialog answered by the host's scripted double: the files on disk read
// back (the Word file through LibreOffice) with the real values, no placeholder, the notes about
// sources but none of the bookkeeping, fonts embedded, and a sound PDF structure. The privacy receipt from the chat's header names
// kinds and counts and none of the values; bad input and a cancelled dialog write nothing.
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { openChatScreen } from "./support/chatScreen";
import { binDir, freshHome, type Host, placeholderPattern, startHost } from "./support/host";
import { lookAt } from "./support/look";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";
const run = promisify(execFile);

const client = "Priya Sharma";
const email = "priya.sharma@kestrel-legal.example";
const iban = "DE89370400440532013000";
const originals = [client, email, iban];
// The conversation is named after the first 60 characters of its first question, and the
// receipt names the conversation: this question's opening holds none of the values.
const question = `Please write a short formal letter for the client file today. It goes to ${client} (${email}) and confirms the refund to IBAN ${iban}.`;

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

/** Whether each font of the file is embedded (pdffonts' "emb" column). */
async function fontsEmbedded(path: string): Promise<boolean[]> {
  const { stdout } = await run("pdffonts", [path]);
  // Columns end with: emb sub uni object ID; a name or type may hold spaces, so count from the end.
  return stdout
    .split("\n")
    .slice(2)
    .filter((line) => line.trim() !== "")
    .map((line) => line.trim().split(/\s+/).at(-5) === "yes");
}

const answer = () => page.getByTestId("turn-assistant").last();
const outcome = () => answer().locator(".save-answer").getByRole("status");

/** Presses a save button under the answer with the dialog answering `path`, and waits for the outcome. */
async function saveFromScreen(button: "Save as Word" | "Save as PDF", path: string | null): Promise<void> {
  await dialogs([{ kind: "save", path }]);
  const shownBefore = (await dialogs()).length;
  await answer().getByRole("button", { name: button }).click();
  await expect.poll(async () => (await dialogs()).length, { timeout: 30_000 }).toBe(shownBefore + 1);
  await answer().getByRole("button", { name: button, disabled: false }).waitFor({ timeout: 30_000 });
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  // The built interface talks to the stand-in at its usual address.
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  const person = "eva.export@example.com";
  const password = await registeredPerson(cognito, person);
  host = await startHost({ home: freshHome(), env: cognitoEnv(cognito) });
  browser = await launchChromium();

  page = await openChatScreen(browser, host, person, password);

  expect(await page.getByRole("button", { name: "Privacy receipt" }).count()).toBe(0);
  await page.getByTestId("question").fill(question);
  await page.getByTestId("send").click();
  await answer().waitFor({ timeout: 60_000 });
  const shown = (await answer().textContent()) ?? "";
  for (const value of originals) expect(shown, `${value} not restored on screen`).toContain(value);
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
  // What was hidden and the time saved are about how the answer was made here, not about it.
  expect(text).not.toContain("Privacy:");
  expect(text).not.toContain("Time saved");
}

describe("saving an answer from the chat screen", () => {
  it("writes a Word document LibreOffice reads with the real values and none of the bookkeeping", async () => {
    const chosen = join(out, "letter.docx");
    await saveFromScreen("Save as Word", chosen);
    expect(await outcome().textContent()).toBe(`Saved to ${chosen}`);
    expect((await dialogs()).at(-1)).toEqual({
      kind: "save",
      title: "Save answer",
      suggestedName: expect.stringMatching(/\.docx$/),
      filter: { name: "Word document", extensions: ["docx"] },
      // A fresh home without a documents folder of its own: the dialog opens in the home folder.
      folder: host.home,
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

  it("writes a PDF, pressed from the keyboard, with the real values, its fonts embedded and a sound structure", async () => {
    const chosen = join(out, "letter.pdf");
    await dialogs([{ kind: "save", path: chosen }]);
    await answer().getByRole("button", { name: "Save as PDF" }).focus();
    await page.keyboard.press("Enter");
    await expect.poll(async () => outcome().textContent(), { timeout: 30_000 }).toBe(`Saved to ${chosen}`);
    expect((await dialogs()).at(-1)?.filter).toEqual({ name: "PDF", extensions: ["pdf"] });
    expectTheAnswerItself(await pdfText(chosen));
    const fonts = await fontsEmbedded(chosen);
    expect(fonts.length).toBeGreaterThan(0);
    expect(fonts.every(Boolean)).toBe(true);
    await run("qpdf", ["--check", chosen]);
    await lookAt(page, "chat-answer-saved");
  });

  it("writes a privacy receipt that names kinds and counts and none of the values", async () => {
    const chosen = join(out, "receipt.pdf");
    await dialogs([{ kind: "save", path: chosen }]);
    const receipt = page.getByRole("button", { name: "Privacy receipt" });
    expect(await receipt.getAttribute("title")).toBe(
      "A PDF listing when each question was answered and what was hidden before it left. No content.",
    );
    await receipt.click();
    const said = page.locator(".receipt-button").getByRole("status");
    await expect.poll(async () => said.textContent(), { timeout: 30_000 }).toBe(`Saved to ${chosen}`);
    expect((await dialogs()).at(-1)?.suggestedName).toBe("Privacy receipt.pdf");

    const text = await pdfText(chosen);
    expect(text).toContain("Privacy receipt");
    expect(text).toContain("Questions answered: 1");
    expect(text).toContain("This receipt lists kinds and counts only.");
    // The privacy line of the answer's stored notes, with its counts, is the receipt's row.
    const [conversation] = (await host.call("conversation_list")).body as { id: string }[];
    const turns = (await host.call("conversation_turns", { conversationId: conversation?.id })).body as { role: string; content: string }[];
    const stored = turns.find((t) => t.role === "assistant")?.content ?? "";
    const privacy = (/^- Privacy: (.*)$/m.exec(stored)?.[1] ?? "").replace(/\s+/g, " ");
    expect(privacy).toMatch(/\d/);
    // Word by word: a table cell wraps, and pdftotext may read the columns' lines interleaved.
    for (const word of privacy.split(" ")) expect(text).toContain(word.replace(/[.,;:]$/, ""));
    for (const value of originals) expect(text, `${value} is in the receipt`).not.toContain(value);
    expect(text).not.toContain("priya");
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

    await saveFromScreen("Save as PDF", null);
    expect(await outcome().textContent()).toBe("");

    writeFileSync(join(out, "not-a-folder"), "x");
    await saveFromScreen("Save as PDF", join(out, "not-a-folder", "letter.pdf"));
    expect(await answer().locator(".save-answer").getByRole("alert").textContent()).toBe("the file could not be saved: Not a directory");
    expect(readdirSync(out).sort()).toEqual([...before, "not-a-folder"].sort());
    await answer().locator(".save-answer").scrollIntoViewIfNeeded();
    await lookAt(page, "chat-answer-save-failed");
  });
});
