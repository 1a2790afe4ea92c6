// Workspaces and what the engine remembers, in Chromium against the real host, engine, service
// stand-in and cognito-local: two workspaces each with a document, a memory and a conversation
// never lend anything to each other's questions (read in the stand-in's recorded requests);
// renaming and selecting; pinning, editing and forgetting a memory change the next context pack;
// a deleted workspace leaves nothing behind in the vault or the engine; and an engine that cannot
// forget keeps the workspace whole.
import { mkdirSync, mkdtempSync, readdirSync, renameSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { openChatPage, type HarnessView } from "./support/chatPage";
import { callOk, freshHome, type Host, startHost } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const person = "noor.places@example.com";

// Each workspace's own words, chosen to pass the privacy scan unchanged so that a leak would show.
const kestrel = {
  name: "Kestrel Legal",
  description: "Harbour tariffs for the Kestrel client",
  document: "Tariff schedule.\nMarmalade crates are charged at seven shillings per crate at the north quay.\n",
  documentWord: "Marmalade",
  memory: "Kestrel wants every invoice printed on cobalt paper.",
  memoryWord: "cobalt",
  question: "What does the tariff schedule say about marmalade crates?",
};
const osprey = {
  name: "Osprey Clinic",
  description: "",
  document: "Clinic rota.\nPelican duty falls on Thursdays for the night team in the east wing.\n",
  documentWord: "Pelican",
  memory: "Osprey wants every report laid out in lavender tables.",
  memoryWord: "lavender",
  question: "Who has pelican duty on the clinic rota?",
};
const fillers = Array.from({ length: 6 }, (_, i) => `Filler note ${i + 1} about the weather at the quay.`);

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let chat: Page;
let password = "";
const ids: Record<string, string> = {};
const conversations: Record<string, string> = {};

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

function engine<T>(method: string, params: Record<string, unknown>): Promise<T> {
  return call<T>("engine_request", { method, params });
}

interface StoredMemory {
  id: string;
  content: string;
  workspaceId: string | null;
}

async function memories(): Promise<StoredMemory[]> {
  return (await engine<{ memories: StoredMemory[] }>("memory.search", { text: "", limit: 1000 })).memories;
}

/**
 * What the context pack the send pipeline would build for this question in this place draws
 * from the place: everything before the question itself.
 */
async function pack(workspaceId: string | null, query: string): Promise<string> {
  const built = await engine<{ pack: { rendered: string } }>("context.build", { query, workspaceId });
  return built.pack.rendered.split("# CURRENT TASK")[0] ?? "";
}

async function lastRequest(): Promise<string> {
  const response = await fetch(`${standin.url}/test/completions`);
  const requests = ((await response.json()) as { requests: string[] }).requests;
  return requests.at(-1) ?? "";
}

/** Scripts the host's next confirm dialogs and answers what it has shown so far. */
async function dialogs(answers?: boolean[]): Promise<{ kind: string; message?: string }[]> {
  const headers = { "content-type": "application/json", "x-tessaline-token": host.token };
  if (answers) {
    const scripted = await fetch(`${host.origin}/test/dialogs`, {
      method: "POST",
      headers,
      body: JSON.stringify(answers.map((answer) => ({ kind: "confirm", answer }))),
    });
    expect(scripted.status).toBe(200);
  }
  return (await (await fetch(`${host.origin}/test/dialogs`, { headers })).json()) as { kind: string; message?: string }[];
}

/** A question through the page's real send pipeline in one place, passing the gate if it asks. */
async function askIn(workspaceId: string | null, question: string): Promise<HarnessView> {
  await chat.evaluate(
    ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
    [standin.url, person, password, workspaceId] as const,
  );
  let view = await chat.evaluate((q) => window.chatHarness!.ask(q), question);
  if (view.pending !== null) {
    await chat.evaluate(() => window.chatHarness!.approve([]));
    view = await chat.evaluate(() => window.chatHarness!.approve([]));
  }
  expect(view.problem).toBeNull();
  expect(view.turns.map((t) => t.role)).toEqual(["user", "assistant"]);
  return view;
}

async function fileDocument(workspaceId: string, name: string, text: string): Promise<void> {
  const path = join(mkdtempSync(join(tmpdir(), "tessaline-places-")), name);
  writeFileSync(path, text);
  const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId });
  await call("document_commit", { scanId: processed.scan.scanId, workspaceId });
}

async function open(name: "Workspaces" | "Memory" | "Home"): Promise<void> {
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name }).click();
}

const card = (name: string) => page.getByTestId("workspace-card").filter({ has: page.getByRole("heading", { name, exact: true }) });
const memoryCard = (content: string) => page.getByTestId("memory-card").filter({ hasText: content });

async function sectionTitles(): Promise<string[]> {
  return page.getByTestId("memory-section").getByRole("heading", { level: 2 }).allTextContents();
}

beforeAll(async () => {
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  password = await registeredPerson(cognito, person);
  host = await startHost({ home: freshHome(), env: cognitoEnv(cognito) });
  browser = await launchChromium();

  // The chat page signs in and accepts consent, which leaves the session in the vault; the
  // window page then opens straight into the shell after the first-run questions.
  chat = await openChatPage(browser, host);
  await chat.evaluate(
    ([url, who, secret]) => window.chatHarness!.setup(url, who, secret, null),
    [standin.url, person, password] as const,
  );
  page = await newWindowPage(browser);
  await page.goto(host.url);
  await page.getByRole("button", { name: "Skip for now" }).click({ timeout: 30_000 });
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("workspaces and memory", () => {
  it("keeps two workspaces' documents, memories and conversations apart", async () => {
    await open("Workspaces");
    await page.getByRole("heading", { name: "No workspaces yet" }).waitFor();
    await lookAt(page, "workspaces-empty");

    // Created from the keyboard: the name, Tab to the description, Enter.
    for (const place of [kestrel, osprey]) {
      const name = page.getByLabel("Name, such as a client or project");
      await name.fill(place.name);
      await page.keyboard.press("Tab");
      await page.keyboard.type(place.description);
      await page.keyboard.press("Enter");
      await card(place.name).waitFor();
      expect(await name.inputValue()).toBe("");
    }
    expect(await page.getByTestId("workspaces-problem").count()).toBe(0);
    const listed = await call<{ id: string; name: string; description: string }[]>("workspace_list");
    for (const place of [kestrel, osprey]) {
      const record = listed.find((w) => w.name === place.name);
      expect(record?.description).toBe(place.description);
      ids[place.name] = record?.id ?? "";
    }

    for (const place of [kestrel, osprey]) {
      await fileDocument(ids[place.name]!, `${place.documentWord.toLowerCase()}.txt`, place.document);
      await engine("memory.remember", { content: place.memory, workspaceId: ids[place.name], source: "journey" });
    }
    // The counts are read again whenever the screen opens.
    await open("Home");
    await open("Workspaces");
    for (const place of [kestrel, osprey]) {
      await expect.poll(() => card(place.name).getByTestId("document-count").textContent()).toBe("1 document");
    }
    expect(await card(kestrel.name).textContent()).toContain(kestrel.description);
    await lookAt(page, "workspaces-two");

    // A question in each place reads its own document and memory, and nothing of the other's.
    for (const [place, other] of [
      [kestrel, osprey],
      [osprey, kestrel],
    ] as const) {
      const view = await askIn(ids[place.name]!, place.question);
      conversations[place.name] = view.activeId ?? "";
      const sent = await lastRequest();
      expect(JSON.parse(sent)).toMatchObject({ workspaceId: ids[place.name] });
      expect(sent).toContain(place.documentWord);
      expect(sent).toContain(place.memoryWord);
      for (const word of [other.documentWord, other.memoryWord, other.name]) {
        expect(sent, `a question in ${place.name} carried ${word}`).not.toContain(word);
      }
    }
  });

  it("renames a workspace and points the app at another", async () => {
    await card(osprey.name).getByRole("button", { name: "Rename" }).click();
    const field = page.getByLabel(`New name for ${osprey.name}`);
    expect(await field.evaluate((el) => el === document.activeElement)).toBe(true);
    await lookAt(page, "workspaces-renaming");
    await field.fill("Osprey Health");
    await page.keyboard.press("Enter");
    await card("Osprey Health").waitFor();
    osprey.name = "Osprey Health";
    ids[osprey.name] = ids["Osprey Clinic"]!;
    const stored = await call<{ id: string; name: string }[]>("workspace_list");
    expect(stored.find((w) => w.id === ids[osprey.name])?.name).toBe("Osprey Health");

    await card(kestrel.name).getByRole("button", { name: "Use this" }).click();
    await card(kestrel.name).getByText("Current", { exact: true }).waitFor();
    expect(await card(kestrel.name).getByRole("button", { name: "Use this" }).count()).toBe(0);
    const sidebarPlace = page.getByTestId("workspace-switch");
    expect(await sidebarPlace.textContent()).toContain(kestrel.name);
    await lookAt(page, "workspaces-current");
  });

  it("shows what is remembered by place, and pinning, editing and forgetting change the next context pack", async () => {
    // Newer notes push the Kestrel memory out of the few recent ones a pack takes unasked.
    for (const filler of fillers) {
      await engine("memory.remember", { content: filler, workspaceId: ids[kestrel.name], source: "journey" });
    }
    const query = "Any news for me today?";
    expect(await pack(ids[kestrel.name]!, query)).not.toContain(kestrel.memory);

    await open("Memory");
    await memoryCard(kestrel.memory).waitFor();
    expect(await sectionTitles()).toEqual([kestrel.name, osprey.name]);
    await lookAt(page, "memory");

    // Found in another case, without asking the engine.
    const search = page.getByLabel("Search what Tessaline remembers");
    await search.fill(kestrel.memoryWord.toUpperCase());
    expect(await page.getByTestId("memory-card").count()).toBe(1);
    await search.fill("no such thing at all");
    await page.getByRole("heading", { name: "Nothing matches that" }).waitFor();
    await lookAt(page, "memory-no-match");
    await search.fill("");

    await memoryCard(kestrel.memory).getByRole("button", { name: "Pin" }).click();
    await memoryCard(kestrel.memory).getByText("Kept", { exact: true }).waitFor();
    expect(await pack(ids[kestrel.name]!, query)).toContain(kestrel.memory);

    const edited = "Kestrel wants every invoice printed on saffron paper.";
    await memoryCard(kestrel.memory).getByRole("button", { name: "Edit" }).click();
    const text = page.getByLabel("What Tessaline remembers", { exact: true });
    await text.fill(edited);
    await lookAt(page, "memory-editing");
    await page.getByRole("button", { name: "Save" }).click();
    await memoryCard(edited).waitFor();
    const afterEdit = await pack(ids[kestrel.name]!, query);
    expect(afterEdit).toContain(edited);
    expect(afterEdit).not.toContain(kestrel.memoryWord);

    await memoryCard(edited).getByRole("button", { name: "Forget" }).click();
    await expect.poll(() => memoryCard(edited).count()).toBe(0);
    expect(await pack(ids[kestrel.name]!, query)).not.toContain("saffron");
    expect((await memories()).some((m) => m.content.includes("saffron"))).toBe(false);
    expect(await page.getByTestId("memory-problem").count()).toBe(0);
  });

  it("deletes a workspace only when confirmed, leaving nothing of it in the vault or the engine", async () => {
    await open("Workspaces");
    const question = `Delete ${kestrel.name}? Its documents and everything Tessaline remembers about it are deleted too, and this cannot be undone.`;
    const before = (await dialogs()).length;

    await dialogs([false]);
    await card(kestrel.name).getByRole("button", { name: "Delete" }).click();
    await expect.poll(async () => (await dialogs()).length).toBe(before + 1);
    expect((await dialogs()).at(-1)).toEqual({ kind: "confirm", message: question });
    expect(await card(kestrel.name).count()).toBe(1);
    expect((await memories()).filter((m) => m.workspaceId === ids[kestrel.name])).toHaveLength(fillers.length);

    await dialogs([true]);
    await card(kestrel.name).getByRole("button", { name: "Delete" }).click();
    await expect.poll(() => card(kestrel.name).count()).toBe(0);
    expect(await page.getByTestId("workspaces-problem").count()).toBe(0);
    // It was the current one: the app is back in Global memory.
    expect(await page.getByTestId("workspace-switch").count()).toBe(0);
    await expect.poll(() => card(osprey.name).getByTestId("document-count").textContent()).toBe("1 document");

    // The vault: no workspace, document, conversation or turn of it.
    const gone = ids[kestrel.name]!;
    expect((await call<{ id: string }[]>("workspace_list")).map((w) => w.id)).toEqual([ids[osprey.name]]);
    expect(await call("document_list", { workspaceId: gone })).toEqual([]);
    const kept = await call<{ id: string; workspaceId: string | null }[]>("conversation_list");
    expect(kept.map((c) => c.workspaceId)).toEqual([ids[osprey.name]]);
    expect(await call("conversation_turns", { conversationId: conversations[kestrel.name] })).toEqual([]);
    // The engine: no memory of it, in any place's pack.
    const left = await memories();
    expect(left.filter((m) => m.workspaceId === gone)).toEqual([]);
    expect(left.map((m) => m.content)).toEqual([osprey.memory]);
    for (const place of [gone, ids[osprey.name]!, null]) {
      const rendered = await pack(place, `${kestrel.question} ${fillers[0]}`);
      for (const word of ["Filler", kestrel.memoryWord, kestrel.documentWord]) expect(rendered).not.toContain(word);
    }

    // Nothing of it surfaces in the next questions elsewhere.
    for (const place of [ids[osprey.name]!, null]) {
      await askIn(place, `${kestrel.question} Any filler notes about the weather?`);
      const sent = await lastRequest();
      for (const word of ["Filler", kestrel.memoryWord, kestrel.documentWord, "seven shillings"]) {
        expect(sent, `${word} surfaced after the delete`).not.toContain(word);
      }
    }

    await open("Memory");
    await page.getByTestId("memory-section").first().waitFor();
    expect(await sectionTitles()).toEqual([osprey.name]);
    await lookAt(page, "memory-after-delete");
  });

  it("keeps a workspace whole when the engine cannot forget it, and says so on both screens", async () => {
    // The engine's memory file made unopenable: every memory method now fails inside the engine.
    await host.stop();
    // The signed-in person's memory, in their account's folder.
    const accounts = join(host.home, "data", "ai.tessaline.desktop", "accounts");
    const [account] = readdirSync(accounts);
    const dataDir = join(accounts, account ?? "");
    renameSync(join(dataDir, "engine-memory.db"), join(dataDir, "engine-memory.db.kept"));
    mkdirSync(join(dataDir, "engine-memory.db"));
    host = await startHost({ home: host.home, env: cognitoEnv(cognito) });
    await page.goto(host.url);
    const skip = page.getByRole("button", { name: "Skip for now" });
    await Promise.race([page.getByTestId("home").waitFor({ timeout: 30_000 }), skip.waitFor({ timeout: 30_000 })]);
    if (await skip.count()) await skip.click();
    await page.getByTestId("home").waitFor({ timeout: 20_000 });

    await open("Memory");
    await page.getByTestId("memory-problem").waitFor({ timeout: 20_000 });
    expect(await page.getByTestId("memory-problem").textContent()).toBe(
      "Tessaline could not read what it remembers. The engine may not be running.",
    );
    expect(await page.getByTestId("memory-empty").count()).toBe(0);
    await lookAt(page, "memory-read-failed");

    await open("Workspaces");
    await dialogs([true]);
    await card(osprey.name).getByRole("button", { name: "Delete" }).click();
    await page.getByTestId("workspaces-problem").waitFor({ timeout: 20_000 });
    expect(await page.getByTestId("workspaces-problem").textContent()).toBe(
      `Tessaline could not remove what it remembers about ${osprey.name}, so nothing was deleted. Try again.`,
    );
    expect((await call<{ id: string }[]>("workspace_list")).map((w) => w.id)).toEqual([ids[osprey.name]]);
    expect(await call<unknown[]>("document_list", { workspaceId: ids[osprey.name] })).toHaveLength(1);
    await lookAt(page, "workspaces-delete-refused");
  });
});
