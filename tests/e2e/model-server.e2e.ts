// Answers from a model server the person runs, through the real interface, host and engine:
// llama.cpp's server with a small model, set up in Settings by its address and key and reached
// over http on this computer. A question about a tenant in a workspace goes through the gate and
// the server receives placeholders only; Stop ends the answer at the server itself; a server
// that dies mid-answer gives words. The stand-in's server fake answers where a real model cannot
// be made to: echoing the question, so the restore is seen, and taking questions without
// placeholders when the person chose that for a server on this computer.
import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { onboardByName, signInAndConsent } from "./support/chatScreen";
import { binDir, callOk, type Host, placeholderPattern, startHost } from "./support/host";
import { startLocalModelServer, type LocalModelServer } from "./support/localModelServer";
import { lookAt, newWindowPage } from "./support/look";
import { cognitoEnv, registeredPerson, signInAtHost, startCognito, startStandin, type Cognito } from "./support/standins";

const email = "agnieszka.nowak@example.pl";
const workspaceId = "ws-wojcik";
const place = "Wójcik tenancy";
const tenant = "Katarzyna Wójcik";
const iban = "PL61109010140000071219812874";
const serverKey = "local-llm-key-5b1e";
const question = `Write a two-line reminder to ${tenant} that the March rent must be paid into ${iban} by Friday.`;
const originals = [tenant, "Wójcik", iban];
const stoppedText = "You stopped this answer, so nothing was added. Ask again when you are ready.";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let server: LocalModelServer;
let host: Host;
let browser: Browser;
let page: Page;
let password = "";

const serverName = () => server.origin.replace("http://", "");

async function openSettings(): Promise<void> {
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Settings" }).click();
  await page.getByText("Your own AI keys").waitFor({ timeout: 20_000 });
}

/** Sets the server up as a person does: by the keyboard from the address to Test connection. */
async function setUpServer(address: string, key: string, inClear = false): Promise<void> {
  await openSettings();
  await page.getByLabel("Provider").selectOption({ label: "A model server you run" });
  await page.getByLabel("Address").focus();
  await page.keyboard.type(address);
  await page.keyboard.press("Tab");
  await page.keyboard.type(key);
  await page.keyboard.press("Tab");
  expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Test connection");
  await page.keyboard.press("Enter");
  const model = page.getByLabel("Model");
  await model.waitFor({ timeout: 30_000 });
  if (inClear) await page.getByLabel(/without placeholders/).check();
  await page.getByRole("button", { name: "Save key" }).click();
  await page.getByText("Saved. Choose it from the model menu when you ask a question.").waitFor({ timeout: 20_000 });
}

async function openChatIn(scope: string): Promise<void> {
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Chat" }).click();
  await page.getByTestId("chat-screen").waitFor({ timeout: 20_000 });
  await page.locator("[data-testid=model-picker]:enabled").waitFor({ timeout: 20_000 });
  await page.getByRole("button", { name: "New chat", exact: true }).click();
  await page.getByTestId("scope-picker").selectOption({ label: scope });
}

async function chooseModel(name: string | RegExp): Promise<void> {
  await page.getByTestId("model-picker").click();
  await page.getByRole("menuitemradio", { name }).click();
}

/** Asks with the check box on and passes the gate: apply, then send. */
async function askThroughTheGate(text: string): Promise<void> {
  await page.getByTestId("question").fill(text);
  const check = page.getByTestId("check-my-question");
  if (!(await check.isChecked())) await check.check();
  await page.getByTestId("send").click();
  await page.getByTestId("privacy-gate").waitFor({ timeout: 60_000 });
  await page.getByTestId("gate-approve").click();
  await page.getByRole("button", { name: "Send this" }).waitFor({ timeout: 30_000 });
  await page.getByTestId("gate-approve").click();
}

function chatRequests(): { body: string; closedEarly: boolean }[] {
  return server.requests.filter((r) => r.path === "/v1/chat/completions");
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  // Installed and downloaded once into a cache outside the clone; started fresh here.
  server = await startLocalModelServer({ apiKey: serverKey });
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1"]);
  password = await registeredPerson(cognito, email);
  host = await startHost({ env: cognitoEnv(cognito) });
  await signInAtHost(host, email, password);
  const now = new Date().toISOString();
  await callOk(host, "workspace_save", { record: { id: workspaceId, name: place, description: "", createdAt: now, updatedAt: now } });
  await host.call("auth_sign_out");
  browser = await launchChromium();
  page = await newWindowPage(browser);
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await onboardByName(page, "Agnieszka");
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
}, 600_000);

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
  await server?.stop();
});

describe("a model server the person runs", () => {
  it("is set up in Settings by its address and key, and offered in the picker by its name", async () => {
    await openSettings();
    // A wrong key is refused in the server's words, and the form keeps what was typed.
    await page.getByLabel("Provider").selectOption({ label: "A model server you run" });
    await page.getByLabel("Address").fill(server.origin);
    await page.getByLabel(/Key/).fill("not-the-key");
    await page.getByRole("button", { name: "Test connection" }).click();
    expect(await page.getByTestId("own-keys-problem").textContent()).toBe(
      "Your model server did not accept that key. Check it, or make a new one, and try again.",
    );
    expect(await page.getByLabel("Address").inputValue()).toBe(server.origin);
    // http to another computer is refused before anything is sent.
    await page.getByLabel("Address").fill("http://192.0.2.10:11434");
    await page.getByRole("button", { name: "Test connection" }).click();
    expect(await page.getByTestId("own-keys-problem").textContent()).toBe(
      "http:// is only for a server on this computer; a server elsewhere needs https://",
    );
    await page.getByLabel("Address").fill("");
    await page.getByLabel(/Key/).fill("");

    await setUpServer(`${server.origin}/v1`, serverKey);
    const row = page.getByTestId("own-key");
    expect(await row.textContent()).toContain(serverName());
    expect(await row.textContent()).toContain(server.model);
    expect(await row.textContent()).not.toContain(serverKey);
    await lookAt(page, "model-server-settings");

    await openChatIn(place);
    await page.getByTestId("model-picker").click();
    const entry = page.getByRole("menuitemradio", { name: `${server.model} · ${serverName()}` });
    await entry.waitFor();
    await lookAt(page, "model-server-picker");
    await entry.click();
  }, 120_000);

  it("answers a question in a workspace through the gate, and the server receives placeholders only", async () => {
    const before = chatRequests().length;
    const completions: string[] = [];
    const listen = (response: { url(): string; text(): Promise<string> }) => {
      if (response.url().endsWith("/ipc/own_key_complete")) void response.text().then((t) => completions.push(t));
    };
    page.on("response", listen);
    await askThroughTheGate(question);
    const answer = page.getByTestId("turn-assistant").last();
    await answer.waitFor({ timeout: 240_000 });
    page.off("response", listen);
    expect(await page.getByTestId("failure-card").count()).toBe(0);

    const sent = chatRequests().slice(before);
    expect(sent.length).toBeGreaterThan(0);
    for (const request of sent) {
      for (const original of originals) expect(request.body, "an original reached the server").not.toContain(original);
      expect(JSON.parse(request.body)).toMatchObject({ model: server.model, stream: true });
    }
    expect(sent.map((r) => r.body).join("\n")).toMatch(placeholderPattern);
    const asked = server.requests.slice(-sent.length);
    for (const request of asked) expect(request.headers.authorization).toBe(`Bearer ${serverKey}`);

    // Whatever placeholders the model wrote back are shown as the values they stand for.
    const shown = (await answer.textContent()) ?? "";
    const raw = completions.map((c) => (JSON.parse(c) as { text?: string }).text ?? "").join("\n");
    const sentPlaceholders = new Set(sent.flatMap((r) => r.body.match(new RegExp(placeholderPattern, "g")) ?? []));
    for (const placeholder of sentPlaceholders) if (raw.includes(placeholder)) expect(shown).not.toContain(placeholder);
    expect(await page.getByTestId("turn-user").last().textContent()).toContain(tenant);
    await lookAt(page, "model-server-answer");
  }, 300_000);

  it("stops an answer the server is writing, at the server", async () => {
    await page.getByRole("button", { name: "New chat", exact: true }).click();
    server.holdAfterEvents(2);
    const before = chatRequests().length;
    // Stop sits in the input box, which the gate covers while it sends: asked without the gate.
    await page.getByTestId("question").fill("List the documents a landlord keeps for a tenancy.");
    await page.getByTestId("check-my-question").uncheck();
    await page.getByTestId("send").click();
    await server.held();
    await page.getByTestId("stop").click();
    const failure = page.getByTestId("failure-card");
    await failure.waitFor({ timeout: 30_000 });
    expect(await failure.textContent()).toContain(stoppedText);
    // The host ended the transfer itself: the server's answer was left, not read to its end.
    await expect.poll(() => chatRequests()[before]?.closedEarly, { timeout: 30_000 }).toBe(true);
    server.release();
    expect(await page.getByTestId("turn-assistant").count()).toBe(0);
  }, 120_000);

  it("says in words when the server dies mid-answer, and keeps the question to send again", async () => {
    const dying = await startLocalModelServer();
    try {
      await setUpServer(dying.origin, "");
      await openChatIn(place);
      await chooseModel(`${dying.model} · ${dying.origin.replace("http://", "")}`);
      dying.holdAfterEvents(1);
      await askThroughTheGate(`Summarise what the tenancy agreement with ${tenant} says about deposits.`);
      await dying.held();
      await dying.kill();
      // Sent from the gate, the failure is said in the gate, which stays open to send again.
      const problem = page.getByTestId("gate-problem");
      await problem.waitFor({ timeout: 60_000 });
      expect(await problem.textContent()).toBe(
        "Your model server could not be reached. Check your internet connection and try again.",
      );
      expect(await page.getByTestId("gate-approve").isEnabled()).toBe(true);
      expect(await page.getByTestId("gate-outbound").textContent()).toMatch(placeholderPattern);
      expect(await page.getByTestId("turn-assistant").count()).toBe(0);
      await lookAt(page, "model-server-gone");
      await page.getByRole("button", { name: "Cancel" }).click();
    } finally {
      await dying.stop();
    }
  }, 600_000);
});

describe("the stand-in's server, for what a real model cannot be made to do", () => {
  const fake = () => `${standin.url}/providers/server`;

  it("puts back the values in an answer that repeats the placeholders", async () => {
    await setUpServer(fake(), "");
    await openChatIn(place);
    await chooseModel(/· 127\.0\.0\.1:8080/);
    await askThroughTheGate(question);
    const answer = page.getByTestId("turn-assistant").last();
    await answer.waitFor({ timeout: 60_000 });
    const last = (await (await fetch(`${standin.url}/test/providers/last?provider=server`)).json()) as { body: string };
    for (const original of originals) expect(last.body).not.toContain(original);
    expect(last.body).toMatch(placeholderPattern);
    // The fake answers with the question it was sent; here it reads with the values again.
    const shown = (await answer.textContent()) ?? "";
    expect(shown).toContain("Answer from the server stand-in");
    expect(shown).toContain(`reminder to ${tenant} that the March rent must be paid into ${iban}`);
  }, 120_000);

  it("sends questions without placeholders only when chosen, and says so in the chat and the notes", async () => {
    await setUpServer(fake(), "", true);
    expect(await page.getByTestId("own-key-in-clear").textContent()).toBe("Questions go to it without placeholders");
    await openChatIn(place);
    await chooseModel(/· 127\.0\.0\.1:8080/);
    const notice = page.getByTestId("chat-in-clear");
    expect(await notice.textContent()).toContain("Placeholders are off");
    await lookAt(page, "model-server-in-clear");
    await page.getByTestId("question").fill(question);
    await page.getByTestId("check-my-question").check();
    await page.getByTestId("send").click();
    // The gate says the server will receive the values, not the placeholders it shows.
    expect(await page.getByTestId("gate-in-clear").textContent()).toContain("Placeholders are off for your model server");
    await page.getByTestId("gate-approve").click();
    await page.getByRole("button", { name: "Send this" }).waitFor({ timeout: 30_000 });
    await page.getByTestId("gate-approve").click();
    const answer = page.getByTestId("turn-assistant").last();
    await answer.waitFor({ timeout: 60_000 });
    const last = (await (await fetch(`${standin.url}/test/providers/last?provider=server`)).json()) as { body: string };
    expect(last.body).toContain(tenant);
    expect(last.body).toContain(iban);
    expect(await answer.textContent()).toContain("Sent without placeholders to your model server on this computer");
  }, 120_000);
});
