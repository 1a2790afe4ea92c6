// Acting on an answer in the real window under Xvfb: a new answer asked for in the old one's
// place, an answer written as people write Markdown (a table, nested and task lists, code with
// its copy button, a link), copied restored as Markdown and rich text, a link opened in the
// person's browser (never in the window), and a question edited and sent again, with the keyboard
// and through the privacy gate. The service stand-in's recorded requests show each went through
// the scan: no original in any of them. The driven window records what it asks of the desktop
// instead of opening a browser or touching the clipboard. Pictures in test-artifacts/answer-actions/;
// each screen shown passes axe.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { cognitoEnv, registeredPerson, standinCompletions, startCognito, startStandin, steerStandin, type Cognito } from "./support/standins";
import { Person, seriousViolationsIn, startWindow, type DesktopRequest, type DrivenWindow } from "./support/window";

const email = "farah.qureshi@example.com";
const clientEmail = "priya.nair@kestrel-law.example";
const clientPhone = "+91 98450 12345";
const editedEmail = "arjun.mehta@kestrel-law.example";
const originals = [clientEmail, "priya.nair", "98450 12345", editedEmail, "arjun.mehta"];
const judgment = "https://www.sci.gov.in/judgment/2024/138";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let window: DrivenWindow;
let person: Person;
let pictures = 0;
let emailPlaceholder = "";

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1"]);
  const password = await registeredPerson(cognito, email);
  window = await startWindow({ env: cognitoEnv(cognito) });
  person = new Person(window);
  await person.signsInToHome(email, password);
}, 180_000);

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

/** Keeps a picture of the window, with the part of the screen `scope` selects (when given) in view. */
async function picture(name: string, scope?: string): Promise<void> {
  if (scope !== undefined) {
    await window.script("[...document.querySelectorAll(args.scope)].pop()?.scrollIntoView({ block: 'center' }); return true;", { scope });
  }
  pictures += 1;
  await window.picture("answer-actions", `${String(pictures).padStart(2, "0")}-${name}`);
}

/** Every request the service received so far, as the text that arrived. */
async function requests(): Promise<string[]> {
  return standinCompletions(standin.url);
}

/** Waits for the service to have received `count` requests, none holding an original. */
async function everyRequestScanned(count: number): Promise<string> {
  await expect.poll(async () => (await requests()).length, { timeout: 60_000 }).toBe(count);
  const all = await requests();
  for (const request of all) {
    for (const original of originals) expect(request, "an original reached the service").not.toContain(original);
  }
  return all[all.length - 1] ?? "";
}

/** The shown turns as "user" / "assistant", in order, once the answer being made has landed. */
async function turnRoles(): Promise<string[]> {
  await person.waitsUntilGone("thinking");
  return window.script<string[]>(
    `return [...document.querySelectorAll('[data-testid="turn-user"], [data-testid="turn-assistant"]')]
       .filter(shown).map((e) => e.dataset.testid === "turn-user" ? "user" : "assistant");`,
  );
}

const written = (placeholder: string) =>
  [
    `## Reply to ${placeholder}`,
    "",
    "| Step | Due | Done |",
    "|---|---|---|",
    "| Renewal notice | 1 May | yes |",
    "| Deposit | 15 May | no |",
    "",
    "1. Serve the renewal notice",
    "   - by recorded post",
    "     - keep the receipt",
    "   - by hand",
    "2. Agree the rent",
    "",
    "- [x] Lease read",
    "- [ ] Deposit returned",
    "",
    "```",
    `mail ${placeholder} < renewal.txt`,
    "```",
    "",
    `The leading case is [the 2024 judgment](${judgment}).`,
  ].join("\n");

describe("acting on an answer in the window", () => {
  it("asks, then asks again for a new answer in the old one's place, scanned again", async () => {
    await person.clicksButton("Chat", 'nav[aria-label="Main"]');
    await person.textOf("chat-screen");
    await person.typesTestId(
      "question",
      `Please draft a reply to ${clientEmail} about the lease renewal; she asked us to call ${clientPhone} first.`,
    );
    await person.clicksTestId("send");
    await expect.poll(turnRoles, { timeout: 60_000 }).toEqual(["user", "assistant"]);
    const first = await everyRequestScanned(1);
    emailPlaceholder = /reply to (\[[A-Z][A-Z0-9_]*_\d{3}\])/.exec(first)?.[1] ?? "";
    expect(emailPlaceholder, "the address went out as a placeholder").not.toBe("");

    // The new answer is written in placeholders, as every answer comes back, and restored here.
    await steerStandin(standin.url, "/test/next-completion", { answer: written(emailPlaceholder) });
    await person.clicksTestId("regenerate");
    await person.seesText(`Reply to ${clientEmail}`, '[data-testid="transcript"]');
    expect(await turnRoles()).toEqual(["user", "assistant"]);
    const again = await everyRequestScanned(2);
    // The same question, with the same history (none), went out again.
    expect(again).toContain(`reply to ${emailPlaceholder} about the lease renewal`);
    expect(again).not.toContain("# RECENT CONVERSATION");
    await picture("regenerated", '[data-testid="turn-assistant"]');
    expect(await seriousViolationsIn(window)).toEqual([]);
  });

  it("shows the answer's Markdown as written, opens its link in the browser and copies its code", async () => {
    const shape = await window.script<Record<string, unknown>>(
      `const answer = [...document.querySelectorAll('[data-testid="turn-assistant"]')].pop();
       return {
         headers: [...answer.querySelectorAll("thead th")].map((e) => norm(e.textContent)),
         rows: answer.querySelectorAll("tbody tr").length,
         border: getComputedStyle(answer.querySelector("td")).borderTopStyle,
         nested: norm(answer.querySelector("ol > li > ul > li > ul > li")?.textContent),
         boxes: [...answer.querySelectorAll('.md-box')].map((e) => e.getAttribute("aria-label")),
       };`,
    );
    expect(shape).toEqual({
      headers: ["Step", "Due", "Done"],
      rows: 2,
      border: "solid",
      nested: "keep the receipt",
      boxes: ["Done", "Not done"],
    });

    await person.clicks("link", "the 2024 judgment");
    await person.clicksButton("Copy this code");
    await person.seesText("Copied", '[data-testid="transcript"]');
    await expect.poll(() => window.desktopRecord()).toEqual([
      { kind: "open", address: judgment },
      { kind: "copy", text: `mail ${clientEmail} < renewal.txt`, html: "" },
    ]);
    // The window itself stayed on the interface.
    expect(await window.script<string>("return location.href;")).toMatch(/^tessaline:\/\/app\//);
    await picture("markdown", '[data-testid="turn-assistant"] .md-table');
  });

  it("copies the answer restored, as Markdown and as rich text", async () => {
    await person.clicksButton("Copy this answer");
    await expect.poll(async () => (await window.desktopRecord()).length).toBe(3);
    const copied = (await window.desktopRecord())[2] as Extract<DesktopRequest, { kind: "copy" }>;
    expect(copied.kind).toBe("copy");
    expect(copied.text).toContain(`## Reply to ${clientEmail}`);
    expect(copied.text).toContain("| Renewal notice | 1 May | yes |");
    expect(copied.text).not.toContain(emailPlaceholder);
    expect(copied.html).toContain(`<h2>Reply to ${clientEmail}</h2>`);
    expect(copied.html).toMatch(/<th[^>]*>Step<\/th>/);
    expect(copied.html).toContain(`<a href="${judgment}">the 2024 judgment</a>`);
  });

  it("edits the question with the keyboard and sends it in place of the later turns", async () => {
    await person.clicksButton("Edit this question and send it again");
    // The box opens with the question in it and the hand in it; Escape gives the edit up.
    expect(await window.script<string>("return document.activeElement?.getAttribute('aria-label') ?? '';")).toBe(
      "Edit your question",
    );
    expect(await person.valueOf("Edit your question")).toContain(clientEmail);
    await person.presses("Edit your question", "Escape");
    await person.waitsUntilGone("edit-box");

    await person.clicksButton("Edit this question and send it again");
    await person.types("Edit your question", `Please draft a short reply to ${editedEmail} confirming the renewal.`);
    await picture("editing", '[data-testid="edit-box"]');
    expect(await seriousViolationsIn(window)).toEqual([]);
    await person.presses("Edit your question", "Enter");
    await person.seesText(`Please draft a short reply to ${editedEmail}`, '[data-testid="transcript"]');
    await expect.poll(turnRoles, { timeout: 60_000 }).toEqual(["user", "assistant"]);
    const edited = await everyRequestScanned(3);
    expect(edited).toContain("confirming the renewal");
    // The earlier exchange is gone from what was sent as well as from the screen.
    expect(edited).not.toContain("lease renewal");
    await person.waitsUntilGone("edit-box");
    await picture("edited");
  });

  it("asks again through the privacy gate when the person checks questions first", async () => {
    await person.ticksTestId("check-my-question");
    await person.clicksTestId("regenerate");
    const shown = await person.exactTextOf("gate-outbound");
    for (const original of originals) expect(shown).not.toContain(original);
    expect(await requests()).toHaveLength(3);
    await picture("gate");
    expect(await seriousViolationsIn(window)).toEqual([]);
    await person.clicksButton("Apply and check");
    await person.clicksButton("Send this");
    await person.waitsUntilGone("gate-outbound");
    await expect.poll(turnRoles, { timeout: 60_000 }).toEqual(["user", "assistant"]);
    await everyRequestScanned(4);
    await picture("regenerated-through-gate");
  });
});
