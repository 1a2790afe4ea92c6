// Real material through the documents screen and a question, in Chromium with the real host in
// serve mode, the real engine, the service stand-in and cognito-local: a client spreadsheet, a
// Hindi note and a letter full of case numbers are filed in a workspace (a finding kept in clear
// in the review is stored in clear), and the workspace's next question leaves with none of their
// values, under the placeholders the documents use, and with none of the words that are not
// values (form labels, a public statute's address, the question's first word) hidden.
import { existsSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { openChatPage } from "./support/chatPage";
import { onboardByName, signInAndConsent } from "./support/chatScreen";
import { binDir, callOk, type Host, repoRoot, startHost } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import {
  cognitoEnv,
  registeredPerson,
  signInAtHost,
  standinCompletions,
  startCognito,
  startStandin,
  type Cognito,
} from "./support/standins";

const email = "asha.realmaterial@example.com";
const workspaceId = "ws-iyer-matter";
const fixtures = join(repoRoot, "tests", "e2e", "fixtures");

// Every value of the three documents that must never leave.
const originals = [
  // client-accounts.csv
  "Harish Venkataraman",
  "50100234567890",
  "+91 98450 12876",
  "Lakshmi Subramanian",
  "30219876543",
  "+91 99001 45672",
  // hindi-note.txt
  "सुरेश चौहान",
  "60100234567812",
  "+91 98765 40321",
  "4918 3726 5042",
  "30211234567",
  // case-letter.txt
  "Meera Iyer",
  "Iyer",
  "36110/97",
  "43185/98",
  "43186/98",
  "1234/2023",
  "Kaveri Textiles",
  "C-311/18",
  "1:23-cv-04567",
  "11/07/1979",
  "2345 6789 0124",
  // the question's own
  "Rajesh Kumar Sharma",
];

const statute = "https://www.indiacode.nic.in/handle/123456789/2187";
const question =
  "Can Rajesh Kumar Sharma ask Meera Iyer to confirm that account 50100234567890 of Harish Venkataraman " +
  "received the payment, and that application no. 36110/97 is listed? The Aadhaar and Date of birth " +
  `fields of the form were blank. See ${statute}.`;

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

async function scriptOpen(path: string): Promise<void> {
  const response = await fetch(`${host.origin}/test/dialogs`, {
    method: "POST",
    headers: { "content-type": "application/json", "x-tessaline-token": host.token },
    body: JSON.stringify([{ kind: "open", path }]),
  });
  expect(response.status).toBe(200);
}

/** Chooses the fixture through the open dialog and reads it, up to its review. */
async function reviewOf(file: string): Promise<void> {
  await scriptOpen(join(fixtures, file));
  await page.getByRole("button", { name: /^Add (your first|another) document$/ }).click();
  await page.getByTestId("confirming").waitFor();
  const confirming = page.getByTestId("confirming");
  // Until the destination's hidden words are read the screen refuses to scan, and says so.
  await expect
    .poll(async () => {
      if ((await confirming.count()) > 0) await page.getByRole("button", { name: "Read and check the file" }).click();
      return confirming.count();
    })
    .toBe(0);
  await page.getByTestId("review").waitFor({ timeout: 120_000 });
}

async function save(): Promise<void> {
  await page.getByRole("button", { name: "Save to Iyer matter" }).click();
  await page.getByText("Saved to Iyer matter. You can close this now.").waitFor({ timeout: 30_000 });
  await page.getByRole("button", { name: "Done" }).click();
  await page.getByTestId("document-list").waitFor();
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito);
  password = await registeredPerson(cognito, email);
  host = await startHost({ env: cognitoEnv(cognito) });
  // What is set up here is the person's, in their own vault.
  await signInAtHost(host, email, password);
  browser = await launchChromium();
  const now = new Date().toISOString();
  await call("workspace_save", {
    record: { id: workspaceId, name: "Iyer matter", description: "", createdAt: now, updatedAt: now },
  });
  // Signed out again (what was set up stays in the person's vault), so the page signs in itself.
  await host.call("auth_sign_out");
  page = await newWindowPage(browser);
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await onboardByName(page, "Asha");
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Documents" }).click();
  await page.getByTestId("documents-screen").waitFor();
  await page.getByLabel("Showing").selectOption({ label: "Iyer matter" });
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("real material", () => {
  it("files the spreadsheet, the Hindi note and the letter, keeping one finding in clear", async () => {
    await reviewOf("client-accounts.csv");
    await save();
    await reviewOf("hindi-note.txt");
    await save();

    await reviewOf("case-letter.txt");
    // The hearing's town is public here: kept in clear from the keyboard before saving.
    const keep = page.getByRole("button", { name: /^Keep in clear: \[LOCATION_\d{3}\]$/ }).first();
    await keep.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: /^Hide again: \[LOCATION_\d{3}\]$/ }).first().waitFor();
    await lookAt(page, "documents-keep-in-clear");
    await save();

    const stored = await call<{ filename: string; sanitisedText: string }[]>("document_list", { workspaceId });
    expect(stored.map((d) => d.filename).sort()).toEqual(["case-letter.txt", "client-accounts.csv", "hindi-note.txt"]);
    const all = stored.map((d) => d.sanitisedText).join("\n");
    for (const value of originals.filter((v) => v !== "Rajesh Kumar Sharma")) expect(all).not.toContain(value);
    // What is not a value stays as it was written.
    for (const words of ["Aadhaar:", "Date of birth:", "नाम:", "खाता संख्या:", statute, "hearing in Delhi"])
      expect(all).toContain(words);
  }, 400_000);

  it("sends the workspace's question with none of their values, under their documents' placeholders", async () => {
    // The gate's labels: a stored account number is a bank detail, not a word the person chose.
    const scan = await call<{ scanId: string; redactions: { category: string; placeholder: string }[] }>(
      "chat_scan",
      { text: question, workspaceId, mode: null },
    );
    const account = scan.redactions.find((r) => /^\[BANK_ACCOUNT_[0-9a-f]{12}_\d{3}\]$/.test(r.placeholder));
    expect(account?.category).toBe("bankAccount");
    expect(scan.redactions.filter((r) => r.category === "customRule")).toEqual([]);
    await call("engine_request", { method: "privacy.closeScan", params: { scanId: scan.scanId } });

    const chat = await openChatPage(browser, host);
    await chat.evaluate(
      ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
      [standin.url, email, password, workspaceId] as const,
    );
    const view = await chat.evaluate((q) => window.chatHarness!.ask(q), question);
    if (view.pending !== null) {
      await chat.evaluate(() => window.chatHarness!.approve([]));
      await chat.evaluate(() => window.chatHarness!.approve([]));
    }
    const raw = (await standinCompletions(standin.url)).at(-1) ?? "";
    expect(raw.length).toBeGreaterThan(0);
    const sent = JSON.stringify(JSON.parse(raw));
    for (const value of originals) expect(sent, value).not.toContain(value);
    // The same client in the question and in the documents: one placeholder, the documents'.
    expect(sent).toMatch(/\[PERSON_[0-9a-f]{12}_\d{3}\]/);
    expect(sent).toMatch(/\[BANK_ACCOUNT_[0-9a-f]{12}_\d{3}\]/);
    // None of the false findings is hidden.
    expect(sent).toMatch(/Can \[PERSON_/);
    for (const words of ["The Aadhaar and Date of birth fields", statute]) expect(sent).toContain(words);
    await chat.context().close();
  }, 300_000);
});
