// The local share of a managed answer: from `ask` to the request leaving, and from the end of
// the stream to the filed turn, measured in the page of the real host with the real engine and
// the stand-in, as a workspace fills with 10, 100, 1,000 and 5,000 filed documents (letters and
// notes of about 5 KB with about 100 hidden values each) and a 20-turn conversation. The
// baseline is the engine's bare scan of the same text, timed through the same bridge in the same
// run, so the ratio says how much the pipeline costs beyond the scan it cannot do without.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchChromium } from "../../tests/e2e/support/browser";
import { openChatPage } from "../../tests/e2e/support/chatPage";
import { artifactsDir, startHost, type Host } from "../../tests/e2e/support/host";
import { cognitoEnv, freePort, registeredPerson, signInAtHost, startCognito, startStandin, type Cognito } from "../../tests/e2e/support/standins";

const sizes = (process.env.CHAT_BENCH_DOCUMENTS ?? "10,100,1000,5000").split(",").map(Number);
// Goals for the local share by workspace size, and for restoring a 5 KB answer at the largest.
const goalMs: Record<number, number> = { 1000: 100, 5000: 150 };
const restoreGoalMs = 10;
const historyTurns = 20;
const warmUp = 2;
const samples = Number(process.env.CHAT_BENCH_SAMPLES ?? 15);
const workspaceId = "ws-bench";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;

async function call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await host.call(command, args);
  if (reply.status !== 200) throw new Error(`${command}: ${JSON.stringify(reply.body)}`);
  return reply.body as T;
}

const people = ["Aleksandra Nowak", "Jonas Becker", "Priya Raman", "Camille Laurent", "Mateo Ortiz",
  "Elif Yildiz", "Hannah Morgan", "Rohan Mehta", "Sophie Durand", "Lukas Brandt"];
const firms = ["Kestrel Logistics GmbH", "Maple Quay Holdings Ltd", "Sociedad Andina de Riegos", "Vistula Timber sp. z o.o."];

/** A letter of about 5 KB with about 100 hidden values: people, firms, emails, phones, amounts, dates, case numbers. */
function documentText(n: number): string {
  const lines: string[] = [`Matter ${n}: engagement letter and correspondence.`];
  for (let i = 0; lines.join("\n").length < 5 * 1024; i += 1) {
    const who = people[(n + i) % people.length] ?? "";
    const firm = firms[(n * 3 + i) % firms.length] ?? "";
    const day = String(1 + ((n + i) % 28)).padStart(2, "0");
    lines.push(
      `${i + 1}. ${who} of ${firm} confirmed on 2024-03-${day} that invoice INV-${n}-${i} for EUR ${(n * 37 + i * 11) % 9000}.50 ` +
        `is payable; write to ${who.split(" ")[0]?.toLowerCase()}.${n}.${i}@firm-example.com or call +44 20 7946 ${String((n * 13 + i) % 10000).padStart(4, "0")}.`,
    );
  }
  return lines.join("\n");
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? (sorted[mid] ?? 0) : ((sorted[mid - 1] ?? 0) + (sorted[mid] ?? 0)) / 2;
}

beforeAll(async () => {
  cognito = await startCognito();
  standin = await startStandin(cognito, await freePort(), ["--answer-pace-ms", "1"]);
  const person = "bench@example.com";
  const password = await registeredPerson(cognito, person);
  host = await startHost({ env: cognitoEnv(cognito) });
  browser = await launchChromium();
  // What is kept is an account's: set up as that account, then sign in again on the page.
  await signInAtHost(host, person, password);

  const now = new Date().toISOString();
  await call("workspace_save", { record: { id: workspaceId, name: "Bench", description: "", createdAt: now, updatedAt: now } });
  const conversationId = "c-bench";
  await call("conversation_save", { record: { id: conversationId, workspaceId, title: "Bench", startedAt: now } });
  for (let t = 0; t < historyTurns; t += 1) {
    const role = t % 2 === 0 ? "user" : "assistant";
    const content =
      role === "user"
        ? `Question ${t}: what do the engagement letters say about late invoices in matter ${t}?`
        : `Answer ${t}: invoices are payable within 30 days; late ones carry interest at the statutory rate. `.repeat(4);
    await call("conversation_append_turn", {
      record: { id: `t-${t}`, conversationId, role, content, model: role === "user" ? null : "Tessaline Large", occurredAt: now },
    });
  }

  await host.call("auth_sign_out");
  page = await openChatPage(browser, host);
  await page.evaluate(
    ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
    [standin.url, person, password, workspaceId] as const,
  );
  expect(await page.evaluate((id) => window.chatHarness!.select(id), conversationId)).toBe(historyTurns);
});

let filed = 0;
const dir = mkdtempSync(join(tmpdir(), "tessaline-chat-bench-"));

async function fillTo(documents: number): Promise<void> {
  for (; filed < documents; filed += 1) {
    const path = join(dir, `matter-${filed}.txt`);
    writeFileSync(path, documentText(filed));
    const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId, mode: "fast" });
    await call("document_commit", { scanId: processed.scan.scanId, workspaceId });
  }
}

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

interface Figures {
  documents: number;
  medianAskToRequestMs: number;
  medianStreamEndToFiledMs: number;
  medianLocalShareMs: number;
  medianBareScanMs: number;
  ratioLocalToBareScan: number;
  medianCallMs: Record<string, number>;
}

async function measure(documents: number): Promise<Figures> {
  const before: number[] = [];
  const after: number[] = [];
  const bare: number[] = [];
  const calls: Record<string, number[]> = {};
  for (let i = 0; i < warmUp + samples; i += 1) {
    const view = await page.evaluate((q) => window.chatHarness!.ask(q), `Question ${i}: which clause covers late invoices?`);
    if (view.problem !== null || view.pending !== null) throw new Error(`the answer did not arrive: ${view.problem ?? "held for review"}`);
    const timings = await page.evaluate(() => window.chatHarness!.timings());
    const scan = await page.evaluate((text) => window.chatHarness!.bareScan(text), timings.scanned);
    if (i < warmUp) continue;
    before.push(timings.requestLeft - timings.asked);
    after.push(timings.filed - timings.answerIn);
    bare.push(scan);
    for (const [name, ms] of Object.entries(timings.calls)) (calls[name] ??= []).push(ms);
  }
  const local = before.map((ms, i) => ms + (after[i] ?? 0));
  return {
    documents,
    medianAskToRequestMs: median(before),
    medianStreamEndToFiledMs: median(after),
    medianLocalShareMs: median(local),
    medianBareScanMs: median(bare),
    ratioLocalToBareScan: median(local) / median(bare),
    medianCallMs: Object.fromEntries(Object.entries(calls).map(([name, ms]) => [name, median(ms)])),
  };
}

/** chat_restore of a 5 KB answer in placeholders of the workspace's documents, through the bridge. */
async function restoreMs(conversationId: string): Promise<number> {
  const scanned = await call<{ scanId: string; sanitisedText: string }>("chat_scan", { text: documentText(0), workspaceId, mode: "fast" });
  await call("engine_request", { method: "privacy.closeScan", params: { scanId: scanned.scanId } });
  const answer = scanned.sanitisedText.slice(0, 5 * 1024);
  const times: number[] = [];
  for (let i = 0; i < warmUp + samples; i += 1) {
    const started = performance.now();
    await call("chat_restore", { request: { scanId: null, conversationId, text: answer } });
    if (i >= warmUp) times.push(performance.now() - started);
  }
  return median(times);
}

it("measures the local share of an answer as the workspace fills, against the engine's bare scan", async () => {
  const rows: (Figures & { restoreMs: number; goalMs: number | null })[] = [];
  for (const documents of sizes) {
    await fillTo(documents);
    const figures = await measure(documents);
    rows.push({ ...figures, restoreMs: await restoreMs("c-bench"), goalMs: goalMs[documents] ?? null });
  }
  const callNames = [...new Set(rows.flatMap((r) => Object.keys(r.medianCallMs)))];
  const cell = (ms: number | undefined) => (ms === undefined ? "-" : ms.toFixed(1)).padStart(9);
  const report = [
    `chat pipeline in serve mode, ${historyTurns}-turn conversation, documents of about 5 KB with about 100 hidden values, ${samples} answers per size (median, ms):`,
    `  ${"documents".padStart(9)}${"local".padStart(9)}${"goal".padStart(9)}${"bare scan".padStart(10)}${"ratio".padStart(8)}${"restore".padStart(9)}${callNames.map((n) => n.slice(0, 12).padStart(14)).join("")}`,
    ...rows.map(
      (r) =>
        `  ${String(r.documents).padStart(9)}${cell(r.medianLocalShareMs)}${(r.goalMs === null ? "-" : `≤${r.goalMs}`).padStart(9)}` +
        `${cell(r.medianBareScanMs)} ${r.ratioLocalToBareScan.toFixed(2).padStart(7)}${cell(r.restoreMs)}` +
        callNames.map((n) => cell(r.medianCallMs[n]).padStart(14)).join(""),
    ),
    `  goals: local share ≤ 100 ms at 1,000 documents and ≤ 150 ms at 5,000, growing no faster than the documents; chat_restore of a 5 KB answer ≤ ${restoreGoalMs} ms at 5,000`,
    ...rows.filter((r) => r.goalMs !== null).map((r) => `  ${r.documents} documents: local share ${r.medianLocalShareMs <= (r.goalMs ?? 0) ? "meets" : "misses"} its goal`),
  ].join("\n");
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "chat-pipeline-bench.txt"), `${report}\n`);
  writeFileSync(join(artifactsDir, "chat-pipeline-bench.json"), `${JSON.stringify(rows, null, 2)}\n`);
  expect(rows.length).toBe(sizes.length);
});
