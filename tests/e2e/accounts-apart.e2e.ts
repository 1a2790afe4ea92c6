// Two people on one computer, in the real window under Xvfb with the real engine, cognito-local
// and the service stand-in. Asha files her client's statement into a workspace with one more
// word hidden and asks about the client; she signs out. Karl signs in to his own account and
// finds nothing of hers on any screen (home, workspaces, documents, hidden words, chat, memory);
// he files a German client note and asks about it, and none of Asha's values is in any request
// the stand-in received from him. Asha signs in again (after one wrong password, answered with
// the words for wrong credentials) and finds all of hers and none of his; after a restart each
// still finds their own. Pictures in test-artifacts/accounts-apart/.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome, repoRoot } from "./support/host";
import { cognitoEnv, registeredPerson, standinCompletions, startCognito, startStandin, type Cognito } from "./support/standins";
import { Person, savesReviewInto, startWindow, startsReading, type DrivenWindow } from "./support/window";

type Someone = {
  email: string;
  password: string;
  place: string;
  file: string;
  hidden: string;
  // What they ask, one question after another in one conversation.
  questions: string[];
  // What only this person's screens and requests may hold.
  values: string[];
};

const notes = mkdtempSync(join(tmpdir(), "tessaline-accounts-"));
const karlNote = join(notes, "vogel-mietsache.txt");
writeFileSync(
  karlNote,
  "Mandantin: Margarete Vogel, Lindenstraße 14, 10969 Berlin.\n" +
    "Die Rückzahlung der Mietkaution über 2.400 Euro ist seit März offen.\n" +
    "Rückruf unter +49 30 9876 5432 erbeten. Aktenzeichen Mietsache Vogel.\n",
);

const asha: Someone = {
  email: "asha.apart@example.com",
  password: "",
  place: "Harbour claim",
  file: join(repoRoot, "tests", "e2e", "fixtures", "client-statement.docx"),
  hidden: "disputed",
  questions: [
    "Draft a short reply to Rajesh Kumar Iyer about the refund to account number 50100234567891.",
    "Make it firmer about the disputed charge.",
    "Add that the bank has fourteen days to answer.",
    "Shorten it to three sentences.",
    "End it with a polite closing for Mr Iyer.",
  ],
  values: ["Rajesh", "Iyer", "50100234567891", "Harbour claim", "disputed", "client-statement.docx"],
};
const karl: Someone = {
  email: "karl.apart@example.com",
  password: "",
  place: "Mietsache Vogel",
  file: karlNote,
  hidden: "Mietkaution",
  questions: [
    "Schreibe Margarete Vogel eine kurze Antwort zur Rückzahlung der Mietkaution.",
    "Nenne die Frist für die Rückzahlung nach dem Mietrecht.",
    "Füge einen Hinweis auf die Zinsen der Kaution hinzu.",
    "Kürze den Brief auf fünf Sätze.",
    "Schließe mit einem freundlichen Gruß an Frau Vogel.",
  ],
  values: ["Margarete", "Vogel", "Mietkaution", "9876 5432", "vogel-mietsache.txt"],
};

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;

const mainNavigation = 'nav[aria-label="Main"]';

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  asha.password = await registeredPerson(cognito, asha.email);
  karl.password = await registeredPerson(cognito, karl.email);
  home = freshHome();
  await openWindow();
});

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

async function openWindow(): Promise<void> {
  window = await startWindow({ home, env: cognitoEnv(cognito) });
  person = new Person(window);
}

async function picture(name: string): Promise<void> {
  pictures += 1;
  await window.picture("accounts-apart", `${String(pictures).padStart(2, "0")}-${name}`);
}

async function signsIn(who: Someone, firstTime: boolean): Promise<void> {
  await person.seesHeading("Sign in");
  await person.types("Your email", who.email);
  await person.types("Your password", who.password);
  await person.clicksButton("Sign in");
  if (firstTime) {
    await person.seesHeading("Before you start");
    await person.ticksEveryBox();
    await person.clicksButton("I agree");
    await person.seesHeading("A few quick things");
    await person.clicksButton("Skip for now");
  }
  await person.textOf("home");
}

async function signsOut(): Promise<void> {
  await person.clicksButton("Sign out");
  await person.seesHeading("Sign in");
}

/** Everything the screens show of the signed-in person's things, as one text. */
async function everythingShown(): Promise<string> {
  const shown: string[] = [];
  const screenText = () => window.script<string>("return norm(document.querySelector('main')?.textContent ?? document.body.textContent);");
  await person.clicksButton("Home", mainNavigation);
  shown.push(await person.textOf("home"));
  await person.clicksButton("Workspaces", mainNavigation);
  await person.textOf("workspaces-screen");
  shown.push(await screenText());
  await person.clicksButton("Documents", mainNavigation);
  await person.textOf("documents-screen");
  // Every place the documents screen can show, with its hidden words.
  const places = await window.script<string[]>(
    `return [...(document.querySelector(".documents-head select")?.options ?? [])].map((o) => o.value);`,
  );
  for (const value of places) {
    await window.script(`setValue(document.querySelector(".documents-head select"), args.value); await sleep(300); return true;`, { value });
    shown.push(await screenText());
  }
  await person.clicksButton("Chat", mainNavigation);
  await person.textOf("chat-screen");
  shown.push(await screenText());
  await person.clicksButton("Memory", mainNavigation);
  await person.textOf("memory-screen");
  shown.push(await screenText());
  return shown.join("\n");
}

async function filesAndAsks(who: Someone): Promise<void> {
  await person.clicksButton("Workspaces", mainNavigation);
  await person.types("Name, such as a client or project", who.place);
  await person.clicksButton("Create");
  await person.seesHeading(who.place);

  await person.clicksButton("Documents", mainNavigation);
  await person.textOf("documents-screen");
  await window.answerDialogs([{ kind: "open", path: who.file }]);
  await person.clicksButton(/^Add (your first|another) document$/);
  await person.textOf("confirming");
  await person.clicks("radio", new RegExp(who.place));
  await startsReading(window);
  await expect.poll(async () => (await person.textsOf("review")).length, { timeout: 240_000 }).toBe(1);
  await person.clicksButton(who.hidden, '[data-testid="word-picker"]');
  await person.textOf("stale-notice");
  await person.clicksButton("Update preview");
  await person.waitsUntilGone("stale-notice");
  await savesReviewInto(window, who.place);
  await person.clicksButton("Done");

  await person.clicksButton("Chat", mainNavigation);
  await person.textOf("chat-screen");
  await person.clicksButton("New chat");
  await person.typesTestId("scope-picker", who.place);
  // The assistant folds a conversation into what it remembers every fifth answer.
  for (const [asked, question] of who.questions.entries()) {
    await person.typesTestId("question", question);
    await person.clicksTestId("send");
    await expect.poll(async () => (await person.textsOf("turn-assistant")).length, { timeout: 60_000 }).toBe(asked + 1);
  }
  // What is remembered is made after the fifth answer; the memory screen reads it when it opens.
  await expect
    .poll(
      async () => {
        await person.clicksButton("Chat", mainNavigation);
        await person.clicksButton("Memory", mainNavigation);
        await person.textOf("memory-screen");
        await window.script("await sleep(500); return true;");
        return (await person.textsOf("memory-card")).length;
      },
      { timeout: 90_000, interval: 1000 },
    )
    .toBeGreaterThan(0);
}

function expectNone(text: string, values: string[], what: string): void {
  for (const value of values) expect(text, `${what} holds "${value}"`).not.toContain(value);
}

function expectAll(text: string, values: string[], what: string): void {
  // The hidden word is on screen as a hidden word, the place and the client's name in places
  // and conversations; the file name in the document list.
  for (const value of values.filter((v) => !/^\d+$/.test(v) && !v.includes(" 5432"))) {
    expect(text, `${what} lacks "${value}"`).toContain(value);
  }
}

describe("two accounts on one computer", () => {
  it("Asha files a client's statement with a word hidden, asks about the client, and signs out", async () => {
    await signsIn(asha, true);
    await filesAndAsks(asha);
    await picture("asha-memory");
    const shown = await everythingShown();
    expectAll(shown, asha.values, "Asha's screens");
    await signsOut();
  }, 400_000);

  it("Karl, signed in to his own account, finds nothing of Asha's anywhere and sends none of it", async () => {
    const before = (await standinCompletions(standin.url)).length;
    await signsIn(karl, true);
    await picture("karl-home-empty");
    expect(await person.textOf("home")).toMatch(/across 0 workspaces/);
    const empty = await everythingShown();
    expectNone(empty, asha.values, "Karl's screens");
    expect(await person.textsOf("memory-card")).toEqual([]);
    await filesAndAsks(karl);
    await picture("karl-memory");
    const shown = await everythingShown();
    expectNone(shown, asha.values, "Karl's screens");
    expectAll(shown, karl.values, "Karl's screens");
    const sent = (await standinCompletions(standin.url)).slice(before);
    expect(sent.length).toBeGreaterThan(0);
    for (const request of sent) expectNone(request, asha.values, "a request of Karl's");
    await signsOut();
  }, 400_000);

  it("Asha, after one wrong password, finds all of hers again and none of Karl's", async () => {
    await person.types("Your email", asha.email);
    await person.types("Your password", "wrong-password-1");
    await person.clicksButton("Sign in");
    expect(await person.textOf("sign-in-problem")).toBe("That email and password do not match. Check them and try again.");
    await picture("wrong-password");
    await signsIn(asha, false);
    const shown = await everythingShown();
    expectAll(shown, asha.values, "Asha's screens");
    expectNone(shown, karl.values, "Asha's screens");
    await picture("asha-again");
  }, 200_000);

  it("after a restart each still finds only their own", async () => {
    await window.stop();
    await openWindow();
    // Asha was signed in when the app closed.
    await person.textOf("home");
    const ashas = await everythingShown();
    expectAll(ashas, asha.values, "Asha's screens after a restart");
    expectNone(ashas, karl.values, "Asha's screens after a restart");
    await signsOut();
    await signsIn(karl, false);
    const karls = await everythingShown();
    expectAll(karls, karl.values, "Karl's screens after a restart");
    expectNone(karls, asha.values, "Karl's screens after a restart");
    await picture("karl-after-restart");
    expect(window.stderr()).not.toMatch(/CRITICAL|Segmentation/);
  }, 200_000);
});
