// The chat screen as a person uses it, in Chromium against the real host in serve mode, the real
// engine, the service stand-in and cognito-local: asking in Global memory and in a workspace,
// the privacy gate with its exact text, a released value and a word hidden with the picker,
// stopping, switching conversations mid-answer, and every failure in words where it happened.
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { binDir, callOk, freshHome, type Host, placeholderPattern, startHost } from "./support/host";
import { openChatScreen } from "./support/chatScreen";
import { lookAt } from "./support/look";
import {
  cognitoEnv,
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
const hiddenWord = "Bluefinch";
const pickedWord = "Copperfield";
const workspaceId = "ws-kestrel";
const person = "noor.chat@example.com";
const stoppedText = "You stopped this answer, so nothing was added. Ask again when you are ready.";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

const control = (path: string, body: unknown) => steerStandin(standin.url, path, body);

interface SentRequest {
  messages: { content: string }[];
  workspaceId?: string;
  globalMemory: boolean;
}

/** The completion requests the stand-in received, each as the request object that arrived. */
async function received(): Promise<SentRequest[]> {
  return (await standinCompletions(standin.url)).map((r) => JSON.parse(r) as SentRequest);
}

async function lastSent() {
  const all = await received();
  const last = all[all.length - 1];
  if (last === undefined) throw new Error("nothing reached the stand-in");
  return { count: all.length, request: last, text: last.messages[0]?.content ?? "" };
}

const question = () => page.getByTestId("question");
const answers = () => page.getByTestId("turn-assistant");

async function ask(text: string): Promise<void> {
  await question().fill(text);
  await page.getByTestId("send").click();
}

async function newChat(): Promise<void> {
  await page.getByRole("button", { name: "New chat", exact: true }).click();
}

async function chooseScope(name: string): Promise<void> {
  await page.getByTestId("scope-picker").selectOption({ label: name });
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  // The built interface talks to the stand-in at its usual address.
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  password = await registeredPerson(cognito, person);
  host = await startHost({ home: freshHome(), env: cognitoEnv(cognito) });
  // What is set up here is the person's, in their own vault.
  await signInAtHost(host, person, password);
  browser = await launchChromium();

  const now = new Date().toISOString();
  await call("workspace_save", { record: { id: workspaceId, name: "Kestrel", description: "", createdAt: now, updatedAt: now } });
  await call("protected_terms_save", { scope: workspaceId, terms: [hiddenWord] });
  const path = join(mkdtempSync(join(tmpdir(), "tessaline-chat-screen-")), "refund-policy.txt");
  writeFileSync(path, `Refund policy.\nRefunds for ${client} are paid within 14 days to the account on file.\n`);
  const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId });
  await call("document_commit", { scanId: processed.scan.scanId, workspaceId });

  // Signed out again (what was set up stays in the person's vault), so the page signs in itself.
  await host.call("auth_sign_out");

  page = await openChatScreen(browser, host, person, password);
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("asking on the chat screen", () => {
  it("asks in Global memory with the steps shown while it is prepared, and reads the restored answer", async () => {
    expect(await page.getByTestId("chat-empty").textContent()).toContain("Ask about your own work");
    expect(await page.getByTestId("chat-place").textContent()).toBe(
      "Using Global memory. Hidden words are put back on this computer.",
    );
    await lookAt(page, "chat-idle");

    // Held by the stand-in, so the answer in progress can be watched.
    await control("/test/next-completion", { stall: true });
    await ask(`What should I tell ${client} (${email}) about her refund?`);
    const live = page.getByTestId("live-answer");
    await live.waitFor({ timeout: 30_000 });
    await expect
      .poll(async () => live.locator("[data-step]").evaluateAll((steps) => steps.map((s) => s.getAttribute("data-step"))), {
        timeout: 30_000,
      })
      .toEqual(expect.arrayContaining(["context", "privacy", "sending"]));
    expect(await page.getByTestId("stop").isVisible()).toBe(true);
    await lookAt(page, "chat-streaming");
    await control("/test/release", {});

    await answers().first().waitFor({ timeout: 30_000 });
    const answer = (await answers().first().textContent()) ?? "";
    // The stand-in quotes the question; on screen it has its real values back.
    expect(answer).toContain(client);
    expect(answer).not.toMatch(placeholderPattern);
    expect(answer).toContain("Sources and checks");
    expect(await page.getByTestId("privacy-tally").first().textContent()).toMatch(/values? (was|were) replaced before sending/);
    expect(await page.getByTestId("made-how").locator("summary").textContent()).toMatch(/^How this answer was made · \d+ steps · \d+s$/);
    expect(await page.locator("#chat-title").textContent()).toContain("What should I tell");

    const sent = await lastSent();
    expect(sent.request.globalMemory).toBe(true);
    for (const original of [client, email]) expect(sent.text).not.toContain(original);
  });

  it("asks in a workspace chosen with the scope picker, which the conversation then keeps", async () => {
    await newChat();
    await chooseScope("Kestrel");
    expect(await page.getByTestId("chat-empty").textContent()).toContain("Tessaline reads what is in Kestrel");
    await page.getByText("your 1 hidden word always apply").waitFor({ timeout: 20_000 });
    await ask(`When are refunds for ${client} paid, and does ${hiddenWord} change that?`);
    await answers().first().waitFor({ timeout: 30_000 });
    expect(await answers().first().textContent()).toContain("14 days");
    const sent = await lastSent();
    expect(sent.request.workspaceId).toBe(workspaceId);
    expect(sent.text).not.toContain(hiddenWord);
    expect(sent.text).not.toContain(client);
    // A conversation with turns keeps its scope.
    expect(await page.getByTestId("scope-picker").isDisabled()).toBe(true);
  });
});

describe("checking a question first", () => {
  it("shows the exact text, releases one uncertain value, hides one more word, and sends exactly that", async () => {
    // This engine is sure of everything it finds at the chat's check level, so the scan's reply
    // is marked as unsure of the email address, as a stricter level would be.
    await page.route("**/ipc/chat_scan", async (route) => {
      const response = await route.fetch();
      const scan = (await response.json()) as { redactions: { category: string; disposition: string }[]; needsReview: unknown[] };
      const unsure = scan.redactions.find((r) => r.category === "email");
      if (unsure) {
        unsure.disposition = "needsReview";
        scan.needsReview = [unsure];
      }
      await route.fulfill({ response, json: scan });
    });
    try {
      await newChat();
      await chooseScope("Kestrel");
      await page.getByTestId("check-my-question").check();
      const typed = `Write to ${client} at ${email} about the ${pickedWord} refund.`;
      await ask(typed);
      const gate = page.getByTestId("privacy-gate");
      await gate.waitFor({ timeout: 30_000 });
      expect(await page.getByTestId("composer").count()).toBe(0);
      expect(await page.getByRole("button", { name: "New chat", exact: true }).isDisabled()).toBe(true);
      let outbound = (await page.getByTestId("gate-outbound").textContent()) ?? "";
      expect(outbound).toMatch(placeholderPattern);
      expect(outbound).not.toContain(email);
      expect(outbound).toContain(pickedWord);

      // One more word hidden with the picker: saved for the workspace, and the text checked again.
      await page.getByTestId("word-picker").getByRole("button", { name: pickedWord, exact: true }).click();
      await expect.poll(async () => (await page.getByTestId("gate-outbound").textContent()) ?? "", { timeout: 30_000 }).not.toContain(pickedWord);
      expect(await call<string[]>("protected_terms_load", { scope: workspaceId })).toEqual(expect.arrayContaining([hiddenWord, pickedWord]));
      expect(await page.getByTestId("word-picker").getByTitle(`${pickedWord} will be hidden`).count()).toBe(0);

      // Nothing ticked at first; the email address is released, then the final text is shown.
      const release = page.getByRole("checkbox", { name: "Send email address as it is" });
      expect(await release.isChecked()).toBe(false);
      await release.check();
      await page.getByRole("button", { name: "Apply and check" }).click();
      await page.getByRole("button", { name: "Send this" }).waitFor({ timeout: 30_000 });
      expect(await release.isDisabled()).toBe(true);
      outbound = (await page.getByTestId("gate-outbound").textContent()) ?? "";
      expect(outbound).toContain(email);
      expect(outbound).not.toContain(client);
      expect(outbound).not.toContain(pickedWord);
      await lookAt(page, "chat-gate");
      const before = (await received()).length;
      expect(before).toBeGreaterThan(0);

      await page.getByRole("button", { name: "Send this" }).click();
      await answers().first().waitFor({ timeout: 30_000 });
      const sent = await lastSent();
      expect(sent.count).toBe(before + 1);
      // Exactly the decisions: the released address in clear, everything else hidden.
      expect(sent.text).toBe(outbound);
      expect(sent.text).toContain(email);
      for (const hidden of [client, pickedWord, hiddenWord]) expect(sent.text).not.toContain(hidden);
      expect(await question().inputValue()).toBe("");
      await page.getByTestId("check-my-question").uncheck();
    } finally {
      await page.unroute("**/ipc/chat_scan");
    }
  });

  it("gives back the question when the gate is cancelled, and sends nothing", async () => {
    await newChat();
    await page.getByTestId("check-my-question").check();
    const before = (await received()).length;
    await ask(`Remind ${client} about the deadline.`);
    await page.getByTestId("privacy-gate").waitFor({ timeout: 30_000 });
    // A word that cannot be saved says so beside the picker, and the gate stays as it was.
    await page.route("**/ipc/protected_terms_save", (route) =>
      route.fulfill({ status: 500, json: { code: "vault_error", message: "the vault is busy" } }),
    );
    try {
      await page.getByTestId("word-picker").getByRole("button", { name: "deadline.", exact: true }).click();
      const problem = page.getByTestId("word-problem");
      await problem.waitFor({ timeout: 20_000 });
      expect(await problem.textContent()).toBe("That word could not be saved to your hidden words, so nothing changed. Try again.");
      expect(await page.getByTestId("privacy-gate").isVisible()).toBe(true);
    } finally {
      await page.unroute("**/ipc/protected_terms_save");
    }
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByTestId("composer").waitFor();
    expect(await question().inputValue()).toBe(`Remind ${client} about the deadline.`);
    expect((await received()).length).toBe(before);
    await page.getByTestId("check-my-question").uncheck();
    await question().fill("");
  });
});

describe("stopping and switching while an answer is prepared", () => {
  it("stops an answer midway and says so where the answer would have been", async () => {
    await newChat();
    await control("/test/next-completion", { stall: true });
    await ask("Summarise my week.");
    // Stop acts on the delivery, so it is pressed once the question is on its way.
    await page.locator("[data-testid=live-answer] [data-step=sending]").waitFor({ timeout: 30_000 });
    await page.getByTestId("stop").click();
    const failure = page.getByTestId("failure-card");
    await failure.waitFor({ timeout: 30_000 });
    expect(await failure.textContent()).toContain(stoppedText);
    expect(await answers().count()).toBe(0);
    await control("/test/release", {});
    // A new chat clears the failure.
    await newChat();
    expect(await page.getByTestId("failure-card").count()).toBe(0);
  });

  it("files an answer in its own conversation when the person switches conversations and scopes meanwhile", async () => {
    await newChat();
    await chooseScope("Global memory");
    await control("/test/next-completion", { stall: true });
    await ask("What am I working on lately?");
    await page.locator("[data-testid=live-answer] [data-step=sending]").waitFor({ timeout: 30_000 });
    const asked = page.locator(".rail-item-active .rail-title");
    await expect.poll(() => asked.textContent(), { timeout: 20_000 }).toBe("What am I working on lately?");

    // Away to the workspace conversation (listed once every place's chats are shown), then to a
    // new chat in another scope.
    await page.getByRole("button", { name: "All places" }).click();
    await page.locator(".rail-open", { hasText: "When are refunds" }).click();
    await expect.poll(() => answers().count(), { timeout: 20_000 }).toBe(1);
    expect(await page.getByTestId("live-answer").count()).toBe(0);
    await newChat();
    await chooseScope("Kestrel");
    expect(await page.getByTestId("live-answer").count()).toBe(0);
    await control("/test/release", {});
    await expect.poll(() => page.getByTestId("stop").count(), { timeout: 30_000 }).toBe(0);
    expect(await page.getByTestId("chat-empty").count()).toBe(1);

    await page.locator(".rail-open", { hasText: "What am I working on lately?" }).click();
    await expect.poll(() => answers().count(), { timeout: 20_000 }).toBe(1);
    expect(await answers().first().textContent()).toContain("What am I working on lately?");
    await page.locator(".rail-open", { hasText: "When are refunds" }).click();
    await expect.poll(() => page.getByTestId("turn-user").count(), { timeout: 20_000 }).toBe(1);
  });
});

describe("failures in their own places", () => {
  it("shows a failed answer in words with Try again, and the retry answers", async () => {
    await newChat();
    await chooseScope("Global memory");
    await control("/test/next-completion", {
      fail: { code: "upstream_unavailable", message: "The AI service is busy. Try again in a moment.", status: 503 },
    });
    await ask("What are my priorities?");
    const failure = page.getByTestId("failure-card");
    await failure.waitFor({ timeout: 30_000 });
    expect(await failure.textContent()).toContain("or pick another model below");
    // The failure card and the kept question are drawn from the same answer; wait for both.
    await expect.poll(() => page.getByTestId("turn-user").count(), { timeout: 20_000 }).toBe(1);
    await lookAt(page, "chat-failure");
    await failure.getByRole("button", { name: "Try again" }).click();
    await answers().first().waitFor({ timeout: 30_000 });
    // Retried, not asked twice.
    expect(await page.getByTestId("turn-user").count()).toBe(1);
    expect(await page.getByTestId("failure-card").count()).toBe(0);
  });

  it("says so where the answer would have been when the stream drops midway, with the question kept", async () => {
    await newChat();
    await control("/test/next-completion", { dropAfterEvents: 2 });
    await ask("What changed this week?");
    const failure = page.getByTestId("failure-card");
    await failure.waitFor({ timeout: 30_000 });
    expect(await failure.textContent()).toContain("Tessaline could not be reached. Check your internet connection and try again.");
    expect(await page.getByTestId("turn-user").count()).toBe(1);
    expect(await answers().count()).toBe(0);
  });

  it("shows a 200 KB answer and one full of placeholders that no longer exist, and keeps working", async () => {
    const long =
      "## A long answer\n\n" +
      Array.from({ length: 2_000 }, (_, i) => `Paragraph ${i}: the tenant pays rent on the first day of each month, and **late payment** accrues interest.`).join("\n\n");
    const stale = "Write to [PERSON_077] at [EMAIL_042] about [ORG_999].";
    let next = long;
    // The stand-in's own stream, with the finished answer's text swapped for the one under test.
    await page.route("**/ai/complete/stream", async (route) => {
      const response = await route.fetch();
      const blocks = (await response.text()).split("\n\n").map((block) => {
        const lines = block.split("\n");
        const data = lines.find((line) => line.startsWith("data: "));
        if (!lines.includes("event: done") || data === undefined) return block;
        const result = JSON.parse(data.slice("data: ".length)) as { text: string };
        return `event: done\ndata: ${JSON.stringify({ ...result, text: next })}`;
      });
      await route.fulfill({ response, body: blocks.join("\n\n") });
    });
    try {
      await newChat();
      await ask("Give me the long version.");
      await expect.poll(() => answers().count(), { timeout: 60_000 }).toBe(1);
      const shown = await answers().first().evaluate((el) => el.textContent?.length ?? 0);
      expect(shown).toBeGreaterThan(200_000);
      expect(long.length).toBeGreaterThan(200_000);

      next = stale;
      await ask("And the short one?");
      await expect.poll(() => answers().count(), { timeout: 30_000 }).toBe(2);
      const last = answers().nth(1);
      expect(await last.textContent()).toContain("[PERSON_077]");
      expect(await last.getByTestId("unrestored").textContent()).toContain("could not be put back");
      expect(await answers().first().getByTestId("unrestored").count()).toBe(0);

      // Still answering to the keyboard.
      await question().fill("Still here?");
      expect(await page.getByTestId("send").isEnabled()).toBe(true);
      await question().fill("");
    } finally {
      await page.unroute("**/ai/complete/stream");
    }
  });

  it("pauses asking while the hidden words cannot be read, and asks again after Retry", async () => {
    await newChat();
    await chooseScope("Global memory");
    await page.route("**/ipc/protected_terms_in_effect", (route) =>
      route.fulfill({ status: 500, json: { code: "vault_error", message: "the vault is busy" } }),
    );
    try {
      await chooseScope("Kestrel");
      const notice = page.getByTestId("terms-problem");
      await notice.waitFor({ timeout: 20_000 });
      expect(await notice.textContent()).toContain(
        "Your hidden words could not be read, so asking is paused — a question sent without them could leak what you asked to hide.",
      );
      const before = (await received()).length;
      await ask("What did we decide about pricing?");
      const failure = page.getByTestId("failure-card");
      await failure.waitFor({ timeout: 20_000 });
      expect(await failure.textContent()).toContain(
        "Your hidden words could not be read, so nothing was sent. Retry loading them with the button above the conversation.",
      );
      expect((await received()).length).toBe(before);
    } finally {
      await page.unroute("**/ipc/protected_terms_in_effect");
    }
    await page.getByTestId("terms-problem").getByRole("button", { name: "Retry" }).click();
    await expect.poll(() => page.getByTestId("terms-problem").count(), { timeout: 20_000 }).toBe(0);
    await page.getByTestId("send").click();
    await answers().first().waitFor({ timeout: 30_000 });
  });

  it("says when the model catalogue or a choice cannot be saved, and keeps working", async () => {
    await page.route("**/ai/models", (route) => route.abort());
    await page.route("**/ipc/setting_write", (route) => route.fulfill({ status: 500, json: { code: "vault_error", message: "the vault is busy" } }));
    try {
      // Leaving and coming back opens the screen afresh, reading the catalogue again.
      const nav = page.getByRole("navigation", { name: "Main" });
      await nav.getByRole("button", { name: "Home" }).click();
      await nav.getByRole("button", { name: "Chat" }).click();
      const load = page.getByTestId("load-problem");
      await load.waitFor({ timeout: 20_000 });
      expect(await load.textContent()).toBe("Tessaline could not load its own model, so it is not on offer right now.");
      expect(await page.getByTestId("model-picker").isDisabled()).toBe(true);

      await page.getByRole("button", { name: "Hide your chats" }).click();
      const saved = page.getByTestId("preference-problem");
      await saved.waitFor({ timeout: 20_000 });
      expect(await saved.textContent()).toBe("Your threads-panel choice could not be saved, so it will reset next time.");
      expect(await page.getByRole("button", { name: "Show your chats" }).count()).toBe(1);
      // The conversations are still there to read.
      expect(await page.getByTestId("chat-screen").isVisible()).toBe(true);
    } finally {
      await page.unroute("**/ai/models");
      await page.unroute("**/ipc/setting_write");
      await page.getByRole("button", { name: "Show your chats" }).click();
      // Opened afresh, the screen offers the catalogue again.
      const nav = page.getByRole("navigation", { name: "Main" });
      await nav.getByRole("button", { name: "Home" }).click();
      await nav.getByRole("button", { name: "Chat" }).click();
      await page.locator("[data-testid=model-picker]:enabled").waitFor({ timeout: 20_000 });
    }
  });
});

describe("by keyboard", () => {
  it("sends with Enter, keeps Shift+Enter for a new line, and works the model chooser with Enter and Escape", async () => {
    await newChat();
    await chooseScope("Global memory");
    await question().focus();
    await page.keyboard.type("First line");
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("second line");
    expect(await question().inputValue()).toBe("First line\nsecond line");
    await page.keyboard.press("Enter");
    await answers().first().waitFor({ timeout: 30_000 });
    expect(await question().inputValue()).toBe("");

    const chooser = page.getByTestId("model-picker");
    await chooser.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("menu").waitFor();
    await page.keyboard.press("Escape");
    expect(await page.getByRole("menu").count()).toBe(0);
    expect(await chooser.evaluate((el) => el === document.activeElement)).toBe(true);
  });
});
