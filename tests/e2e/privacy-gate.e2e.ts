// The privacy gate and the document review as a professional reads them, in Chromium through the
// real host in serve mode, the real engine, the service stand-in and cognito-local. A client's
// statement is filed through the review, where a placeholder with a colon after it is a hidden
// block and the name of an order is marked as a phrase and hidden as one word; then, by keyboard alone,
// a question naming the client, the firm that paid her, her account number and that hidden word goes through the gate,
// whose every row says what its placeholder stands for (a value of the filed statement put back
// by the local restore), and is answered. The stand-in's recorded request holds none of it.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Locator, Page, Request } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { onboardByName, signInAndConsent } from "./support/chatScreen";
import { answerOpenDialog, binDir, callOk, type Host, startHost } from "./support/host";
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

const email = "devika.rao@example.com";
const workspaceId = "ws-iyer";
const place = "Iyer statement";
// The client, her account, the firm that paid her, the order's name the person hides as a
// phrase, and the statement's own contacts.
const client = "Meera Iyer";
const account = "50100234567890";
const firm = "Kaveri Textiles";
const phrase = "saffron loom";
const clientEmail = "meera.iyer@example.in";
const statement = [
  "Statement of account, March 2026.",
  `${client}: please find the payments received on your account below.`,
  `Paid by ${firm} on 4 March: Rs 2,40,000 for the ${phrase} order, invoice 118.`,
  `Questions about a payment go to ${clientEmail} or +91 98450 12345.`,
  "",
].join("\n");
const originals = [client, "Iyer", account, firm, phrase, clientEmail, "98450 12345"];
const files = mkdtempSync(join(tmpdir(), "tessaline-gate-"));

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;
let password = "";

function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return callOk<T>(host, command, args);
}

/** What has the keyboard now: its role or tag, and its accessible words. */
function focused(): Promise<string> {
  return page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    if (el === null) return "";
    const name = el.getAttribute("aria-label") ?? el.getAttribute("data-testid") ?? el.textContent ?? "";
    return `${el.getAttribute("role") ?? el.tagName.toLowerCase()}:${name.replace(/\s+/g, " ").trim()}`;
  });
}

/** Presses Tab (or Shift+Tab) until `wanted` has the focus; answers how many presses it took. */
async function tabTo(wanted: (now: string) => boolean, most = 40, key = "Tab"): Promise<number> {
  for (let presses = 1; presses <= most; presses += 1) {
    await page.keyboard.press(key);
    if (wanted(await focused())) return presses;
  }
  throw new Error(`not reached with ${most} presses of Tab; focus is on ${await focused()}`);
}

/** Every row's words, as the rows show them. */
async function rowsOf(list: Locator): Promise<{ placeholder: string; original: string }[]> {
  return list.locator(".hidden-row").evaluateAll((rows) =>
    rows.map((row) => ({
      placeholder: row.querySelector(".hidden-placeholder")?.textContent ?? "",
      original: row.querySelector(".hidden-original")?.textContent ?? "",
    })),
  );
}

const stillLooking = /Looking it up|Could not be shown/;

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  password = await registeredPerson(cognito, email);
  host = await startHost({ env: cognitoEnv(cognito) });
  // What is set up here is the person's, in their own vault.
  await signInAtHost(host, email, password);
  browser = await launchChromium();
  const now = new Date().toISOString();
  await call("workspace_save", { record: { id: workspaceId, name: place, description: "", createdAt: now, updatedAt: now } });
  // Signed out again (what was set up stays in the person's vault), so the page signs in itself.
  await host.call("auth_sign_out");
  page = await newWindowPage(browser);
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await onboardByName(page, "Devika");
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
  rmSync(files, { recursive: true, force: true });
});

describe("the document review", () => {
  it("shows what each placeholder stands for, keeps a punctuated placeholder a block, and hides a marked phrase", async () => {
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Documents" }).click();
    await page.getByLabel("Showing").selectOption({ label: place });
    const path = join(files, "statement.txt");
    writeFileSync(path, statement);
    await answerOpenDialog(host, path);
    await page.getByRole("button", { name: "Add your first document" }).click();
    await page.getByTestId("confirming").waitFor();
    // Step 2 opens on the place already chosen.
    expect(await focused()).toBe("input:");
    expect(await page.getByRole("radio", { name: new RegExp(place) }).evaluate((el) => el === document.activeElement)).toBe(true);
    const confirming = page.getByTestId("confirming");
    await expect
      .poll(async () => {
        if ((await confirming.count()) > 0) await page.getByRole("button", { name: "Read and check the file" }).click();
        return confirming.count();
      })
      .toBe(0);
    const review = page.getByTestId("review");
    await review.waitFor({ timeout: 120_000 });

    // Every row says what it hides, put back from the engine's scan on this computer.
    const rows = page.getByTestId("review-rows");
    await expect.poll(async () => (await rowsOf(rows)).some((r) => stillLooking.test(r.original)), { timeout: 20_000 }).toBe(false);
    const seen = await rowsOf(rows);
    expect(seen.map((r) => r.original)).toEqual(expect.arrayContaining([client, firm, clientEmail]));

    // "[PERSON_001]:" is a hidden block; no button offers the placeholder's label for hiding.
    const picker = page.getByTestId("word-picker");
    const person = seen.find((r) => r.original === client)?.placeholder ?? "";
    expect(person).toMatch(/^\[PERSON_\d{3}\]$/);
    expect(await picker.locator(".picker-hidden", { hasText: person }).first().textContent()).toBe(person);
    expect(await picker.getByRole("button", { name: new RegExp(person.slice(1, -1)) }).count()).toBe(0);

    // The order's name, dragged across with the mouse, is hidden as one word.
    const [first, second] = phrase.split(" ");
    const from = await picker.getByRole("button", { name: first!, exact: true }).boundingBox();
    const to = await picker.getByRole("button", { name: second!, exact: true }).boundingBox();
    if (from === null || to === null) throw new Error("the order's words are not on the screen");
    await page.mouse.move(from.x + 4, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 5 });
    await page.mouse.up();
    await lookAt(page, "review-phrase");
    await page.getByRole("button", { name: `Hide “${phrase}” as one hidden word` }).click();
    await page.getByTestId("stale-notice").waitFor({ timeout: 20_000 });
    expect(await call<string[]>("protected_terms_load", { scope: workspaceId })).toEqual([phrase]);
    await page.getByRole("button", { name: "Update preview" }).click();
    await page.getByTestId("stale-notice").waitFor({ state: "detached", timeout: 60_000 });
    expect(await picker.textContent()).not.toContain(phrase);
    await expect.poll(async () => (await rowsOf(rows)).map((r) => r.original), { timeout: 20_000 }).toContain(phrase);
    await lookAt(page, "review");

    await page.getByRole("button", { name: `Save to ${place}` }).click();
    await page.getByText(`Saved to ${place}. You can close this now.`).waitFor({ timeout: 30_000 });
    await page.getByRole("button", { name: "Done" }).click();
    await page.getByTestId("document-list").waitFor();
  }, 300_000);
});

describe("the privacy gate, by keyboard alone", () => {
  it("asks about the client, names what every row hides, and sends none of it", async () => {
    const restores: Request[] = [];
    page.on("request", (request) => {
      if (request.url().endsWith("/ipc/chat_restore")) restores.push(request);
    });
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Chat" }).click();
    await page.getByTestId("chat-screen").waitFor({ timeout: 20_000 });
    await page.locator("[data-testid=model-picker]:enabled").waitFor({ timeout: 20_000 });

    // The scope picker, the question, the check box: each reached and used from the keyboard.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await tabTo((now) => now.startsWith("select:") || now === "combobox:scope-picker");
    await page.keyboard.press("ArrowDown");
    await expect.poll(() => page.getByTestId("chat-place").textContent()).toContain(place);
    const toQuestion = await tabTo((now) => now === "textarea:question", 12);
    // The workflow chips are one stop on the way, not a dozen.
    expect(toQuestion).toBeLessThanOrEqual(8);
    const question = `Has ${firm} paid ${client} for the ${phrase} order into account number ${account}, and when?`;
    await page.keyboard.type(question);
    await tabTo((now) => now === "input:check-my-question");
    await page.keyboard.press("Space");
    expect(await page.getByTestId("check-my-question").isChecked()).toBe(true);
    await lookAt(page, "gate-keyboard-focus");
    await tabTo((now) => now === "textarea:question", 5, "Shift+Tab");
    const before = (await standinCompletions(standin.url)).length;
    await page.keyboard.press("Enter");

    const gate = page.getByTestId("privacy-gate");
    await gate.waitFor({ timeout: 60_000 });
    // The question's part of the exact text is in view; the brief above it is scrolled past.
    const questionPart = page.getByTestId("gate-part-question");
    expect(await questionPart.textContent()).toContain("# CURRENT TASK");
    expect(
      await page.getByTestId("gate-outbound").evaluate((box) => {
        const part = box.querySelector<HTMLElement>("[data-testid=gate-part-question]");
        // Scrolled to the question's start, or as far as the box goes.
        const top = Math.min(part?.offsetTop ?? -1, box.scrollHeight - box.clientHeight);
        return part !== null && Math.abs(box.scrollTop - top) <= 1;
      }),
    ).toBe(true);

    // Every row names its original; the statement's values come from the local restore.
    const allRows = gate.locator(".hidden-groups");
    await expect.poll(async () => (await rowsOf(allRows)).some((r) => stillLooking.test(r.original)), { timeout: 20_000 }).toBe(false);
    const rows = await rowsOf(allRows);
    expect(rows.length).toBeGreaterThan(0);
    for (const row of rows) expect(row.original, row.placeholder).not.toBe("");
    expect(new Set(rows.map((r) => r.placeholder)).size).toBe(rows.length);
    const words = rows.map((r) => r.original);
    for (const value of [client, account, firm, phrase]) expect(words.join(" | ")).toContain(value);
    const filed = rows.filter((r) => /_[0-9a-f]{12}_\d{3}\]$/.test(r.placeholder));
    expect(filed.length, "a value of the filed statement in the passages").toBeGreaterThan(0);
    expect(filed.map((r) => r.original)).toEqual(expect.arrayContaining([clientEmail]));
    expect(restores.length).toBeGreaterThan(0);
    const asked = restores.map((r) => (r.postDataJSON() as { request: { text: string } }).request.text).join("\n");
    // A value only in the filed statement comes from the local restore; the client named in the
    // question takes the statement's placeholder too, and is read from the page's own text.
    const onlyFiled = filed.find((r) => r.original === clientEmail);
    expect(asked).toContain(onlyFiled?.placeholder ?? "(no row)");
    await lookAt(page, "gate");
    // Each placeholder in the text leads to its row.
    const mark = gate.locator("mark.gate-mark-linked").first();
    const markPlaceholder = (await mark.textContent()) ?? "";
    await mark.click();
    expect(await page.evaluate(() => document.activeElement?.querySelector(".hidden-placeholder")?.textContent)).toBe(markPlaceholder);

    // From the gate's heading to its main button by Tab, then Enter twice: the focus stays put.
    await gate.getByRole("heading", { name: "Check what is about to be sent" }).focus();
    await tabTo((now) => now === "button:gate-approve", 40);
    expect(await page.getByTestId("gate-approve").textContent()).toBe("Apply and check");
    await page.keyboard.press("Enter");
    await page.getByRole("button", { name: "Send this" }).waitFor({ timeout: 30_000 });
    expect(await focused()).toBe("button:gate-approve");
    const outbound = (await page.getByTestId("gate-outbound").textContent()) ?? "";
    await lookAt(page, "gate-decided");
    await page.keyboard.press("Enter");

    await page.getByTestId("turn-assistant").first().waitFor({ timeout: 60_000 });
    await expect.poll(focused).toBe("textarea:question");
    const sent = await standinCompletions(standin.url);
    expect(sent.length).toBe(before + 1);
    const text = (JSON.parse(sent.at(-1) ?? "{}") as { messages: { content: string }[] }).messages[0]?.content ?? "";
    expect(text).toBe(outbound);
    for (const request of sent) for (const original of originals) expect(request, "an original reached the service").not.toContain(original);
    // The answer comes back with the client's name on this computer.
    expect(await page.getByTestId("turn-assistant").first().textContent()).toContain(client);
  }, 300_000);

  it("cancels the gate with Escape and gives the question back", async () => {
    await page.getByTestId("question").focus();
    await page.keyboard.type(`Remind ${client} of the deadline.`);
    await page.keyboard.press("Enter");
    await page.getByTestId("privacy-gate").waitFor({ timeout: 60_000 });
    await page.keyboard.press("Escape");
    await page.getByTestId("composer").waitFor();
    expect(await page.getByTestId("question").inputValue()).toBe(`Remind ${client} of the deadline.`);
    expect(await focused()).toBe("textarea:question");
  }, 120_000);
});
