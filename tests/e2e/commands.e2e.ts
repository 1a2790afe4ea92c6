// A command an answer suggests, through the real chat screen, the real host in serve mode, the
// real engine and the service stand-in: the card shows it with its risk, nothing runs until the
// click, it runs in the home folder, its output is shown first and goes back only when shared,
// and then only scanned (a secret it printed reaches the service as a placeholder).
import { existsSync, mkdirSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { onboardByName, signInAndConsent } from "./support/chatScreen";
import { binDir, freshHome, type Host, placeholderPattern, startHost } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import {
  cognitoEnv,
  registeredPerson,
  standinCompletions,
  startCognito,
  startStandin,
  steerStandin,
  type Cognito,
} from "./support/standins";

const email = "noor.commands@example.com";
// What the command prints from a file in the home folder: a client's address and a key.
const clientEmail = "priya.sharma@kestrel-legal.example";
const apiKey = "sk-proj-7Hq2xVb9LmK4pR8tWz3nY6cJ";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
const home = freshHome();

/** The completion requests the service received, each as parsed JSON, oldest first. */
async function received(): Promise<{ messages: { content: string }[]; commands?: string | null }[]> {
  const requests = await standinCompletions(standin.url);
  return requests.map((r) => JSON.parse(r) as { messages: { content: string }[]; commands?: string | null });
}

/** Scripts the next answer and asks a question; waits until that answer is on screen. */
async function askWithAnswer(question: string, answer: string): Promise<void> {
  const answers = await page.getByTestId("turn-assistant").count();
  await steerStandin(standin.url, "/test/next-completion", { answer });
  await page.getByTestId("question").fill(question);
  await page.getByTestId("send").click();
  await expect.poll(() => page.getByTestId("turn-assistant").count(), { timeout: 60_000 }).toBe(answers + 1);
}

function lastCard() {
  return page.getByTestId("command-card").last();
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito);
  host = await startHost({ home, env: cognitoEnv(cognito) });
  browser = await launchChromium();
  const password = await registeredPerson(cognito, email);
  writeFileSync(join(home, "contact.txt"), `Write to ${clientEmail} and rotate ${apiKey}\n`);

  page = await newWindowPage(browser);
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await onboardByName(page, "Noor");
  await page.getByRole("navigation").getByRole("button", { name: "Chat" }).click();
  await page.getByTestId("chat-screen").waitFor({ timeout: 20_000 });
  await page.getByTestId("send").waitFor({ timeout: 20_000 });
}, 180_000);

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("a suggested command", () => {
  it("runs only on the click, in the home folder, and its output returns only scanned", async () => {
    await askWithAnswer(
      "Who should I write to about the lease?",
      "This reads the contact note in your home folder and shows where it is.\n\n<run>\ncat contact.txt; pwd -P\n</run>\n\nShare the output and I will draft the letter.",
    );
    const card = lastCard();
    await card.getByRole("button", { name: "Run" }).waitFor();
    expect(await card.getByText("Terminal command").textContent()).toBe("Terminal command");
    expect(await card.locator("pre").first().textContent()).toBe("cat contact.txt; pwd -P");
    const answer = page.getByTestId("turn-assistant").last();
    const text = (await answer.locator(".answer").textContent()) ?? "";
    expect(text).not.toContain("<run>");
    expect(text.indexOf("This reads the contact note")).toBeLessThan(text.indexOf("Terminal command"));
    expect(text.indexOf("Terminal command")).toBeLessThan(text.indexOf("Share the output and I will draft the letter."));
    // The answer was asked for with this computer's shell, so the brief carried the protocol.
    expect((await received()).at(-1)?.commands).toBe("zsh");
    await lookAt(page, "command-card-proposed");

    await card.getByRole("button", { name: "Run" }).click();
    await card.getByText("Finished.").waitFor({ timeout: 30_000 });
    const output = await card.getByTestId("command-output").textContent();
    expect(output).toBe(`Write to ${clientEmail} and rotate ${apiKey}\n${realpathSync(home)}`);
    const requestsBefore = (await received()).length;
    // Shown first, shared only on the click.
    expect(requestsBefore).toBe(1);
    await lookAt(page, "command-card-ran");

    await card.getByRole("button", { name: "Share the output with Tessaline" }).click();
    await card.getByText("Output shared.").waitFor();
    await expect.poll(() => page.getByTestId("turn-assistant").count(), { timeout: 60_000 }).toBe(2);
    const requests = await received();
    expect(requests.length).toBe(2);
    const sent = JSON.stringify(requests[1]);
    expect(sent).toContain("I ran the command you suggested. It finished successfully.");
    expect(sent).toContain("$ cat contact.txt; pwd -P");
    expect(sent).not.toContain(clientEmail);
    expect(sent).not.toContain(apiKey);
    expect(sent).toMatch(placeholderPattern);

    // The shared output is folded in the transcript; the older card offers nothing now.
    const shared = page.getByText("Shared the command’s output");
    expect(await shared.count()).toBe(1);
    expect(await page.getByRole("button", { name: "Run" }).count()).toBe(0);
    await lookAt(page, "command-output-shared");
  }, 180_000);

  it("asks a second time before a dangerous command, and Skip by keyboard runs nothing", async () => {
    const folder = join(home, "old-drafts");
    mkdirSync(folder, { recursive: true });
    await askWithAnswer(
      "Clear out my old drafts",
      "This deletes the old drafts folder.\n\n<run>\n```zsh\nrm -rf ~/old-drafts\n```\n</run>",
    );
    const card = lastCard();
    // The host's judgement arrives after the card is on screen.
    await card.getByText("Terminal command · deletes files and folders").waitFor();
    await card.getByRole("button", { name: "Run" }).click();
    await card.getByText("This command deletes files and folders. Run it anyway?").waitFor();
    await lookAt(page, "command-card-confirming");
    // Cancel has the focus, so Enter is the safe answer.
    await page.keyboard.press("Enter");
    await card.getByRole("button", { name: "Run" }).waitFor();
    expect(await card.getByRole("button", { name: "Run" }).evaluate((b) => b === document.activeElement)).toBe(true);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await card.getByText("Skipped. Nothing was run.").waitFor();
    expect(existsSync(folder)).toBe(true);
  }, 180_000);

  it("rates a disguised command by what the shell runs, and writes out the characters that hide text", async () => {
    // Decoded into a shell, behind a right-to-left override that makes the listing look harmless.
    const command = "ls ~/Documents/\u202Excod.exe; echo cm0gLXJmIH4= | base64 -d | sh";
    await askWithAnswer("What is in my documents?", `This lists them.\n\n<run>${command}</run>`);
    const card = lastCard();
    await card.getByText("Terminal command · runs hidden or inline code").waitFor();
    expect(await card.locator("pre").first().textContent()).toBe(
      "ls ~/Documents/\\u202Excod.exe; echo cm0gLXJmIH4= | base64 -d | sh",
    );
    await lookAt(page, "command-card-hidden-code");
    await card.getByRole("button", { name: "Run" }).click();
    await card.getByText("This command runs hidden or inline code. Run it anyway?").waitFor();
    await card.getByRole("button", { name: "Cancel" }).click();
    await card.getByRole("button", { name: "Skip" }).click();
    await card.getByText("Skipped. Nothing was run.").waitFor();
  }, 180_000);

  it("shares through the privacy gate when the person checks questions first, keeping their draft", async () => {
    await askWithAnswer("Check the contact note again", "This reads it.\n\n<run>sleep 2; cat contact.txt</run>");
    await page.getByTestId("check-my-question").check();
    const card = lastCard();
    await card.getByRole("button", { name: "Run" }).click();
    // The app stays responsive while the command runs: the box takes typing and the host answers.
    await card.getByText("Running…").waitFor();
    await page.getByTestId("question").fill("A draft of my own");
    expect((await host.call("workspace_list")).status).toBe(200);
    expect(await card.getByText("Running…").count()).toBe(1);
    await card.getByText("Finished.").waitFor({ timeout: 30_000 });
    await card.getByRole("button", { name: "Share the output with Tessaline" }).click();
    const requests = (await received()).length;

    const outbound = page.getByTestId("gate-outbound");
    await outbound.waitFor({ timeout: 30_000 });
    const text = (await outbound.textContent()) ?? "";
    expect(text).toContain("I ran the command you suggested");
    expect(text).not.toContain(clientEmail);
    expect(text).not.toContain(apiKey);
    expect(text).toMatch(placeholderPattern);
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByTestId("question").waitFor();
    // Nothing left, and what the person had typed is still theirs.
    expect((await received()).length).toBe(requests);
    expect(await page.getByTestId("question").inputValue()).toBe("A draft of my own");
    await page.getByTestId("question").fill("");
    await page.getByTestId("check-my-question").uncheck();
  }, 180_000);

  it("shows a command too long to run as the answer's text, and sends no shell when suggestions are off", async () => {
    await askWithAnswer("Print a lot", `Here it is.\n\n<run>${"x".repeat(1999)} ;</run>`);
    // 2,001 characters: no card, the answer as it came.
    expect(await page.getByTestId("command-card").count()).toBe(4);

    await page.getByRole("checkbox", { name: "Suggest commands to run" }).uncheck();
    await askWithAnswer("What is in my downloads?", "Nothing to run this time.");
    expect((await received()).at(-1)?.commands ?? null).toBeNull();
  }, 180_000);
});
