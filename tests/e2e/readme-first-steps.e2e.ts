// The README's "What to try first", word for word, from a fresh home: what `make run` runs after
// its build (scripts/run.sh, with the stand-ins it starts), the real window under Xvfb. The
// sign-up code is read where the README says it is printed, "Send a new code" brings a fresh
// one there, and a wrong password is answered with the words for wrong credentials. Then a
// workspace, a Word file with one more word hidden, a question through "Check my question first"
// that leaves in placeholders and comes back with the real values, saved as a PDF with its
// privacy receipt; then the window is closed and started again, and everything is as it was
// left. Pictures in test-artifacts/readme/.
import { execFile, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, placeholderPattern, repoRoot } from "./support/host";
import { holdPort } from "./support/standins";
import { Person, driveWindow, savesReviewInto, startsReading, type DrivenWindow } from "./support/window";
import { promisify } from "node:util";

const readme = readFileSync(join(repoRoot, "README.md"), "utf8");
const email = "priya.readme@example.com";
const password = "readme-password-1";
const clientName = "Rajesh Kumar Iyer";
const accountNumber = "50100234567891";
const place = "Iyer refund";
const saved = mkdtempSync(join(tmpdir(), "tessaline-readme-"));
const run = promisify(execFile);

let home: string;
let releasePorts: (() => void)[] = [];
let window: DrivenWindow;
let person: Person;
let pictures = 0;

const mainNavigation = 'nav[aria-label="Main"]';

/** `make run` after its build: scripts/run.sh, in its own process group so stopping ends the stand-ins too. */
async function makeRun(): Promise<void> {
  // A fresh home as a new user has it: nothing of this test's own environment points elsewhere.
  // The offline answerer, which quotes the material, lets the answer be checked word for word;
  // make run's local model is local-model-answers.e2e.ts's (and would be set up anew per home).
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    DISPLAY: process.env.DISPLAY,
    HOME: home,
    TESSALINE_LOCAL_MODEL: "0",
  };
  for (const name of ["DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "LANG"]) {
    if (process.env[name] !== undefined) env[name] = process.env[name];
  }
  const child = spawn(join(repoRoot, "scripts", "run.sh"), ["--drive", "127.0.0.1:0"], {
    cwd: repoRoot,
    env,
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  window = await driveWindow(child, home, true);
  person = new Person(window);
}

/** Stops what `make run` started and waits until its ports are free again. */
async function closeWindow(): Promise<void> {
  await window.stop();
  for (const url of ["http://127.0.0.1:9229/health", "http://127.0.0.1:8080/"]) {
    await expect
      .poll(async () => fetch(url).then(() => "answering", () => "free"), { timeout: 30_000, interval: 200 })
      .toBe("free");
  }
}

async function picture(name: string): Promise<void> {
  pictures += 1;
  await window.picture("readme", `${String(pictures).padStart(2, "0")}-${name}`);
}

/** Where the README says the code is printed, with "~" as this home. */
function codeLog(): string {
  const said = /the six-digit code is printed in `~\/([^`]+)`/.exec(readme);
  expect(said, "the README says where the code is printed").not.toBeNull();
  return join(home, said![1]!);
}

/** The codes printed in that log so far, oldest first. */
function printedCodes(): string[] {
  if (!existsSync(codeLog())) return [];
  return [...readFileSync(codeLog(), "utf8").matchAll(/Code:\s+(\d{6})/g)].map((m) => m[1]!);
}

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  expect(existsSync(join(repoRoot, "build", "bin", "tessaline")), "make build first").toBe(true);
  home = freshHome();
  // The stand-ins of `make run` listen on fixed ports: other runs on this machine wait for them.
  releasePorts = [await holdPort(8080), await holdPort(9229)];
});

afterAll(async () => {
  await window?.stop();
  for (const release of releasePorts) release();
});

describe("the README's first steps", () => {
  it('1. `make run`, then "New to Tessaline? Create an account", with the code where the README says', async () => {
    expect(readme).toContain('1. `make run`, then "New to Tessaline? Create an account"');
    await makeRun();
    await person.seesHeading("Sign in");
    await person.clicksButton("New to Tessaline? Create an account");
    await person.types("Your email", email);
    await person.types("Choose a password", password);
    await person.clicksButton("Create account");
    await person.seesHeading("Check your email");
    await expect.poll(() => printedCodes().length, { timeout: 20_000 }).toBe(1);
    const first = printedCodes()[0]!;

    // "Send a new code" brings a fresh one to the same place; the first no longer counts.
    await person.clicksButton("Send a new code");
    await person.seesText(`We sent a new code to ${email}.`);
    await expect.poll(() => printedCodes().length, { timeout: 20_000 }).toBe(2);
    const fresh = printedCodes()[1]!;
    await picture("check-your-email");
    if (fresh !== first) {
      await person.types("Your code", first);
      await person.clicksButton("Confirm and sign in");
      expect(await person.textOf("sign-in-problem")).toBe("That code is not right. Check it and type it again.");
    }
    await person.types("Your code", fresh);
    await person.clicksButton("Confirm and sign in");

    expect(readme).toContain('"I agree", and the first questions (say, a lawyer in India)');
    await person.seesHeading("Before you start");
    await person.ticksEveryBox();
    await person.clicksButton("I agree");
    await person.onboardsAsLawyerInIndia("Priya");
    expect(await person.textOf("home")).toMatch(/, Priya/);
    await picture("home");
  }, 240_000);

  it("2. a workspace, a Word file with one more word hidden, and a checked question about a client", async () => {
    expect(readme).toContain("2. Create a workspace, add a scanned PDF or a Word file to it in Documents (hide one more word in the preview)");
    await person.clicksButton("Workspaces", mainNavigation);
    await person.types("Name, such as a client or project", place);
    await person.clicksButton("Create");
    await person.seesHeading(place);

    await person.clicksButton("Documents", mainNavigation);
    await person.textOf("documents-screen");
    await window.answerDialogs([{ kind: "open", path: join(repoRoot, "tests", "e2e", "fixtures", "client-statement.docx") }]);
    await person.clicksButton(/^Add (your first|another) document$/);
    await person.textOf("confirming");
    await person.clicks("radio", new RegExp(place));
    await startsReading(window);
    await expect.poll(async () => (await person.textsOf("review")).length, { timeout: 240_000 }).toBe(1);
    await person.clicksButton("disputed", '[data-testid="word-picker"]');
    await person.clicksButton("Update preview");
    await person.waitsUntilGone("stale-notice");
    await savesReviewInto(window, place);
    await person.clicksButton("Done");

    expect(readme).toContain('then in Chat tick "Check my question first" and ask about a client by name and account number');
    await person.clicksButton("Chat", mainNavigation);
    await person.textOf("chat-screen");
    await person.clicksButton("New chat");
    await person.typesTestId("scope-picker", place);
    await person.ticksTestId("check-my-question");
    await person.typesTestId("question", `Draft a short reply to ${clientName} about the refund to account number ${accountNumber}.`);
    await person.clicksTestId("send");
    await person.textOf("gate-outbound");
    await person.clicksButton("Apply and check");
    await person.sees("button", "Send this");
    const outbound = await person.exactTextOf("gate-outbound");
    await picture("gate");
    await person.clicksButton("Send this");
    await expect.poll(async () => (await person.textsOf("turn-assistant")).length, { timeout: 60_000 }).toBe(1);
    expect(outbound).toMatch(placeholderPattern);
    for (const original of [clientName, accountNumber, "disputed"]) expect(outbound).not.toContain(original);
    expect(await person.textOf("turn-assistant")).toContain(clientName);

    expect(readme).toContain("ready to save as a PDF with its privacy receipt");
    const answerPdf = join(saved, "reply.pdf");
    await window.answerDialogs([{ kind: "save", path: answerPdf }]);
    await person.clicksButton("Save as PDF", '[data-testid="turn-assistant"]');
    await person.seesText(`Saved to ${answerPdf}`, '[data-testid="turn-assistant"]');
    const receiptPdf = join(saved, "receipt.pdf");
    await window.answerDialogs([{ kind: "save", path: receiptPdf }]);
    await person.clicksButton("Privacy receipt");
    await person.seesText(`Saved to ${receiptPdf}`, ".receipt-button");
    const { stdout: answerText } = await run("pdftotext", ["-enc", "UTF-8", answerPdf, "-"]);
    expect(answerText.replace(/\s+/g, " ")).toContain(clientName);
    const { stdout: receipt } = await run("pdftotext", ["-enc", "UTF-8", receiptPdf, "-"]);
    expect(receipt).not.toContain(clientName);
    await picture("answer");
  }, 400_000);

  it("3. close the window and `make run` again: everything is as you left it", async () => {
    expect(readme).toContain("3. Close the window and `make run` again: everything is as you left it.");
    await closeWindow();
    await makeRun();
    expect(await person.textOf("home")).toMatch(/, Priya/);
    await person.clicksButton("Workspaces", mainNavigation);
    await person.seesHeading(place);
    await person.clicksButton("Chat", mainNavigation);
    expect(await person.textOf("conversation-list")).toContain("Draft a short reply");
    await picture("after-restart");

    // Signing in again after a wrong password: the words for wrong credentials, not a weak one.
    await person.clicksButton("Sign out");
    await person.seesHeading("Sign in");
    await person.types("Your email", email);
    await person.types("Your password", "wrong-password-1");
    await person.clicksButton("Sign in");
    expect(await person.textOf("sign-in-problem")).toBe("That email and password do not match. Check them and try again.");
    await picture("wrong-password");
    await person.types("Your password", password);
    await person.clicksButton("Sign in");
    await person.textOf("home");
    await person.clicksButton("Workspaces", mainNavigation);
    await person.seesHeading(place);
  }, 240_000);
});
