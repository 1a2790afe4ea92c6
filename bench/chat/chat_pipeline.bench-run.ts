// The local share of a managed answer: from `ask` to the request leaving, and from the end of
// the stream to the filed turn, measured in the page of the real host with the real engine and
// the stand-in, in a workspace of 200 filed 20 KB documents and a 20-turn conversation. The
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
import { cognitoEnv, freePort, registeredPerson, startCognito, startStandin, type Cognito } from "../../tests/e2e/support/standins";

const documents = Number(process.env.CHAT_BENCH_DOCUMENTS ?? 200);
const documentBytes = 20 * 1024;
const historyTurns = 20;
const warmUp = 2;
const samples = Number(process.env.CHAT_BENCH_SAMPLES ?? 15);
const workspaceId = "ws-bench";
const goalMs = 100;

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

/** A 20 KB document of ordinary prose with the odd name, address and amount in it. */
function documentText(n: number): string {
  const lines: string[] = [`Matter ${n}: engagement letter and correspondence.`];
  let i = 0;
  while (lines.join("\n").length < documentBytes) {
    i += 1;
    lines.push(
      `Clause ${i}. The client agrees that invoices of EUR ${(n * 37 + i * 11) % 9000}.00 are payable within 30 days; ` +
        `questions go to counsel${n}.${i}@firm-example.com, and the parties meet in Lyon each quarter to review progress.`,
    );
  }
  return lines.join("\n").slice(0, documentBytes);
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

  const now = new Date().toISOString();
  await call("workspace_save", { record: { id: workspaceId, name: "Bench", description: "", createdAt: now, updatedAt: now } });
  const dir = mkdtempSync(join(tmpdir(), "tessaline-chat-bench-"));
  for (let n = 0; n < documents; n += 1) {
    const path = join(dir, `matter-${n}.txt`);
    writeFileSync(path, documentText(n));
    const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId });
    await call("document_commit", { scanId: processed.scan.scanId, workspaceId });
  }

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

  page = await openChatPage(browser, host);
  await page.evaluate(
    ([url, who, secret, scope]) => window.chatHarness!.setup(url, who, secret, scope),
    [standin.url, person, password, workspaceId] as const,
  );
  expect(await page.evaluate((id) => window.chatHarness!.select(id), conversationId)).toBe(historyTurns);
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

it("measures the local share of an answer against the engine's bare scan", async () => {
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
  const figures = {
    documents,
    documentBytes,
    historyTurns,
    samples,
    medianAskToRequestMs: median(before),
    medianStreamEndToFiledMs: median(after),
    medianLocalShareMs: median(local),
    medianBareScanMs: median(bare),
    ratioLocalToBareScan: median(local) / median(bare),
    goalMs,
    medianCallMs: Object.fromEntries(Object.entries(calls).map(([name, ms]) => [name, median(ms)])),
  };
  const report = [
    `chat pipeline, ${documents} documents of ${documentBytes / 1024} KB, ${historyTurns}-turn conversation, ${samples} answers (median):`,
    `  ask → request leaves      ${figures.medianAskToRequestMs.toFixed(1)} ms`,
    `  stream end → filed turn   ${figures.medianStreamEndToFiledMs.toFixed(1)} ms`,
    `  local share               ${figures.medianLocalShareMs.toFixed(1)} ms (goal under ${goalMs} ms)`,
    `  engine's bare scan        ${figures.medianBareScanMs.toFixed(1)} ms`,
    `  ratio local / bare scan   ${figures.ratioLocalToBareScan.toFixed(2)}`,
    "  of which, per bridge call:",
    ...Object.entries(figures.medianCallMs).map(([name, ms]) => `    ${name.padEnd(24)}${ms.toFixed(1)} ms`),
  ].join("\n");
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(join(artifactsDir, "chat-pipeline-bench.txt"), `${report}\n`);
  writeFileSync(join(artifactsDir, "chat-pipeline-bench.json"), `${JSON.stringify(figures, null, 2)}\n`);
  expect(local.length).toBe(samples);
});
