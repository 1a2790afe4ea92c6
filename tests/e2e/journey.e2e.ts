// The whole product as a new person meets it, in the real window under Xvfb with the real
// engine, cognito-local and the service stand-in: sign up, confirm, consent, onboard as a lawyer
// in India, create a workspace for a client, add a scanned PDF and a Word file into it with one
// more word hidden, ask about the client through the privacy gate and read the answer restored,
// save it as a PDF with its privacy receipt, run a suggested command and share its output, find
// nothing of the
// client in a second workspace, then close the app and start it again to find everything as it
// was left. After every step the stand-in's recorded requests are read: none may carry an
// original value of the client (the question and the command output name them). Each step keeps
// a picture in test-artifacts/journey/, shown in order in docs/tour.md.
import { execFile } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, placeholderPattern, ReadHold, repoRoot } from "./support/host";
import { cognitoEnv, standinCompletions, startCognito, startStandin, steerStandin, type Cognito } from "./support/standins";
import { Person, savesReviewInto, seriousViolationsIn, startWindow, startsReading, type DrivenWindow } from "./support/window";

const email = "asha.menon@example.com";
const password = "journey-password-1";
// The client's own values: the stand-in must never see one of them.
const clientName = "Rajesh Kumar Iyer";
const accountNumber = "50100234567891";
// The scanned letter names other people and the word the person hides; none may leave either.
const originals = [clientName, accountNumber, "Iyer", "Margaret Thornton", "Peter Okafor", "INVOICE"];
const fixtures = join(repoRoot, "tests", "e2e", "fixtures");
const scannedLetter = join(fixtures, "scanned-letter.pdf");
const statement = join(fixtures, "client-statement.docx");
const saved = mkdtempSync(join(tmpdir(), "tessaline-journey-"));
const run = promisify(execFile);
const firstPlace = "Harbour claim";
const secondPlace = "Lease review";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;
const reads = new ReadHold();

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  home = freshHome();
});

afterAll(async () => {
  reads.release();
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

async function openWindow(): Promise<void> {
  window = await startWindow({ home, env: { ...cognitoEnv(cognito), ...reads.env } });
  person = new Person(window);
}

/** Keeps the step's picture as test-artifacts/journey/NN-name.png. */
async function picture(name: string): Promise<void> {
  pictures += 1;
  await window.picture("journey", `${String(pictures).padStart(2, "0")}-${name}`);
}

function standinRequests(): Promise<string[]> {
  return standinCompletions(standin.url);
}

/** The text of the last question the stand-in received. */
async function lastSentText(): Promise<string> {
  const last = (await standinRequests()).at(-1);
  if (last === undefined) throw new Error("nothing reached the stand-in");
  return (JSON.parse(last) as { messages: { content: string }[] }).messages[0]?.content ?? "";
}

const mainNavigation = 'nav[aria-label="Main"]';

async function createWorkspace(name: string): Promise<void> {
  await person.clicksButton("Workspaces", mainNavigation);
  await person.types("Name, such as a client or project", name);
  await person.clicksButton("Create");
  await person.seesHeading(name);
}

/** The answers in the conversation on screen (the gate hides them while it is open). */
async function answerCount(): Promise<number> {
  return (await person.textsOf("turn-assistant")).length;
}

/**
 * Passes the gate as a person does: Apply and check, then Send this; waits for the answer after
 * the `answers` there were before, and answers the exact text sent.
 */
async function passGate(answers: number, gatePicture?: string, check?: () => Promise<void>): Promise<string> {
  // The text before any decision, then, once applied, exactly what will leave.
  await person.textOf("gate-outbound");
  await check?.();
  await person.clicksButton("Apply and check");
  await person.sees("button", "Send this");
  const outbound = await person.exactTextOf("gate-outbound");
  if (gatePicture) await picture(gatePicture);
  await person.clicksButton("Send this");
  await expect.poll(async () => (await person.textsOf("turn-assistant")).length, { timeout: 60_000 }).toBe(answers + 1);
  return outbound;
}

/** Asks in a workspace on a new chat with the gate on; answers the exact text the gate showed. */
async function askThroughGate(place: string, question: string, gatePicture?: string, check?: () => Promise<void>): Promise<string> {
  await person.clicksButton("Chat", mainNavigation);
  await person.textOf("chat-screen");
  await person.clicksButton("New chat");
  await person.typesTestId("scope-picker", place);
  await person.ticksTestId("check-my-question");
  await person.typesTestId("question", question);
  await person.clicksTestId("send");
  return passGate(0, gatePicture, check);
}

interface ShownRow {
  placeholder: string;
  original: string;
}

/**
 * The rows of what was hidden in `scope` once every row has its words (read from the page, or put
 * back by the local restore); a row still looking its words up, or unable to, fails.
 */
async function rowsWithTheirWords(scope: string): Promise<ShownRow[]> {
  return window.script<ShownRow[]>(
    `const read = () => [...document.querySelectorAll(args.scope + " .hidden-row")].map((row) => ({
       placeholder: row.querySelector(".hidden-placeholder")?.textContent ?? "",
       original: row.querySelector(".hidden-original")?.textContent ?? "",
     }));
     await waitUntil("every row's words", () => { const rows = read(); return rows.length > 0 && rows.every((r) => r.original !== "" && !/Looking it up/.test(r.original)); }, 30000);
     return read();`,
    { scope },
  );
}

/** Every request the stand-in recorded so far, as the text that arrived; none holds an original. */
async function standinSawNoOriginal(): Promise<void> {
  for (const request of await standinRequests()) {
    for (const original of originals) expect(request, "an original reached the service").not.toContain(original);
  }
}

async function pdfText(path: string): Promise<string> {
  const { stdout } = await run("pdftotext", ["-enc", "UTF-8", path, "-"]);
  return stdout.replace(/\s+/g, " ");
}

/**
 * Adds a file through the open dialog into the first workspace and waits until it is read. With
 * `progressPicture` (a scanned file) the read is held before its first page until its pages
 * bar is seen and pictured.
 */
async function addsDocument(path: string, progressPicture?: string): Promise<void> {
  await window.answerDialogs([{ kind: "open", path }]);
  await person.clicksButton(/^Add (your first|another) document$/);
  await person.textOf("confirming");
  await person.clicks("radio", new RegExp(firstPlace));
  if (progressPicture) reads.hold();
  await startsReading(window);
  if (progressPicture) {
    await person.sees("progressbar", "Pages read");
    await picture(progressPicture);
    reads.release();
  }
  await expect.poll(async () => (await person.textsOf("review")).length, { timeout: 240_000, interval: 200 }).toBe(1);
}

/** Saves the reviewed file into the first workspace and closes the review. */
async function savesIntoWorkspace(): Promise<void> {
  await savesReviewInto(window, firstPlace);
  await person.clicksButton("Done");
}

async function homeReached(): Promise<void> {
  await person.textOf("home");
}

describe("the product as a person uses it, in the real window", () => {
  it("starts on a fresh install and signs a new person up against cognito-local", async () => {
    await openWindow();
    await person.seesHeading("Sign in");
    await picture("sign-in");
    // Only the journey that started the window can drive it: not without the run's token, and
    // never from a page (which sends an Origin).
    const probe = "return 1;";
    expect((await fetch(`${window.control}/drive/script`, { method: "POST", body: probe })).status).toBe(403);
    const fromPage = await fetch(`${window.control}/drive/script`, {
      method: "POST",
      headers: { "x-tessaline-token": window.token, origin: "http://127.0.0.1:8080" },
      body: probe,
    });
    expect(fromPage.status).toBe(403);

    await person.clicksButton("New to Tessaline? Create an account");
    await person.seesHeading("Create your account");
    await person.types("Your email", email);
    await person.types("Choose a password", password);
    await picture("sign-up");
    await person.clicksButton("Create account");
    await person.seesHeading("Check your email");
    await picture("check-your-email");
    await standinSawNoOriginal();
  });

  it("confirms with the emailed code and accepts the consent notice", async () => {
    const code = cognito.userByEmail(email)?.code ?? "";
    expect(code).toMatch(/^\d{6}$/);
    await person.types("Your code", code);
    await person.clicksButton("Confirm and sign in");
    await person.seesHeading("Before you start");
    await picture("consent");
    expect(await person.isDisabled("I agree")).toBe(true);
    expect(await person.ticksEveryBox()).toBeGreaterThan(0);
    await person.clicksButton("I agree");
    await standinSawNoOriginal();
  });

  it("onboards as a lawyer practising in India and reaches home", async () => {
    await person.seesHeading("A few quick things");
    await person.types("What should we call you?", "Asha");
    await person.types("What kind of work do you do?", "lawye", "combobox");
    await person.sees("listbox", "Occupations");
    await person.presses("What kind of work do you do?", "Enter", "combobox");
    expect(await person.valueOf("What kind of work do you do?", "combobox")).toBe("Lawyer");
    await picture("onboarding-you");
    await person.clicksButton("Continue");

    await person.seesHeading("Where do you practise?");
    await person.clicks("radio", /^India/);
    await person.types("State or union territory (optional)", "Kerala");
    await picture("onboarding-practice");
    await person.clicksButton("Finish");
    await homeReached();
    expect(await person.textOf("home")).toMatch(/, Asha/);
    await picture("home");
    await standinSawNoOriginal();
  });

  it("creates a workspace for a client", async () => {
    await createWorkspace(firstPlace);
    await picture("workspace");
    await standinSawNoOriginal();
  });

  it("adds a scanned PDF and a Word file into the workspace, with progress seen and one more word hidden", async () => {
    await person.clicksButton("Documents", mainNavigation);
    await person.textOf("documents-screen");
    // Show the client's workspace, so what is kept there is listed after.
    await window.script(
      `const select = document.querySelector(".documents-head select");
       const option = [...select.options].find((o) => norm(o.textContent) === args.place);
       setValue(select, option.value);
       return true;`,
      { place: firstPlace },
    );
    await person.textOf("no-documents");
    await picture("documents");
    await addsDocument(scannedLetter, "documents-reading");
    expect(await person.textOf("review")).toContain("Nothing has been kept yet.");
    await picture("documents-review");
    // Each placeholder of the preview says what it hides, put back from the scan on this computer.
    const found = await rowsWithTheirWords('[data-testid="review-rows"]');
    for (const row of found) expect(row.original, row.placeholder).not.toMatch(/Could not be shown/);
    expect(found.map((r) => r.original).join(" | ")).toContain("Margaret Thornton");
    expect(await seriousViolationsIn(window), "the review: serious accessibility faults").toEqual([]);
    // One more word hidden from the preview, applied before it is kept.
    await person.clicksButton("INVOICE", '[data-testid="word-picker"]');
    await person.textOf("stale-notice");
    await person.clicksButton("Update preview");
    await person.waitsUntilGone("stale-notice");
    expect(await person.textOf("word-picker")).not.toContain("INVOICE");
    await picture("documents-word-hidden");
    await savesIntoWorkspace();

    await addsDocument(statement);
    await savesIntoWorkspace();
    const list = await person.textOf("document-list");
    expect(list).toContain("scanned-letter.pdf");
    expect(list).toContain("client-statement.docx");
    expect(await person.textOf("idle-terms")).toContain("INVOICE");
    expect(await person.textsOf("engine-problem")).toEqual([]);
    await picture("documents-saved");
    await standinSawNoOriginal();
  }, 400_000);

  it("asks with the client's name and account number, shows the exact outbound text, and restores the answer", async () => {
    const question = `Draft a short reply to ${clientName} about the INVOICE refund to account number ${accountNumber}.`;
    const outbound = await askThroughGate(firstPlace, question, "gate", async () => {
      // Every row names its original: the question's from the page, the documents' from the restore.
      const rows = await rowsWithTheirWords('[data-testid="privacy-gate"]');
      for (const row of rows) expect(row.original, row.placeholder).not.toMatch(/Could not be shown/);
      expect(new Set(rows.map((r) => r.placeholder)).size).toBe(rows.length);
      const words = rows.map((r) => r.original).join(" | ");
      for (const value of [clientName, accountNumber, "INVOICE"]) expect(words).toContain(value);
      expect(rows.some((r) => /_[0-9a-f]{12}_\d{3}\]$/.test(r.placeholder)), "a filed value among the rows").toBe(true);
      expect(await seriousViolationsIn(window), "the gate: serious accessibility faults").toEqual([]);
      // The rows as the gate opens on them, for the tour.
      await window.script(`document.querySelector('[data-testid="privacy-gate"]').scrollIntoView(); return true;`);
      await window.picture("journey", "14-gate-rows");
    });
    expect(outbound).toMatch(placeholderPattern);
    for (const original of originals) expect(outbound).not.toContain(original);
    // Exactly the text shown was sent.
    expect(await lastSentText()).toBe(outbound);
    // The stand-in quotes the question back in placeholders; on screen the real name is back.
    const answer = await person.textOf("turn-assistant");
    expect(answer).toContain(clientName);
    expect(answer).not.toMatch(placeholderPattern);
    await picture("answer");
    await standinSawNoOriginal();
  });

  it("saves the restored answer as a PDF with the real values, and a privacy receipt with none", async () => {
    const answerPdf = join(saved, "reply.pdf");
    await window.answerDialogs([{ kind: "save", path: answerPdf }]);
    const answerScope = '[data-testid="turn-assistant"]';
    await person.clicksButton("Save as PDF", answerScope);
    await person.seesText(`Saved to ${answerPdf}`, answerScope);
    const answerText = await pdfText(answerPdf);
    expect(answerText).toContain(clientName);
    expect(answerText).not.toMatch(placeholderPattern);

    const receiptPdf = join(saved, "receipt.pdf");
    await window.answerDialogs([{ kind: "save", path: receiptPdf }]);
    await person.clicksButton("Privacy receipt");
    await person.seesText(`Saved to ${receiptPdf}`, ".receipt-button");
    const receipt = await pdfText(receiptPdf);
    expect(receipt).toContain("Privacy receipt");
    expect(receipt).toContain("This receipt lists kinds and counts only.");
    for (const original of originals) expect(receipt, "a value is in the receipt").not.toContain(original);
    expect(receipt).not.toMatch(placeholderPattern);
    await picture("answer-saved");
    await standinSawNoOriginal();
  });

  it("runs a suggested read-only command and shares its output, which leaves only in placeholders", async () => {
    // A note in the home folder that names the client, which the command reads.
    writeFileSync(join(home, "client-note.txt"), `Client: ${clientName}, account ${accountNumber}\n`);
    await steerStandin(standin.url, "/test/next-completion", {
      answer: "This reads the client note in your home folder.\n\n<run>\ncat client-note.txt\n</run>\n\nShare the output and I will draft the reply.",
    });
    await person.typesTestId("question", "What does my client note say?");
    const before = await answerCount();
    await person.clicksTestId("send");
    await passGate(before);
    const card = '[data-testid="command-card"]';
    await person.seesText("cat client-note.txt", card);
    await person.clicksButton("Run", card);
    await person.seesText("Finished.", card);
    expect(await person.textOf("command-output")).toContain(`${clientName}, account ${accountNumber}`);
    await picture("command-ran");
    await standinSawNoOriginal();

    const beforeSharing = await answerCount();
    await person.clicksButton("Share the output with Tessaline", card);
    const outbound = await passGate(beforeSharing, "command-shared-gate");
    expect(outbound).toContain("cat client-note.txt");
    expect(outbound).toMatch(placeholderPattern);
    expect(await lastSentText()).toBe(outbound);
    await picture("command-shared");
    await standinSawNoOriginal();
  });

  it("finds nothing of the first workspace in a second one's answers", async () => {
    await createWorkspace(secondPlace);
    await askThroughGate(secondPlace, "What do you know about the refund and the account on file?");
    const answers = await person.textsOf("turn-assistant");
    expect(answers).toHaveLength(1);
    for (const word of [...originals, firstPlace]) expect(answers[0]).not.toContain(word);
    expect(await lastSentText()).not.toContain(firstPlace);
    await picture("second-workspace");
    await standinSawNoOriginal();
  });

  it("finds everything as it was left after the app is closed and started again", async () => {
    await window.stop();
    await openWindow();
    // Signed in, consented and onboarded: straight to home, with no sign-in on the way.
    await homeReached();
    expect(await person.textOf("home")).toMatch(/, Asha/);
    await picture("home-after-restart");

    await person.clicksButton("Settings", mainNavigation);
    await person.textOf("settings");
    // An Indian lawyer is stored as an advocate, in Kerala.
    expect(await person.valueOf("Occupation", "combobox")).toBe("Advocate");
    expect(await person.isTicked("radio", /^India/)).toBe(true);
    expect(await person.valueOf("State or union territory (optional)")).toBe("Kerala");
    await picture("settings-after-restart");

    // Both workspaces, and the first one's conversation with its restored answer.
    await person.clicksButton("Workspaces", mainNavigation);
    await person.seesHeading(firstPlace);
    await person.seesHeading(secondPlace);
    await person.clicksButton("Chat", mainNavigation);
    // The workspace used last is still the one in use; the first one's chat is listed under all.
    expect(await person.textOf("chat-place")).toContain(`Using ${secondPlace}.`);
    await person.clicksButton("All places");
    expect(await person.textOf("conversation-list")).toContain("Draft a short reply");
    await picture("chat-after-restart");
    await standinSawNoOriginal();
    expect(window.stderr()).not.toMatch(/CRITICAL|Segmentation/);
  });
});
