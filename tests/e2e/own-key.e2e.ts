// An answer with the person's own key through the real interface, host, engine and stand-ins:
// a ready-made task for a lawyer in India, the provider asked through the host with placeholders
// only, one search round the model asks for, citations checked on this computer, the same steps
// shown as for a managed answer, and a usage report of counts without any text.
import { existsSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { currentLegalVersions } from "../../packages/contracts/src/legal/legalVersions";
import { launchChromium } from "./support/browser";
import { artifactsDir, binDir, type Host, placeholderPattern, startHost } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const email = "asha.ownkey@example.com";
const client = "Priya Sharma";
const providerKey = "sk-own-key-journey-0123456789";
const question = `Draft the demand notice to ${client}: her cheque for the invoice bounced last week.`;

// Two results on the pack's trusted sites and one off them, which must never be shown.
const searchResults = [
  {
    title: "Cheque dishonour: the demand notice and its 30 days",
    url: "https://indiankanoon.org/doc/cheque-dishonour-notice/",
    snippet: "The cheque dishonour notice must reach the drawer within 30 days of the return memo.",
  },
  {
    title: "Supreme Court on cheque dishonour notice service",
    url: "https://sci.gov.in/judgments/cheque-dishonour-notice",
    snippet: "Held that a cheque dishonour notice sent to the correct address is deemed served.",
  },
  {
    title: "Cheque dishonour notice tips",
    url: "https://cheque-blog.example.com/notice",
    snippet: "Untrusted advice about cheque dishonour notices.",
  },
];

const finalAnswer = [
  "## Demand notice",
  "",
  "The notice is given under Section 138 of the NI Act [S1] and must be sent within 30 days [S2].",
  "Service at the correct address is deemed good [S3]. Compare Section 999 of the Imaginary Act and [S9].",
].join("\n");

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";
const usageReports: string[] = [];

async function control(path: string, body: unknown): Promise<void> {
  const response = await fetch(`${standin.url}${path}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(response.status, `${path}: ${await response.text()}`).toBeLessThan(300);
}

/** The provider's next reply, as the OpenAI API writes one. */
function providerReply(text: string): unknown {
  return {
    provider: "openai",
    status: 200,
    body: {
      id: "chatcmpl-journey",
      model: "gpt-4o-2024-08-06",
      choices: [{ index: 0, message: { role: "assistant", content: text } }],
      usage: { prompt_tokens: 1200, completion_tokens: 80 },
    },
  };
}

/** Consent and the profile go straight to the service, so the person signs in to the shell. */
async function preparedAccount(): Promise<void> {
  const auth = await cognito.target("InitiateAuth", {
    AuthFlow: "USER_PASSWORD_AUTH",
    ClientId: cognito.clientId,
    AuthParameters: { USERNAME: email, PASSWORD: password },
  });
  const token = (auth.AuthenticationResult as { IdToken: string }).IdToken;
  const send = async (method: string, path: string, body: unknown) => {
    const response = await fetch(`${standin.url}${path}`, {
      method,
      headers: { "content-type": "application/json", authorization: `Bearer ${token}` },
      body: JSON.stringify(body),
    });
    expect(response.status, `${path}: ${await response.text()}`).toBe(200);
  };
  await send("POST", "/auth/consent", {
    termsVersion: currentLegalVersions.terms,
    privacyVersion: currentLegalVersions.privacy,
    confirmedAdult: true,
    installationId: null,
  });
  await send("PATCH", "/auth/me", {
    displayName: "Asha",
    occupationId: "lawyer",
    jurisdiction: "IN",
    jurisdictionRegion: "Maharashtra",
  });
}

async function openChat(): Promise<void> {
  await page.goto(host.url);
  await page.getByTestId("sign-in").waitFor({ timeout: 20_000 });
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Chat" }).click();
  await page.getByTestId("chat-screen").waitFor({ timeout: 20_000 });
}

async function chooseModel(name: string | RegExp): Promise<void> {
  await page.getByTestId("model-picker").click();
  await page.getByRole("menuitemradio", { name, exact: true }).click();
}

/** Sends what is in the box, passing the gate when the engine's verdict asks for a look. */
async function sendAndWait(answers: number): Promise<void> {
  await page.getByTestId("send").click();
  const gate = page.getByTestId("privacy-gate");
  const done = page.getByTestId("turn-assistant").nth(answers - 1);
  await Promise.race([gate.waitFor({ timeout: 60_000 }), done.waitFor({ timeout: 60_000 })]);
  if (await gate.isVisible()) {
    await page.getByTestId("gate-approve").click();
    await page.getByTestId("gate-approve").click();
  }
  await done.waitFor({ timeout: 60_000 });
  await expect.poll(() => page.getByTestId("failure-card").count()).toBe(0);
}

/** The kinds of steps the latest answer's record shows: "search-2" counts as "search". */
async function stepKinds(): Promise<string[]> {
  const record = page.getByTestId("made-how").last();
  await record.locator("summary").click();
  const ids = await record.locator("[data-step]").evaluateAll((items) => items.map((item) => item.getAttribute("data-step") ?? ""));
  return [...new Set(ids.map((id) => id.replace(/-\d+$/, "")))].sort();
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  const resultsFile = join(mkdtempSync(join(tmpdir(), "tessaline-search-")), "results.json");
  writeFileSync(resultsFile, JSON.stringify(searchResults));
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--search-results", resultsFile, "--answer-pace-ms", "1"]);
  password = await registeredPerson(cognito, email);
  await preparedAccount();
  await control("/test/providers/key", { provider: "openai", key: providerKey });
  host = await startHost({ env: { ...cognitoEnv(cognito), TESSALINE_OPENAI_BASE_URL: `${standin.url}/providers/openai` } });
  // Own keys are the signed-in person's: signed in at the host first, as the page later is.
  expect((await host.call("auth_sign_in", { email, password })).status).toBe(200);
  const saved = await host.call("own_key_save", { provider: "openai", key: providerKey, model: "gpt-4o" });
  expect(saved.status, JSON.stringify(saved.body)).toBe(200);
  // Signed out again, so the page signs in as a person does; the key stays in their vault.
  expect((await host.call("auth_sign_out")).status).toBe(200);
  browser = await launchChromium();
  page = await newWindowPage(browser);
  page.on("request", (request) => {
    if (request.url().endsWith("/ai/usage/external")) usageReports.push(request.postData() ?? "");
  });
  await openChat();
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("an answer with the person's own key", () => {
  it("says whose expertise answers use and offers the lawyer's tasks for India", async () => {
    expect(await page.getByTestId("workflow-profile").textContent()).toBe("Advocate · India (Maharashtra)");
    const tasks = page.getByRole("toolbar", { name: "Ready-made tasks" }).getByRole("button");
    expect(await tasks.allTextContents()).toEqual([
      "Bail application (BNSS)",
      "Anticipatory bail (BNSS s.482)",
      "Bail bond and surety bond",
      "Cheque bounce notice (NI Act s.138)",
      "Legal notice",
      "RTI application",
      "17 more",
    ]);
    // Keyboard: the toggle opens the rest and closes them again.
    await page.getByRole("button", { name: "17 more" }).focus();
    await page.keyboard.press("Enter");
    expect(await tasks.count()).toBe(24);
    await lookAt(page, "workflow-bar-expanded");
    await page.getByRole("button", { name: "Fewer" }).click();
  });

  it("answers a ready-made task with one search round, checked citations and placeholders only", async () => {
    await chooseModel(/OpenAI/);
    await page.getByRole("button", { name: "Cheque bounce notice (NI Act s.138)" }).click();
    const box = page.getByTestId("question");
    expect(await box.inputValue()).toContain("[[PAYEE]]");
    expect(await page.getByTestId("workflow-armed").textContent()).toContain("Cheque bounce notice (NI Act s.138)");
    await lookAt(page, "workflow-bar-armed");
    await box.fill(question);

    await control("/test/providers/next", providerReply("<search>cheque dishonour demand notice section 138</search>"));
    await control("/test/providers/next", providerReply(finalAnswer));
    await sendAndWait(1);

    const answer = (await page.getByTestId("turn-assistant").last().textContent()) ?? "";
    expect(answer).toContain("Demand notice");
    expect(answer).toContain("Searched the web for:");
    expect(answer).toContain("cheque dishonour demand notice section 138");
    expect(answer).toMatch(/Citation check: [1-9]\d* of \d+ references were found in the sources\./);
    expect(answer).toContain("Section 999 of the Imaginary Act");
    expect(answer).toContain("[S9]");
    expect(answer).not.toContain("cheque-blog.example.com");
    // The task is cleared once its question has left.
    expect(await page.getByTestId("workflow-armed").count()).toBe(0);

    const kinds = await stepKinds();
    expect(kinds).toEqual(expect.arrayContaining(["plan", "knowledge", "search", "model", "citations"]));
    const plan = page.getByTestId("made-how").last().locator('[data-step="plan"]');
    expect(await plan.textContent()).toContain("Cheque bounce notice (NI Act s.138)");
    await page.screenshot({ path: join(artifactsDir, "own-key-answer.png"), fullPage: true });

    // The provider received placeholders, the persona and the brief; never the client's name.
    const last = await (await fetch(`${standin.url}/test/providers/last?provider=openai`)).text();
    expect(last).not.toContain(client);
    expect(last).toMatch(placeholderPattern);
    expect(last).toContain("You are Tessaline AI");
    expect(last).toContain("Task: Cheque bounce notice (NI Act s.138). The result must follow this shape:");

    // Each model call is reported as counts only.
    await expect.poll(() => usageReports.length).toBe(2);
    for (const report of usageReports) {
      const body = JSON.parse(report) as Record<string, unknown>;
      expect(Object.keys(body).sort()).toEqual(["inputTokens", "latencyMs", "model", "outcome", "outputTokens", "provider"]);
      expect(body).toMatchObject({ provider: "openai", model: "gpt-4o-2024-08-06", inputTokens: 1200, outputTokens: 80, outcome: "succeeded" });
      expect(report).not.toContain(client);
    }
    ownKeyKinds = kinds;
  });

  it("shows the same kinds of steps for a managed answer that searches", async () => {
    await chooseModel("Tessaline offline answerer");
    await page.getByTestId("question").fill("What is the latest on cheque dishonour notices?");
    await sendAndWait(2);
    expect(await stepKinds()).toEqual(ownKeyKinds);
    const answer = (await page.getByTestId("turn-assistant").last().textContent()) ?? "";
    expect(answer).not.toContain("cheque-blog.example.com");
  });
});

let ownKeyKinds: string[] = [];
