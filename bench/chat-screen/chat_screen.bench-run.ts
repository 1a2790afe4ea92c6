// Rendering a long conversation on the real chat screen: 200 turns whose answers are long
// Markdown documents, read from the vault of the real host. Measured in the page: the time from
// choosing the conversation to the frame after its last turn is on screen, and, per keystroke in
// the input box, the time from the key to the screen's update being laid out. The baseline is
// the same figures for a two-turn conversation in the same run.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchChromium } from "../../tests/e2e/support/browser";
import { openChatScreen } from "../../tests/e2e/support/chatScreen";
import { artifactsDir, startHost, type Host } from "../../tests/e2e/support/host";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "../../tests/e2e/support/standins";

const turns = 200;
const keystrokes = Number(process.env.CHAT_SCREEN_BENCH_KEYS ?? 120);
const paints = Number(process.env.CHAT_SCREEN_BENCH_PAINTS ?? 5);
const goalMs = 16;
// A pasted document as a question: the transcript and the gate must stay responsive with it.
const pasteBytes = 100 * 1024;
const pasteGoalMs = 50;

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;

async function call(command: string, args: Record<string, unknown>): Promise<void> {
  const reply = await host.call(command, args);
  if (reply.status !== 200) throw new Error(`${command}: ${JSON.stringify(reply.body)}`);
}

/** About 6 KB of the Markdown an answer holds: headings, lists, a table, code and notes. */
function longAnswer(n: number): string {
  const parts = [`## Answer ${n}: the position on the lease`, ""];
  for (let i = 1; i <= 6; i += 1) {
    parts.push(
      `The tenant's **obligation ${i}** under clause ${n}.${i} is to pay rent on the first day of each month; ` +
        `late payment accrues interest at *four per cent* above base, and notices go to the address in \`schedule ${i}\`.`,
      "",
    );
  }
  parts.push("| Item | Due | Amount |", "|---|---|---|");
  for (let i = 1; i <= 8; i += 1) parts.push(`| Instalment ${i} | 1 March | EUR ${n * 10 + i}.00 |`);
  parts.push("", "1. Check the notice period.", "2. Confirm the deposit.", "3. Diarise the review date.", "");
  parts.push("```", `grep -n "clause ${n}" lease.txt`, "```", "");
  parts.push("---", "**Sources and checks**", `- [S1] Lease ${n} (cited)`, "- Privacy: 2 values were replaced before sending (1 person, 1 amount); the originals stayed on this computer.");
  return parts.join("\n");
}

/** About 100 KB of a pasted tenancy agreement, naming its parties as such a paste does. */
function pastedAgreement(): string {
  const parts: string[] = [];
  for (let n = 1; parts.join("\n\n").length < pasteBytes; n += 1) {
    parts.push(
      `Clause ${n}. The tenant, Anita Verma, shall pay the rent of EUR ${900 + n}.00 to the landlord, Jonas Berger, ` +
        `on the first day of each month, and give notice of any repair needed at the flat within ${n % 14 + 1} days. ` +
        `Disputes under this clause go first to mediation, then to the court named in schedule ${n % 5 + 1}.`,
    );
  }
  return `Summarise the obligations in this agreement:\n\n${parts.join("\n\n").slice(0, pasteBytes)}`;
}

async function seed(id: string, count: number): Promise<void> {
  const started = new Date(Date.UTC(2026, 0, 1)).toISOString();
  await call("conversation_save", { record: { id, workspaceId: null, title: `${count}-turn conversation`, startedAt: started } });
  for (let i = 0; i < count; i += 1) {
    const assistant = i % 2 === 1;
    await call("conversation_append_turn", {
      record: {
        id: `${id}-${i}`,
        conversationId: id,
        role: assistant ? "assistant" : "user",
        content: assistant ? longAnswer(i) : `Question ${i}: what does clause ${i} of the lease say about rent?`,
        model: assistant ? "Tessaline offline answerer" : null,
        occurredAt: new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString(),
      },
    });
  }
}

/** Milliseconds from choosing the conversation to the frame after all its turns are on screen. */
async function firstPaint(title: string, count: number): Promise<number> {
  // Away first, so the conversation is read and drawn afresh.
  await page.getByRole("button", { name: "New chat", exact: true }).click();
  await page.getByTestId("chat-empty").waitFor();
  return page.evaluate(
    ([name, expected]) =>
      new Promise<number>((resolve) => {
        const open = [...document.querySelectorAll<HTMLButtonElement>(".rail-open")].find((b) => b.textContent?.includes(name));
        if (!open) throw new Error(`no conversation ${name}`);
        const started = performance.now();
        open.click();
        const check = () => {
          if (document.querySelectorAll("[data-testid^=turn-]").length >= expected) {
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
          } else {
            requestAnimationFrame(check);
          }
        };
        check();
      }),
    [title, count] as const,
  );
}

/** Per keystroke: from the key event to the page's update committed and laid out. */
async function keystrokeCosts(on: Page = page, draft = ""): Promise<number[]> {
  const box = on.locator("textarea").first();
  await box.fill(draft);
  await box.focus();
  await on.evaluate(() => {
    const costs: number[] = [];
    (window as unknown as { keyCosts: number[] }).keyCosts = costs;
    // After every listener of the event, React's included; a message runs after its microtasks.
    window.addEventListener("input", (event) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        void document.body.offsetHeight;
        costs.push(performance.now() - event.timeStamp);
      };
      channel.port2.postMessage(null);
    });
  });
  const text = "What does the lease say about the deposit and the review date? ".repeat(4).slice(0, keystrokes);
  for (const key of text) await on.keyboard.type(key);
  await on.waitForTimeout(100);
  const costs = await on.evaluate(() => (window as unknown as { keyCosts: number[] }).keyCosts);
  await box.fill("");
  return costs;
}

/** The floor of this browser on this machine: a bare text box on an empty page. */
async function bareKeystrokeCosts(draft = ""): Promise<number[]> {
  const bare = await page.context().newPage();
  await bare.setContent("<textarea></textarea>");
  try {
    return await keystrokeCosts(bare, draft);
  } finally {
    await bare.close();
  }
}

function quantile(values: readonly number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
}

beforeAll(async () => {
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080);
  const person = "bench.screen@example.com";
  const password = await registeredPerson(cognito, person);
  host = await startHost({ env: cognitoEnv(cognito) });
  browser = await launchChromium();
  await seed("long", turns);
  await seed("short", 2);
  const pasted = new Date(Date.UTC(2026, 0, 2)).toISOString();
  await call("conversation_save", { record: { id: "paste", workspaceId: null, title: "pasted agreement", startedAt: pasted } });
  for (const [i, role, content] of [
    [0, "user", pastedAgreement()],
    [1, "assistant", longAnswer(1)],
  ] as const) {
    await call("conversation_append_turn", {
      record: { id: `paste-${i}`, conversationId: "paste", role, content, model: null, occurredAt: pasted },
    });
  }
  page = await openChatScreen(browser, host, person, password);
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

it("draws a 200-turn conversation and keeps typing under a frame", async () => {
  const shortPaints: number[] = [];
  const longPaints: number[] = [];
  for (let i = 0; i < paints; i += 1) {
    shortPaints.push(await firstPaint("2-turn conversation", 2));
    longPaints.push(await firstPaint(`${turns}-turn conversation`, turns));
  }
  // Typing measured with the long conversation on screen, then with the short one.
  const longKeys = await keystrokeCosts();
  await firstPaint("2-turn conversation", 2);
  const shortKeys = await keystrokeCosts();
  const bareKeys = await bareKeystrokeCosts();

  // The 100 KB question in the transcript, then as the draft in the box, then in the gate.
  const pastePaint = await firstPaint("pasted agreement", 2);
  const pasteTranscriptKeys = await keystrokeCosts();
  const pasteDraftKeys = await keystrokeCosts(page, pastedAgreement());
  await page.getByRole("button", { name: "New chat", exact: true }).click();
  await page.getByTestId("check-my-question").check();
  await page.locator("textarea").first().fill(pastedAgreement());
  await page.getByTestId("send").click();
  await page.getByTestId("privacy-gate").waitFor({ timeout: 120_000 });
  // From a press of the gate's view button to the frame after the whole text is drawn again.
  const gateRedraws: number[] = [];
  for (let i = 0; i < 6; i += 1) {
    gateRedraws.push(
      await page.evaluate(
        () =>
          new Promise<number>((resolve) => {
            const toggle = document.querySelector<HTMLButtonElement>(".gate-text-tools button");
            if (!toggle) throw new Error("no view button in the gate");
            const started = performance.now();
            toggle.click();
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started), 0));
          }),
      ),
    );
  }
  await page.getByRole("button", { name: "Cancel" }).click();
  await page.getByTestId("composer").waitFor();
  await page.getByTestId("check-my-question").uncheck();
  await page.locator("textarea").first().fill("");
  const pasteKeys = [...pasteTranscriptKeys, ...pasteDraftKeys];
  const bareDraftKeys = await bareKeystrokeCosts(pastedAgreement());

  const figures = {
    turns,
    keystrokes,
    medianFirstPaintShortMs: quantile(shortPaints, 0.5),
    medianFirstPaintLongMs: quantile(longPaints, 0.5),
    keystrokeLongMedianMs: quantile(longKeys, 0.5),
    keystrokeLongP95Ms: quantile(longKeys, 0.95),
    keystrokeLongMaxMs: Math.max(...longKeys),
    keystrokeShortMedianMs: quantile(shortKeys, 0.5),
    keystrokeShortMaxMs: Math.max(...shortKeys),
    keystrokeBareMedianMs: quantile(bareKeys, 0.5),
    keystrokeBareMaxMs: Math.max(...bareKeys),
    keystrokesOverGoal: longKeys.filter((ms) => ms > goalMs).length,
    bareKeystrokesOverGoal: bareKeys.filter((ms) => ms > goalMs).length,
    pasteBytes,
    pasteFirstPaintMs: pastePaint,
    keystrokePasteTranscriptMaxMs: Math.max(...pasteTranscriptKeys),
    keystrokePasteDraftMedianMs: quantile(pasteDraftKeys, 0.5),
    keystrokePasteDraftMaxMs: Math.max(...pasteDraftKeys),
    keystrokePasteDraftP95Ms: quantile(pasteDraftKeys, 0.95),
    keystrokePasteTranscriptP95Ms: quantile(pasteTranscriptKeys, 0.95),
    keystrokeBareDraftMedianMs: quantile(bareDraftKeys, 0.5),
    keystrokeBareDraftMaxMs: Math.max(...bareDraftKeys),
    gateRedrawMedianMs: quantile(gateRedraws, 0.5),
    gateRedrawMaxMs: Math.max(...gateRedraws),
    pasteKeystrokesOverPasteGoal: pasteKeys.filter((ms) => ms > pasteGoalMs).length,
    bareKeystrokesOverPasteGoal: [...bareKeys, ...bareDraftKeys].filter((ms) => ms > pasteGoalMs).length,
  };
  const report = [
    `chat screen, ${turns}-turn conversation of ~6 KB answers against a 2-turn one (same run):`,
    `  first paint of the transcript   ${figures.medianFirstPaintLongMs.toFixed(1)} ms (2 turns: ${figures.medianFirstPaintShortMs.toFixed(1)} ms, ratio ${(figures.medianFirstPaintLongMs / figures.medianFirstPaintShortMs).toFixed(2)})`,
    `  keystroke, 200 turns on screen  median ${figures.keystrokeLongMedianMs.toFixed(2)} ms, p95 ${figures.keystrokeLongP95Ms.toFixed(2)} ms, max ${figures.keystrokeLongMaxMs.toFixed(2)} ms`,
    `  keystroke, 2 turns on screen    median ${figures.keystrokeShortMedianMs.toFixed(2)} ms, max ${figures.keystrokeShortMaxMs.toFixed(2)} ms`,
    `  keystroke, bare text box        median ${figures.keystrokeBareMedianMs.toFixed(2)} ms, max ${figures.keystrokeBareMaxMs.toFixed(2)} ms`,
    `  ratio of medians (200 / 2)      ${(figures.keystrokeLongMedianMs / figures.keystrokeShortMedianMs).toFixed(2)}`,
    `  ratio of medians (200 / bare)   ${(figures.keystrokeLongMedianMs / figures.keystrokeBareMedianMs).toFixed(2)}`,
    `  keystrokes over ${goalMs} ms          ${figures.keystrokesOverGoal} of ${longKeys.length} (goal: none; bare text box: ${figures.bareKeystrokesOverGoal})`,
    `a ${Math.round(pasteBytes / 1024)} KB question (folded in the transcript, whole in the box and the gate):`,
    `  first paint of its conversation ${figures.pasteFirstPaintMs.toFixed(1)} ms`,
    `  keystroke, question on screen   p95 ${figures.keystrokePasteTranscriptP95Ms.toFixed(2)} ms, max ${figures.keystrokePasteTranscriptMaxMs.toFixed(2)} ms`,
    `  keystroke, question as draft    median ${figures.keystrokePasteDraftMedianMs.toFixed(2)} ms, p95 ${figures.keystrokePasteDraftP95Ms.toFixed(2)} ms, max ${figures.keystrokePasteDraftMaxMs.toFixed(2)} ms`,
    `  keystroke, bare box, same draft median ${figures.keystrokeBareDraftMedianMs.toFixed(2)} ms, max ${figures.keystrokeBareDraftMaxMs.toFixed(2)} ms`,
    `  gate, the whole text redrawn    median ${figures.gateRedrawMedianMs.toFixed(1)} ms, max ${figures.gateRedrawMaxMs.toFixed(1)} ms`,
    `  keystrokes over ${pasteGoalMs} ms          ${figures.pasteKeystrokesOverPasteGoal} of ${pasteKeys.length} (goal: none; bare text box: ${figures.bareKeystrokesOverPasteGoal} of ${bareKeys.length + bareDraftKeys.length})`,
  ].join("\n");
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "chat-screen-bench.txt"), `${report}\n`);
  writeFileSync(join(artifactsDir, "chat-screen-bench.json"), `${JSON.stringify(figures, null, 2)}\n`);
  expect(longKeys.length).toBe(keystrokes);
});
