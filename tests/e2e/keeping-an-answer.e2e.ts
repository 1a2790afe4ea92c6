// Keeping an answer, in the real window under Xvfb with the real engine, cognito-local and the
// service stand-in: a lawyer in India who gave her name at onboarding asks in a client's
// workspace, and saves the answer as a Word document and as a PDF. Read back with LibreOffice
// and poppler, each file carries the answer with its source markers, the sources and the
// citation check under it, a heading naming the workspace and the time answered as the window's
// locale writes it, the answer's title, and her name as author. The save dialog opens in her
// documents folder the first time and in the folder she last used after that. The privacy
// receipt names the workspace. Pictures in test-artifacts/keeping-an-answer/.
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactsDir, freshHome, placeholderPattern } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, startStandin, steerStandin, type Cognito } from "./support/standins";
import { Person, seriousViolationsIn, startWindow, type DrivenWindow } from "./support/window";

const run = promisify(execFile);
const email = "meera.iyer@example.com";
const author = "Meera Iyer";
const place = "Kapoor cheque matter";
const question = "What notice must be sent for a dishonoured cheque under section 138 of the Negotiable Instruments Act?";
// The answer a model might write, citing the knowledge base's passage on section 138 as [S1], and
// a source it was never given as [S9], which the citation check flags.
const answerTitle = "Notice for a dishonoured cheque";
const steered = [
  `## ${answerTitle}`,
  "",
  "Send a written demand to the drawer within 30 days of hearing from the bank that the cheque was returned unpaid [S1].",
  "",
  "The drawer then has 15 days to pay before a complaint can be filed [S1], within a month after that [S9].",
].join("\n");
const citationCheck = /Citation check: 0 of 1 references were found in the sources\. Not found, so check before relying on it: \[S9\]\./;

let cognito: Cognito;
let password = "";
let standin: { url: string; stop: () => Promise<void> };
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;
const papers = () => join(home, "Papers");
const clientFolder = mkdtempSync(join(tmpdir(), "tessaline-kapoor-"));
const mainNavigation = 'nav[aria-label="Main"]';
const answerScope = '[data-testid="turn-assistant"]';

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  password = await registeredPerson(cognito, email);
  home = freshHome();
  // Her desktop names a documents folder of its own, as xdg-user-dirs writes it.
  mkdirSync(papers());
  mkdirSync(join(home, ".config"));
  writeFileSync(join(home, ".config", "user-dirs.dirs"), 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/Papers"\n');
  window = await startWindow({ home, env: { ...cognitoEnv(cognito), XDG_CONFIG_HOME: join(home, ".config") } });
  person = new Person(window);
});

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
  rmSync(clientFolder, { recursive: true, force: true });
});

async function picture(name: string): Promise<void> {
  pictures += 1;
  await window.picture("keeping-an-answer", `${String(pictures).padStart(2, "0")}-${name}`);
}

interface SaveShown {
  kind: string;
  suggestedName?: string;
  folder?: string | null;
}

async function lastSaveDialog(): Promise<SaveShown | undefined> {
  return ((await window.shownDialogs()) as SaveShown[]).filter((d) => d.kind === "save").at(-1);
}

/** Presses a save button under the answer with the dialog answering `path`; the dialog as it opened. */
async function saves(button: "Save as Word" | "Save as PDF", path: string): Promise<SaveShown | undefined> {
  await window.answerDialogs([{ kind: "save", path }]);
  await person.clicksButton(button, answerScope);
  await person.seesText(`Saved to ${path}`, answerScope);
  return lastSaveDialog();
}

function oneLine(text: string): string {
  return text.replace(/\s+/g, " ");
}

/** Without any white space: a long address may wrap anywhere in a file's text. */
function unspaced(text: string): string {
  return text.replace(/\s+/g, "");
}

async function pdfText(path: string): Promise<string> {
  return oneLine((await run("pdftotext", ["-enc", "UTF-8", path, "-"])).stdout);
}

/**
 * Every way the window itself writes a minute from `from` to `to` in the locale it reports (or,
 * for one its date formats do not know, its own default): the answer was stored in one of them.
 */
async function minutesShown(from: Date, to: Date): Promise<string[]> {
  return window.script<string[]>(
    `const options = { day: "numeric", month: "short", year: "numeric", hour: "numeric", minute: "2-digit" };
     let format;
     try { format = new Intl.DateTimeFormat(navigator.language, options); } catch { format = new Intl.DateTimeFormat(undefined, options); }
     const minutes = [];
     for (let at = Math.floor(args.from / 60000) * 60000; at <= args.to; at += 60000) minutes.push(format.format(new Date(at)));
     return minutes;`,
    { from: from.getTime(), to: to.getTime() },
  );
}

const soffice = (profile: string, args: string[]) =>
  run("soffice", [`-env:UserInstallation=file://${profile}`, "--headless", ...args], { timeout: 120_000 });

let headings: string[] = [];
let sourceLine = "";

describe("keeping an answer, in the real window", () => {
  it("signs in, gives her name and practice at onboarding, and creates the client's workspace", async () => {

      await person.seesHeading("Sign in");
    await person.types("Your email", email);
    await person.types("Your password", password);
    await person.clicksButton("Sign in");
    await person.seesHeading("Before you start");
    await person.ticksEveryBox();
    await person.clicksButton("I agree");
    await person.onboardsAsLawyerInIndia(author);

    await person.clicksButton("Workspaces", mainNavigation);
    await person.types("Name, such as a client or project", place);
    await person.clicksButton("Create");
    await person.seesHeading(place);
  });

  it("answers in the client's workspace with its sources and citation check under it", async () => {
    await person.clicksButton("Chat", mainNavigation);
    await person.textOf("chat-screen");
    await person.clicksButton("New chat");
    await person.typesTestId("scope-picker", place);
    await steerStandin(standin.url, "/test/next-completion", { answer: steered });
    await person.typesTestId("question", question);
    const sent = new Date();
    await person.clicksTestId("send");
    await person.seesText("Sources and checks", answerScope);
    const answered = new Date();
    headings = (await minutesShown(sent, answered)).map((when) => `Workspace: ${place} · Answered ${when}`);

    const shown = await person.textOf("turn-assistant");
    expect(shown).toContain("[S1]");
    expect(shown).toMatch(citationCheck);
    const source = /\[S1\] [^()]*\((?:cited|given, not cited)[^)]*\)/.exec(shown);
    expect(source, "a source line under the answer").not.toBeNull();
    sourceLine = source?.[0] ?? "";
    await picture("answer-with-sources");
    expect(await seriousViolationsIn(window), "the answer: serious accessibility faults").toEqual([]);
  });

  it("saves a Word document, from her documents folder, that LibreOffice reads with the sources, the heading and the author", async () => {
    const chosen = join(clientFolder, "notice.docx");
    const dialog = await saves("Save as Word", chosen);
    // The first save opens in the documents folder her desktop names, offering the answer's title.
    expect(dialog?.folder).toBe(papers());
    expect(dialog?.suggestedName).toBe(`${answerTitle}.docx`);

    const profile = mkdtempSync(join(tmpdir(), "tessaline-lo-"));
    try {
      await soffice(join(profile, "profile"), ["--convert-to", "txt:Text (encoded):UTF8", "--outdir", profile, chosen]);
      const text = oneLine(readFileSync(join(profile, "notice.txt"), "utf8").replace(/^\uFEFF/, "")).trim();
      expect(headings.some((heading) => text.startsWith(heading)), `${text.slice(0, 90)} starts with one of ${headings.join(" | ")}`).toBe(true);
      expect(text).toContain(answerTitle);
      expect(text).toContain("returned unpaid [S1].");
      expect(text).toContain("Sources and checks");
      expect(unspaced(text)).toContain(unspaced(sourceLine));
      expect(text).toMatch(citationCheck);
      expect(text).not.toContain("Privacy:");
      expect(text).not.toContain("Time saved");
      expect(text).not.toMatch(placeholderPattern);
      // The document's properties, as LibreOffice reads them into a PDF of it.
      await soffice(join(profile, "profile"), ["--convert-to", "pdf", "--outdir", profile, chosen]);
      const info = (await run("pdfinfo", [join(profile, "notice.pdf")])).stdout;
      expect(info).toMatch(new RegExp(`Author:\\s+${author}`));
      expect(info).toMatch(new RegExp(`Title:\\s+${answerTitle}`));
    } finally {
      rmSync(profile, { recursive: true, force: true });
    }
  });

  it("saves a PDF, from the folder she last used, with the sources, the heading and the author", async () => {
    const chosen = join(clientFolder, "notice.pdf");
    const dialog = await saves("Save as PDF", chosen);
    expect(dialog?.folder).toBe(clientFolder);
    expect(dialog?.suggestedName).toBe(`${answerTitle}.pdf`);
    const text = await pdfText(chosen);
    expect(headings.some((heading) => text.startsWith(heading)), `${text.slice(0, 90)} starts with one of ${headings.join(" | ")}`).toBe(true);
    expect(text).toContain("returned unpaid [S1].");
    expect(unspaced(text)).toContain(unspaced(sourceLine));
    expect(text).toMatch(citationCheck);
    expect(text).not.toContain("Privacy:");
    const info = (await run("pdfinfo", [chosen])).stdout;
    expect(info).toMatch(new RegExp(`Author:\\s+${author}`));
    expect(info).toMatch(new RegExp(`Title:\\s+${answerTitle}`));
    expect(info).toMatch(/Creator:\s+Tessaline/);
    await run("qpdf", ["--check", chosen]);
    // The file's first page, to look at beside the window.
    await run("pdftoppm", ["-r", "60", "-f", "1", "-l", "1", "-singlefile", "-png", chosen, join(artifactsDir, "keeping-an-answer", "saved-answer-pdf")]);
    await window.script(`document.querySelector('[data-testid="turn-assistant"] .save-answer').scrollIntoView({ block: "center" }); return true;`);
    await picture("answer-saved");
    expect(await seriousViolationsIn(window), "the saved answer: serious accessibility faults").toEqual([]);
  });

  it("saves a privacy receipt that names the workspace and writes its times as the window's locale does", async () => {
    const chosen = join(clientFolder, "receipt.pdf");
    await window.answerDialogs([{ kind: "save", path: chosen }]);
    const pressed = new Date();
    await person.clicksButton("Privacy receipt");
    await person.seesText(`Saved to ${chosen}`, ".receipt-button");
    await run("pdftoppm", ["-r", "60", "-f", "1", "-l", "1", "-singlefile", "-png", chosen, join(artifactsDir, "keeping-an-answer", "saved-receipt-pdf")]);
    const prepared = await minutesShown(pressed, new Date());
    expect((await lastSaveDialog())?.folder).toBe(clientFolder);
    const text = await pdfText(chosen);
    expect(text).toContain(`Workspace: ${place}`);
    expect(
      prepared.some((when) => text.includes(`Prepared: ${when}`)),
      `"Prepared: " and one of ${prepared.join(" | ")} in ${text.slice(0, 200)}`,
    ).toBe(true);
    expect((await run("pdfinfo", [chosen])).stdout).toMatch(new RegExp(`Author:\\s+${author}`));
    await picture("receipt-saved");
  });
});
