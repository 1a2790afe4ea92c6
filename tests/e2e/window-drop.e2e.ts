// A file dragged from another program onto the real window under Xvfb: file_drag offers it as a
// file manager does and moves the X pointer with XTest, so the whole XDND exchange runs between
// two processes as it does on a desktop. The documents screen takes the dropped file in its first
// step, reads it with the real engine, and keeps nothing until save; a folder dropped is refused
// in words. Reads are held by the test (ReadHold) so they are seen under way on any machine.
// Pictures in test-artifacts/window-drop/; the drop zone, plain and lit, passes axe.
import { spawn } from "node:child_process";
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { binDir, ReadHold, repoRoot } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";
import { Person, seriousViolationsIn, startWindow, startsReading, type DrivenWindow } from "./support/window";

const email = "nell.okafor@example.com";
const scannedLetter = join(repoRoot, "tests", "e2e", "fixtures", "scanned-letter.pdf");
const screen = '[data-testid="documents-screen"]';

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let window: DrivenWindow;
let person: Person;
const reads = new ReadHold();

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080);
  const password = await registeredPerson(cognito, email);
  window = await startWindow({ env: { ...cognitoEnv(cognito), ...reads.env } });
  person = new Person(window);
  await person.signsInToHome(email, password);
});

afterAll(async () => {
  reads.release();
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

/**
 * Drags `path` from another window onto the middle of the element with this test id; answers
 * how the drag ended. The file is held over the window until `meanwhile` (checks of what the
 * screen shows during the drag) is done, however long the window takes to show it.
 */
async function dragsOnto(
  testId: string,
  path: string,
  meanwhile?: () => Promise<void>,
): Promise<{ dropped: boolean; why: string }> {
  const at = await window.script<{ x: number; y: number }>(
    `const r = (await byTestId(args.id, 20000, false)).getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    { id: testId },
  );
  const child = spawn(join(binDir, "file_drag"), [path, "Tessaline AI", String(at.x), String(at.y)], {
    stdio: ["pipe", "pipe", "pipe"],
  });
  let out = "";
  let err = "";
  let over: () => void = () => undefined;
  const isOver = new Promise<void>((resolve) => (over = resolve));
  child.stdout.on("data", (d: Buffer) => {
    out += d.toString();
    if (out.split("\n").includes("over")) over();
  });
  child.stderr.on("data", (d: Buffer) => (err += d.toString()));
  child.stdin.on("error", () => undefined); // it may have ended already: its answer says why
  const exited = new Promise<number | null>((resolve) => child.once("exit", resolve));
  // Over the window (or ended without getting there, which the answer below reports).
  await Promise.race([isOver, exited]);
  try {
    if (child.exitCode === null) await meanwhile?.();
  } finally {
    child.stdin.end("drop\n");
  }
  const code = await exited;
  const last = out.trim().split("\n").pop() ?? "";
  if (code !== 0 || last === "") throw new Error(`file_drag ended ${code}: ${out} ${err}`);
  return JSON.parse(last) as { dropped: boolean; why: string };
}

/** What the host tells the page as a file comes over the window (`over`) or leaves it. */
async function fileOver(over: boolean): Promise<void> {
  await window.script(
    `const detail = JSON.stringify({ name: "document.dragging", detail: { over: args.over } });
     document.dispatchEvent(new CustomEvent("tessaline-host-event", { detail }));
     return true;`,
    { over },
  );
}

/** What the vault keeps in Global memory, asked of the host over the window's own bridge. */
async function storedNames(): Promise<string[]> {
  const raw = await window.script<string>(
    `return await window.webkit.messageHandlers.ipc.postMessage({ cmd: "document_list", args: { workspaceId: null } });`,
  );
  const answer = JSON.parse(raw) as { ok: boolean; value: { filename: string }[] };
  expect(answer.ok).toBe(true);
  return answer.value.map((d) => d.filename);
}

describe("dropping a file onto the real window", () => {
  it("offers a drop zone on the documents screen, plain and lit, that passes axe", async () => {
    await person.clicksButton("Documents", 'nav[aria-label="Main"]');
    expect(await person.textOf("drop-zone")).toContain("Or drop a file onto this window");
    await window.picture("window-drop", "1-drop-zone");
    expect(await seriousViolationsIn(window)).toEqual([]);
    // Lit as it is while a file is dragged over the window, on the host's own event for that
    // (the real drags below are checked lit while held, but not looked at by axe).
    await fileOver(true);
    await person.seesText("Drop it to add it to Global memory", '[data-testid="drop-zone"]');
    await window.picture("window-drop", "2-drop-zone-lit");
    expect(await seriousViolationsIn(window)).toEqual([]);
    await fileOver(false);
    await person.seesText("Or drop a file onto this window", '[data-testid="drop-zone"]');
  });

  it("refuses a folder in words", async () => {
    const folder = mkdtempSync(join(tmpdir(), "tessaline-drop-"));
    const drag = await dragsOnto("drop-zone", folder, async () => {
      await person.seesText("Drop it to add it to Global memory", '[data-testid="drop-zone"]');
    });
    expect(drag.dropped).toBe(true);
    await person.seesText("Only a file on this computer can be added, not a folder.", screen);
    expect(await person.textsOf("confirming")).toEqual([]);
  });

  it("reads a scanned PDF dropped from another program, and keeps nothing until save", async () => {
    reads.hold();
    const drag = await dragsOnto("drop-zone", scannedLetter, async () => {
      // Lit while the file is over the window.
      await person.seesText("Drop it to add it to Global memory", '[data-testid="drop-zone"]');
    });
    expect(drag).toEqual({ dropped: true, why: "" });
    expect(await person.textOf("confirming")).toContain("Step 2 of 4 · scanned-letter.pdf");
    await window.picture("window-drop", "3-dropped");
    await startsReading(window);
    // The read is seen under way, held before its first page, then ends in review once let go.
    expect(await person.textOf("reading")).toContain("Reading scanned-letter.pdf");
    await person.sees("progressbar", "Pages read");
    await window.picture("window-drop", "4-reading");
    reads.release();
    await expect.poll(async () => (await person.textsOf("review")).length, { timeout: 240_000, interval: 200 }).toBe(1);
    expect(await person.textOf("review")).toContain("Nothing has been kept yet.");
    expect(await storedNames()).toEqual([]);
    await window.picture("window-drop", "5-review");

    // One more word hidden: save is refused until the preview is updated, then one press saves.
    await person.clicksButton("INVOICE", '[data-testid="word-picker"]');
    await person.textOf("stale-notice");
    await person.clicksButton("Save to Global memory");
    expect(await person.textOf("documents-message")).toBe(
      "Your hidden words changed after this scan. Update the preview so they are applied, then save.",
    );
    await person.clicksButton("Update preview");
    await person.waitsUntilGone("stale-notice");
    await person.clicksButton("Save to Global memory");
    await person.seesText("Saved to Global memory. You can close this now.", screen);
    expect(await storedNames()).toEqual(["scanned-letter.pdf"]);
    await person.clicksButton("Done");
    expect(await person.textOf("document-list")).toContain("scanned-letter.pdf");
  }, 300_000);

  it("refuses a second file dropped while one is being read", async () => {
    // Held before its first page, so the read is still going while the second file is dragged in.
    const long = join(mkdtempSync(join(tmpdir(), "tessaline-drop-")), "long-letter.pdf");
    copyFileSync(scannedLetter, long);
    reads.hold();
    expect((await dragsOnto("drop-zone", long)).dropped).toBe(true);
    await person.textOf("confirming");
    await startsReading(window);
    await person.sees("progressbar", "Pages read");

    const drag = await dragsOnto("reading", scannedLetter, async () => {
      // While the file is over the window, the screen says why it will not take it.
      await person.textOf("drop-refused");
      await window.picture("window-drop", "6-drop-refused");
    });
    expect(drag).toEqual({ dropped: false, why: "the target refused the drop" });
    expect(await person.textOf("reading")).toContain("Reading long-letter.pdf");
    await person.waitsUntilGone("drop-refused");
    // Cancel stops the held read; nothing of it is kept.
    await person.clicksButton("Cancel");
    await person.textOf("document-list");
    expect(await storedNames()).toEqual(["scanned-letter.pdf"]);
    reads.release();
  }, 300_000);
});
