// Finding a conversation again, in the real window under Xvfb with the real engine,
// cognito-local and the service stand-in: a person asks in a workspace and in Global memory,
// renames a chat from the keyboard, searches the vault for words in titles and turns (in
// another case, with the German "ß"), opens a chat of another place from the results, and finds
// the sidebar and the chat's "Answers use" agreeing throughout. Then the app is closed and
// started again: the workspace used last is the one in use, on the documents and chat screens
// alike, and the renamed chat and the search are still there. Pictures in
// test-artifacts/finding-chats/; every screen shown passes axe.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";
import { Person, seriousViolationsIn, startWindow, type DrivenWindow } from "./support/window";

const email = "greta.hoffmann@example.com";
const place = "Harbour claim";
const mainNavigation = 'nav[aria-label="Main"]';
const leaseQuestion = "What notice period does the Unit 4 lease give the tenant?";
const receiptsQuestion = "Which receipts do I keep for the office in the Hauptstraße?";
const renamed = "Office receipts";
const followUp = "Does the tenant owe rent for the notice period?";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  const password = await registeredPerson(cognito, email);
  home = freshHome();
  await openWindow();
  await person.signsInToHome(email, password);
}, 300_000);

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

async function openWindow(): Promise<void> {
  window = await startWindow({ home, env: cognitoEnv(cognito) });
  person = new Person(window);
}

/** Keeps a picture of the window as it is now, and checks the screen with axe. */
async function look(name: string): Promise<void> {
  pictures += 1;
  await window.picture("finding-chats", `${String(pictures).padStart(2, "0")}-${name}`);
  expect(await seriousViolationsIn(window), name).toEqual([]);
}

/** The titles the chat list shows now, in order. */
function listedTitles(): Promise<string[]> {
  return window.script<string[]>(
    `return [...document.querySelectorAll('[data-testid="conversation-row"] .rail-title')].filter(shown).map((e) => norm(e.textContent));`,
  );
}

/** What the sidebar names as the workspace in use, or null for none (Global memory). */
function sidebarPlace(): Promise<string | null> {
  return window.script<string | null>(
    `const el = document.querySelector('[data-testid="workspace-switch"]'); return el ? norm(el.textContent) : null;`,
  );
}

/** The chat's "Answers use" as shown, and whether it can be changed. */
function answersUse(): Promise<{ shown: string; disabled: boolean }> {
  return window.script(
    `const el = await byTestId("scope-picker", 10000, false);
     return { shown: norm(el.selectedOptions[0]?.textContent), disabled: el.disabled };`,
  );
}

/** The element that has the keyboard's focus: its role and name. */
function focused(): Promise<string> {
  return window.script<string>(`const el = document.activeElement; return el ? roleOf(el) + ": " + nameOf(el) : "none";`);
}

async function ask(question: string): Promise<void> {
  const before = (await person.textsOf("turn-assistant")).length;
  await person.typesTestId("question", question);
  await person.clicksTestId("send");
  await expect.poll(async () => (await person.textsOf("turn-assistant")).length, { timeout: 60_000 }).toBe(before + 1);
}

async function search(text: string): Promise<void> {
  await person.types("Search your chats", text);
  await window.script(
    `await waitUntil("the search's answer", () => !norm(document.body.textContent).includes("Searching your chats…"), 10000);
     return true;`,
  );
}

describe("finding a conversation", () => {
  it("asks in a workspace and in Global memory, each chat listed with its own place", async () => {
    await person.clicksButton("Workspaces", mainNavigation);
    await person.types("Name, such as a client or project", place);
    await person.clicksButton("Create");
    await person.seesHeading(place);

    await person.clicksButton("Chat", mainNavigation);
    await person.typesTestId("scope-picker", place);
    // The place chosen in the chat is the sidebar's too.
    expect(await sidebarPlace()).toContain(place);
    await ask(leaseQuestion);
    expect(await answersUse()).toEqual({ shown: place, disabled: true });
    expect(await person.textOf("scope-note")).toBe(
      `This chat stays in ${place}, where it was started. Start a new chat to ask somewhere else.`,
    );

    await person.clicksButton("New chat");
    expect(await answersUse()).toEqual({ shown: place, disabled: false });
    await person.typesTestId("scope-picker", "Global memory");
    expect(await sidebarPlace()).toBeNull();
    await ask(receiptsQuestion);
    // Only this place's chats, with the way to see the others.
    expect(await listedTitles()).toEqual([receiptsQuestion]);
    await person.seesText("1 more chat in other places.", '[data-testid="conversation-list"]');
    await look("global-chats");
  });

  it("renames a chat from the keyboard", async () => {
    await person.clicksButton(`Rename ${receiptsQuestion}`);
    expect(await focused()).toBe(`textbox: New name for ${receiptsQuestion}`);
    await look("renaming");
    await person.types(`New name for ${receiptsQuestion}`, `  ${renamed}  `);
    await person.presses(`New name for ${receiptsQuestion}`, "Enter");
    await expect.poll(listedTitles).toEqual([renamed]);
    expect(await focused()).toBe(`button: Rename ${renamed}`);

    // Escape leaves the name as it was.
    await person.clicksButton(`Rename ${renamed}`);
    await person.types(`New name for ${renamed}`, "Something else");
    await person.presses(`New name for ${renamed}`, "Escape");
    await expect.poll(listedTitles).toEqual([renamed]);
  });

  it("searches titles and turns in the vault, here and in every place", async () => {
    // The title holds neither word; the question does, with "ß" where the search has "SS".
    await search("HAUPTSTRASSE receipts");
    expect(await listedTitles()).toEqual([renamed]);
    expect(await person.textOf("conversation-excerpt")).toContain("Hauptstraße");
    await look("search-here");

    await search("notice period");
    await person.seesText(`No chat in Global memory matches that.`, '[data-testid="conversation-list"]');
    await person.seesText("1 more found in other places.", '[data-testid="conversation-list"]');
    await person.clicksButton("Show all chats");
    expect(await listedTitles()).toEqual([leaseQuestion]);
    expect(await person.textOf("conversation-excerpt")).toContain("notice period");
    await look("search-everywhere");

    // Opening a chat of another place makes that place the one in use, in the sidebar too.
    await person.clicksButton(new RegExp(`^${leaseQuestion.replace(/[?.]/g, "\\$&")}`));
    await expect.poll(answersUse).toEqual({ shown: place, disabled: true });
    expect(await sidebarPlace()).toContain(place);
    await person.presses("Search your chats", "Escape");
    expect(await person.valueOf("Search your chats")).toBe("");
    await look("opened-from-search");
  });

  it("comes back to the workspace used last after the app is closed and started again", async () => {
    await window.stop();
    await openWindow();
    await person.textOf("home");
    await expect.poll(sidebarPlace).toContain(place);

    // The documents screen opens in that workspace, not in Global memory.
    await person.clicksButton("Documents", mainNavigation);
    expect(await person.textOf("no-documents")).toContain(`Add a PDF, Word file, spreadsheet, image or code file to ${place}.`);
    await look("documents-after-restart");

    await person.clicksButton("Chat", mainNavigation);
    expect(await answersUse()).toEqual({ shown: place, disabled: false });
    expect(await listedTitles()).toEqual([leaseQuestion]);
    // A new chat starts there.
    await ask(followUp);
    expect(await person.textOf("chat-place")).toBe(`Using ${place}. Hidden words are put back on this computer.`);
    expect(await listedTitles()).toEqual([followUp, leaseQuestion]);
    await person.clicksButton("All places");
    expect(await listedTitles()).toEqual([followUp, renamed, leaseQuestion]);
    await search("hauptstraße");
    expect(await listedTitles()).toEqual([renamed]);
    await look("chat-after-restart");
    expect(window.stderr()).not.toMatch(/CRITICAL|Segmentation/);
  });
});
