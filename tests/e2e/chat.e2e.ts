// A question's whole road through the real host in serve mode, the real engine and the
// service stand-in: it leaves in placeholders only, comes back restored, is filed with its notes
// and survives a restart, sealed in the vault. Stopping, refusals and a dropped stream end in
// words with nothing half-filed, and the fifth reply is folded into the engine's memory.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { openChatPage, type HarnessView } from "./support/chatPage";
import { artifactsDir, binDir, callOk, freshHome, type Host, placeholderPattern, startHost } from "./support/host";
import {
  cognitoEnv,
  freePort,
  registeredPerson,
  standinCompletions,
  startCognito,
  startStandin,
  steerStandin,
  signInAtHost,
  type Cognito,
} from "./support/standins";

const client = "Priya Sharma";
const email = "priya.sharma@kestrel-legal.example";
const iban = "DE89370400440532013000";
const apiKey = "sk-proj-7Hq2xVb9LmK4pR8tWz3nY6cJ";
const hiddenWord = "Bluefinch";
const originals = [client, email, iban, apiKey, hiddenWord];
const question = `Draft a short letter to ${client} (${email}) confirming the refund to IBAN ${iban} for project ${hiddenWord}, and tell her the old key ${apiKey} was revoked.`;

const workspaceId = "ws-kestrel";
const stoppedText = "You stopped this answer, so nothing was added. Ask again when you are ready.";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";
const home = freshHome();
const person = "ana.chat@example.com";

function hostOptions() {
  return { home, env: cognitoEnv(cognito) };
}

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

const control = (path: string, body: unknown) => steerStandin(standin.url, path, body);
const receivedRequests = () => standinCompletions(standin.url);

/** Asks, passing the gate when the engine's verdict asks for a look. */
async function ask(text: string): Promise<HarnessView> {
  let view = await page.evaluate((q) => window.chatHarness!.ask(q), text);
  if (view.pending !== null) {
    view = await page.evaluate(() => window.chatHarness!.approve([]));
    view = await page.evaluate(() => window.chatHarness!.approve([]));
  }
  return view;
}

async function approveIfHeld(view: HarnessView): Promise<HarnessView> {
  if (view.pending === null) return view;
  await page.evaluate(() => window.chatHarness!.approve([]));
  return page.evaluate(() => window.chatHarness!.approve([]));
}

/** The engine the host started, found among the host's children. */
function childEngine(of: Host): number {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === of.process.pid && name.startsWith("tessaline-engin")) return Number(entry);
    } catch {
      // The process ended while the list was read.
    }
  }
  throw new Error("the host has no engine running");
}

/**
 * Bytes written to process `pid`'s standard input and not read yet: FIONREAD on its pipe,
 * opened again through /proc, which leaves them unread.
 */
function unreadInput(pid: number): number {
  const ask = `import array, fcntl, os, sys, termios
fd = os.open("/proc/%s/fd/0" % sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
n = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, n)
print(n[0])`;
  return Number(execFileSync("python3", ["-c", ask, String(pid)], { encoding: "utf8" }));
}

const roles = (view: HarnessView) => view.turns.map((t) => t.role);

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito, await freePort(), ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  password = await registeredPerson(cognito, person);
  host = await startHost(hostOptions());
  // What is set up here is the person's, in their own vault.
  await signInAtHost(host, person, password);
  browser = await launchChromium();

  // A workspace holding a filed document, with one of the person's hidden words.
  const now = new Date().toISOString();
  await call("workspace_save", { record: { id: workspaceId, name: "Kestrel", description: "", createdAt: now, updatedAt: now } });
  await call("protected_terms_save", { scope: workspaceId, terms: [hiddenWord] });
  const path = join(mkdtempSync(join(tmpdir(), "tessaline-chat-doc-")), "refund-policy.txt");
  writeFileSync(path, `Refund policy.\nRefunds for ${client} are paid within 14 days to the account on file.\n`);
  const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId });
  await call("document_commit", { scanId: processed.scan.scanId, workspaceId });

  // Signed out again (what was set up stays in the person's vault), so the page signs in itself.
  await host.call("auth_sign_out");

  page = await openChatPage(browser, host);
  await page.evaluate(
    ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
    [standin.url, person, password, workspaceId] as const,
  );
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("a question through the real host, engine and stand-in", () => {
  it("leaves in placeholders only, and comes back restored and filed with its notes", async () => {
    const view = await ask(question);
    expect(view.problem).toBeNull();
    expect(view.vaultProblem).toBeNull();
    expect(roles(view)).toEqual(["user", "assistant"]);

    const requests = await receivedRequests();
    expect(requests).toHaveLength(1);
    const sent = requests[0] ?? "";
    for (const value of originals) expect(sent, `the service received ${value}`).not.toContain(value);
    const content = (JSON.parse(sent) as { messages: { content: string }[]; workspaceId?: string }).messages[0]?.content ?? "";
    expect(content).toMatch(placeholderPattern);
    expect(JSON.parse(sent)).toMatchObject({ workspaceId, globalMemory: false, maxOutputTokens: 2048 });

    // The stand-in quotes what it was sent: on the page, the placeholders are real values again.
    const answer = view.turns[1]?.content ?? "";
    const shown = (await page.getByTestId("harness-answer").textContent()) ?? "";
    expect(shown).toBe(answer);
    const body = answer.split("\n\n---\n**Sources and checks**\n")[0] ?? "";
    expect(body).not.toMatch(placeholderPattern);
    for (const value of originals) expect(body, `${value} not restored`).toContain(value);
    expect(answer).toContain("- Privacy: ");
    // The offline answerer quotes the material without a model, so it saved nobody any writing.
    expect(answer).not.toContain("Time saved");
    expect(view.turns[1]?.model).toBeTruthy();
    await page.screenshot({ path: join(artifactsDir, "chat-restored-answer.png"), fullPage: true });
  });

  it("stops during streaming without adding an answer, and a retry then answers", async () => {
    await control("/test/next-completion", { stall: true });
    await page.evaluate(() => window.chatHarness!.startAsking("Now make it shorter, please."));
    await page.waitForFunction(() => window.chatHarness!.view().steps.includes("sending") || window.chatHarness!.view().pending !== null);
    if ((await page.evaluate(() => window.chatHarness!.view())).pending !== null) {
      await page.evaluate(() => window.chatHarness!.approve([]));
      void page.evaluate(() => window.chatHarness!.approve([]));
      await page.waitForFunction(() => window.chatHarness!.view().steps.includes("sending"));
    }
    await page.evaluate(() => window.chatHarness!.stop());
    await page.waitForFunction(() => !window.chatHarness!.view().busy);
    const stopped = await page.evaluate(() => window.chatHarness!.view());
    expect(stopped.problem).toBe(stoppedText);
    expect(roles(stopped)).toEqual(["user", "assistant", "user"]);
    await control("/test/release", {});

    const retried = await approveIfHeld(await page.evaluate(() => window.chatHarness!.retry()));
    expect(retried.problem).toBeNull();
    expect(roles(retried)).toEqual(["user", "assistant", "user", "assistant"]);
  });

  it.each([
    ["a 5xx refusal", { fail: { status: 503, code: "model_busy", message: "The AI model is busy. Try again in a minute." } }, "The AI model is busy. Try again in a minute."],
    ["a stream that drops midway", { dropAfterEvents: 2 }, "Tessaline could not be reached. Check your internet connection and try again."],
  ])("%s ends in words and files nothing half-way", async (_name, directive, words) => {
    const before = await page.evaluate(() => window.chatHarness!.view().turns.length);
    await control("/test/next-completion", directive);
    const view = await ask("What should the letter's subject line be?");
    expect(view.problem).toBe(words);
    expect(view.turns).toHaveLength(before + 1);
    expect(view.turns.at(-1)?.role).toBe("user");
    const stored = await call<{ role: string }[]>("conversation_turns", { conversationId: view.activeId });
    expect(stored.map((t) => t.role)).toEqual(roles(view));

    // The question stays, so trying again needs no retyping.
    const retried = await approveIfHeld(await page.evaluate(() => window.chatHarness!.retry()));
    expect(retried.problem).toBeNull();
    expect(retried.turns.at(-1)?.role).toBe("assistant");
  });

  it("the fifth reply puts a summary of the conversation into the engine's memory", async () => {
    const view = await page.evaluate(() => window.chatHarness!.view());
    expect(view.turns.filter((t) => t.role === "assistant")).toHaveLength(4);
    await ask("Thank you, that is all.");
    // The summary is filed after the reply is shown: wait for it to be in memory.
    let chat: { source: string; workspaceId: string | null; content: string }[] = [];
    await expect
      .poll(
        async () => {
          const memories = await call<{ memories: { source: string; workspaceId: string | null; content: string }[] }>("engine_request", {
            method: "memory.search",
            params: { text: "", limit: 50 },
          });
          chat = memories.memories.filter((m) => m.source === "chat");
          return chat.length;
        },
        { timeout: 60_000, interval: 100 },
      )
      .toBeGreaterThan(0);
    expect(chat).toHaveLength(1);
    expect(chat[0]?.workspaceId).toBe(workspaceId);
    // Each question is kept with its own answer, and no answer's notes come with it.
    expect(chat[0]?.content).toMatch(/^- \*\*.+\*\* /);
    expect(chat[0]?.content).toContain("- **Thank you, that is all.** ");
    expect(chat[0]?.content).not.toContain("Sources and checks");
  });

  it("an engine that dies while a question is gathered ends in words, and the next question starts it again", async () => {
    const before = await page.evaluate(() => window.chatHarness!.view());
    const engine = childEngine(host);
    // Held still first, so it dies with the request in flight rather than before it.
    process.kill(engine, "SIGSTOP");
    await page.evaluate(() => window.chatHarness!.startAsking("Is the refund late?"));
    await page.waitForFunction(() => window.chatHarness!.view().busy);
    await expect.poll(() => unreadInput(engine), { timeout: 30_000, interval: 50 }).toBeGreaterThan(0);
    process.kill(engine, "SIGKILL");
    await page.waitForFunction(() => !window.chatHarness!.view().busy);
    const failed = await page.evaluate(() => window.chatHarness!.view());
    expect(failed.problem).toMatch(/\w+/);
    expect(failed.turns).toEqual(before.turns);

    const again = await ask("Is the refund late?");
    expect(again.problem).toBeNull();
    expect(again.turns.at(-1)?.role).toBe("assistant");
  });

  it("keeps the conversation and its turns across a restart, unreadable in the vault file", async () => {
    const before = await page.evaluate(() => window.chatHarness!.view());
    await host.stop();

    // The device vault (the session) and the person's own vault (the conversation).
    const dataDir = join(home, "data", "ai.tessaline.desktop");
    const accounts = join(dataDir, "accounts");
    const vaultFiles = [join(dataDir, "tessaline.vault"), ...readdirSync(accounts).map((a) => join(accounts, a, "tessaline.vault"))];
    expect(vaultFiles).toHaveLength(2);
    for (const vaultFile of vaultFiles) {
      const bytes = readFileSync(vaultFile);
      expect(bytes.subarray(0, 15).toString("latin1")).not.toBe("SQLite format 3");
      for (const value of [...originals, "make it shorter", "subject line"]) {
        expect(bytes.includes(Buffer.from(value)), `${value} readable in ${vaultFile}`).toBe(false);
      }
    }

    host = await startHost(hostOptions());
    // The saved session opens the person's own vault again.
    expect(await call("auth_restore")).toMatchObject({ signedIn: true });
    const conversations = await call<{ id: string; workspaceId: string | null; title: string }[]>("conversation_list");
    expect(conversations).toEqual([expect.objectContaining({ id: before.activeId, workspaceId })]);
    expect(conversations[0]?.title).toBe(question.slice(0, 60));
    const turns = await call<{ id: string; content: string }[]>("conversation_turns", { conversationId: before.activeId });
    expect(turns.map((t) => t.id)).toEqual(before.turns.map((t) => t.id));
    expect(turns.map((t) => t.content)).toEqual(before.turns.map((t) => t.content));
  });
});
