// The documents screen in Chromium through the real host in serve mode, the real engine, the
// service stand-in and cognito-local: a scanned PDF read with its pages counted, one more word
// hidden in the preview and saved into a workspace, whose next question leaves with that word
// and the document's values hidden; a read cancelled midway keeps nothing; and each kind of bad
// file is refused in the engine's words with nothing stored. Reads are held by the test
// (ReadHold), so their progress and their cancelling are seen on any machine.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, rmSync, truncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { onboardByName, signInAndConsent } from "./support/chatScreen";
import { openChatPage } from "./support/chatPage";
import { answerOpenDialog, binDir, callOk, type Host, ReadHold, repoRoot, startHost } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import {
  cognitoEnv,
  registeredPerson,
  standinCompletions,
  startCognito,
  startStandin,
  signInAtHost,
  type Cognito,
} from "./support/standins";

const email = "nell.documents@example.com";
const workspaceId = "ws-harrow";
const scannedLetter = join(repoRoot, "tests", "e2e", "fixtures", "scanned-letter.pdf");
const files = mkdtempSync(join(tmpdir(), "tessaline-documents-"));

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";
const reads = new ReadHold();

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

async function showing(place: string): Promise<void> {
  await page.getByLabel("Showing").selectOption({ label: place });
}

/**
 * Presses "Read and check the file" until the read starts: until the destination's hidden words
 * are read, the screen refuses to scan (and says so), as a person pressing too soon would see.
 */
async function readAndCheck(): Promise<void> {
  const confirming = page.getByTestId("confirming");
  await expect
    .poll(async () => {
      if ((await confirming.count()) > 0) {
        await page.getByRole("button", { name: "Read and check the file" }).click();
      }
      return confirming.count();
    }, { timeout: 30_000 })
    .toBe(0);
}

/** Chooses `path` through the open dialog and starts reading it. */
async function addFile(path: string): Promise<void> {
  await answerOpenDialog(host, path);
  await page.getByRole("button", { name: /^Add (your first|another) document$/ }).click();
  await page.getByTestId("confirming").waitFor();
  await readAndCheck();
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito);
  password = await registeredPerson(cognito, email);
  host = await startHost({ env: { ...cognitoEnv(cognito), ...reads.env } });
  // What is set up here is the person's, in their own vault.
  await signInAtHost(host, email, password);
  browser = await launchChromium();
  const now = new Date().toISOString();
  await call("workspace_save", {
    record: { id: workspaceId, name: "Harrow estate", description: "", createdAt: now, updatedAt: now },
  });

  // Signed out again (what was set up stays in the person's vault), so the page signs in itself.
  await host.call("auth_sign_out");

  page = await newWindowPage(browser);
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await onboardByName(page, "Nell");
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Documents" }).click();
  await page.getByTestId("documents-screen").waitFor();
});

afterAll(async () => {
  reads.release();
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
  rmSync(files, { recursive: true, force: true });
});

describe("the documents screen", () => {
  it("reads a scanned PDF with visible progress, hides one more word, saves it, and the workspace's next question hides both", async () => {
    await showing("Harrow estate");
    await page.getByTestId("no-documents").waitFor();
    await lookAt(page, "documents-choose");

    await answerOpenDialog(host, scannedLetter);
    await page.getByRole("button", { name: "Add your first document" }).click();
    await page.getByTestId("confirming").waitFor();
    expect(await page.getByRole("radio", { name: /Harrow estate/ }).isChecked()).toBe(true);
    await lookAt(page, "documents-confirm");
    reads.hold();
    await readAndCheck();

    // The bar moves as pages are read: held before the first page, then after one.
    const bar = page.getByRole("progressbar", { name: "Pages read" });
    await bar.waitFor({ timeout: 60_000 });
    expect(await bar.getAttribute("aria-valuemax")).toBe("6");
    expect(await bar.getAttribute("aria-valuenow")).toBe("0");
    reads.letThrough(1);
    await expect.poll(() => bar.getAttribute("aria-valuenow"), { timeout: 120_000, interval: 200 }).toBe("1");
    await lookAt(page, "documents-reading");
    reads.release();

    await page.getByTestId("review").waitFor({ timeout: 180_000 });
    expect(await page.getByTestId("review").textContent()).toContain("Nothing has been kept yet.");
    expect(await page.getByText("Needed image reading").locator("xpath=..").textContent()).toContain("Yes");
    await lookAt(page, "documents-review");

    // One more word hidden from the preview: the scan is stale until the preview is updated.
    await page.getByTestId("word-picker").getByRole("button", { name: "INVOICE", exact: true }).first().click();
    await page.getByTestId("stale-notice").waitFor();
    await page.getByRole("button", { name: "Save to Harrow estate" }).click();
    await page
      .getByTestId("documents-message")
      .filter({
        hasText: "Your hidden words changed after this scan. Update the preview so they are applied, then save.",
      })
      .waitFor();
    await page.getByRole("button", { name: "Update preview" }).click();
    await page.getByTestId("stale-notice").waitFor({ state: "detached", timeout: 60_000 });
    expect(await page.getByTestId("word-picker").textContent()).not.toContain("INVOICE");

    await page.getByRole("button", { name: "Save to Harrow estate" }).click();
    await page.getByText("Saved to Harrow estate. You can close this now.").waitFor({ timeout: 30_000 });
    await lookAt(page, "documents-saved");
    await page.getByRole("button", { name: "Done" }).click();
    await page.getByTestId("document-list").waitFor();
    expect(await page.getByTestId("document-list").textContent()).toContain("scanned-letter.pdf");
    expect(await page.getByTestId("idle-terms").textContent()).toContain("INVOICE");
    await lookAt(page, "documents-list");

    // The workspace's next question: the word and the document's values leave as placeholders.
    const chat = await openChatPage(browser, host);
    await chat.evaluate(
      ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
      [standin.url, email, password, workspaceId] as const,
    );
    let view = await chat.evaluate(() =>
      window.chatHarness!.ask("Summarise the INVOICE for Margaret Thornton and the witness statement of Peter Okafor."),
    );
    if (view.pending !== null) {
      await chat.evaluate(() => window.chatHarness!.approve([]));
      view = await chat.evaluate(() => window.chatHarness!.approve([]));
    }
    const sent = (await standinCompletions(standin.url)).at(-1) ?? "";
    expect(sent.length).toBeGreaterThan(0);
    for (const original of ["INVOICE", "Margaret Thornton", "Peter Okafor"]) expect(sent).not.toContain(original);
    await chat.context().close();
  }, 400_000);

  it("stores nothing when the read is cancelled midway", async () => {
    await showing("Global memory");
    // Held before its first page, so the read is still going when Cancel is pressed.
    const long = join(files, "long-letter.pdf");
    copyFileSync(scannedLetter, long);
    reads.hold();
    await addFile(long);
    await page.getByRole("progressbar", { name: "Pages read" }).waitFor({ timeout: 60_000 });
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByTestId("no-documents").waitFor({ timeout: 60_000 });
    reads.release();
    expect(await page.getByTestId("engine-problem").count()).toBe(0);
    expect(await call<unknown[]>("document_list", { workspaceId: null })).toEqual([]);
    // The engine carries on: the next read works.
    const small = join(files, "note.txt");
    writeFileSync(small, "A short note for the file.\n");
    await addFile(small);
    await page.getByTestId("review").waitFor({ timeout: 60_000 });
    await page.getByRole("button", { name: "Discard" }).click();
    await page.getByTestId("no-documents").waitFor();
  }, 200_000);

  it("refuses bad files in clear words and stores nothing", async () => {
    await showing("Global memory");
    const plain = join(files, "plain.pdf");
    copyFileSync(scannedLetter, plain);
    const locked = join(files, "locked.pdf");
    execFileSync("qpdf", ["--encrypt", "user-pw", "owner-pw", "256", "--", plain, locked]);
    const corrupt = join(files, "corrupt.pdf");
    writeFileSync(corrupt, "%PDF-1.7\nthis is not really a PDF at all\n");
    const empty = join(files, "empty.txt");
    writeFileSync(empty, "");
    const huge = join(files, "huge.txt");
    writeFileSync(huge, "");
    truncateSync(huge, 201 * 1024 * 1024); // sparse: nothing is written to the disk
    const cases: [string, string][] = [
      [corrupt, "This PDF is damaged and could not be opened."],
      [locked, "This PDF is protected by a password, so it cannot be read."],
      [empty, "The file is empty, so there is nothing to read."],
      [huge, "The file is larger than 200 MB, which is more than Tessaline can read at once."],
      [join(files, "gone-before-reading.docx"), "The file could not be found. It may have been moved, renamed or deleted."],
    ];
    for (const [path, words] of cases) {
      await addFile(path);
      await expect.poll(() => page.getByTestId("engine-problem").textContent(), { timeout: 60_000 }).toContain(words);
    }
    await lookAt(page, "documents-refused");
    expect(await call<unknown[]>("document_list", { workspaceId: null })).toEqual([]);

    // The same file twice into one place: the second save is refused and nothing is added.
    const twice = join(files, "twice.txt");
    writeFileSync(twice, "Minutes of the Harrow estate meeting.\n");
    for (const round of [1, 2]) {
      await addFile(twice);
      await page.getByTestId("review").waitFor({ timeout: 60_000 });
      await page.getByRole("button", { name: "Save to Global memory" }).click();
      if (round === 1) {
        await page.getByText("Saved to Global memory. You can close this now.").waitFor();
        await page.getByRole("button", { name: "Done" }).click();
      } else {
        await page
          .getByTestId("documents-message")
          .filter({ hasText: /^that document is already stored in this place$/ })
          .waitFor();
        await lookAt(page, "documents-saved-twice");
        await page.getByRole("button", { name: "Discard" }).click();
      }
    }
    expect(await call<unknown[]>("document_list", { workspaceId: null })).toHaveLength(1);
  }, 300_000);
});
