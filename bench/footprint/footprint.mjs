// Measures the product's memory as the sum of proportional set sizes (PSS, from
// /proc/PID/smaps_rollup) of the host and every process below it: the web view's web and
// network processes and the engine. PSS shares each library page among the processes mapping it,
// so the sum counts every page once.
//
// 1. The real window, as a new user meets it (the sign-in form): the time from start to the first
//    painted page, and the footprint once it has settled.
// 2. The host in serve mode driven through its commands as the chat screen drives it (scan,
//    store the turn, restore, store the answer, close the scan) for FOOTPRINT_QUESTIONS questions
//    (default 1000), with figures after the 100th and the last, and after adding 50 documents.
// Goals: under 150 MB at start; flat within 10% from the 100th to the 1000th question.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const bin = process.env.FOOTPRINT_BIN ?? "build/bin";
const questions = Number(process.env.FOOTPRINT_QUESTIONS ?? 1000);
const documents = Number(process.env.FOOTPRINT_DOCUMENTS ?? 50);
const START_GOAL_MB = 150;
const FLAT_GOAL = 0.1;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function rollup(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0);
    return { pss: kb("Pss"), rss: kb("Rss") };
  } catch {
    return null; // the process ended meanwhile
  }
}

// The process and everything started below it, with each one's name.
function processTree(root) {
  const children = new Map();
  const names = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      names.set(Number(entry), stat.slice(stat.indexOf("(") + 1, close));
      const ppid = Number(stat.slice(close + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone
    }
  }
  const out = [];
  const walk = (pid) => {
    out.push({ pid, name: names.get(pid) ?? "?" });
    for (const c of children.get(pid) ?? []) walk(c);
  };
  walk(root);
  return out;
}

function footprint(root) {
  const rows = [];
  for (const { pid, name } of processTree(root)) {
    const r = rollup(pid);
    if (r) rows.push({ pid, name, ...r });
  }
  const total = rows.reduce((s, r) => s + r.pss, 0);
  const rss = rows.reduce((s, r) => s + r.rss, 0);
  return { rows, totalMb: total / 1024, rssMb: rss / 1024 };
}

const mb = (kb) => (kb / 1024).toFixed(1).padStart(7);

function print(label, fp) {
  console.log(`-- ${label}: ${fp.totalMb.toFixed(1)} MB PSS in ${fp.rows.length} processes`);
  for (const r of fp.rows) console.log(`   ${r.name.padEnd(22)} ${mb(r.pss)} MB PSS ${mb(r.rss)} MB RSS`);
}

function home() {
  const dir = mkdtempSync(join(tmpdir(), "tessaline-footprint-"));
  return { dir, env: { ...process.env, HOME: dir, XDG_DATA_HOME: join(dir, "data"), XDG_CACHE_HOME: join(dir, "cache") } };
}

// How many colours the screen shows: the bare display and an empty window show one or two, a
// page with text many.
function screenColours() {
  try {
    return Number(execFileSync("convert", ["x:root", "-format", "%k", "info:"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] }));
  } catch {
    return 0;
  }
}

async function settle(root) {
  // Until the total stops moving by more than 1% over a second, at most 15 s.
  let last = footprint(root).totalMb;
  for (let i = 0; i < 15; i++) {
    await sleep(1000);
    const now = footprint(root).totalMb;
    if (Math.abs(now - last) / last < 0.01) return;
    last = now;
  }
}

async function windowColdStart() {
  const h = home();
  const before = screenColours();
  const started = performance.now();
  const app = spawn(join(bin, "tessaline"), [], { env: h.env, stdio: "ignore" });
  try {
    // The page counts as painted at the start of the first screen reading that shows it; each
    // reading takes a while, so the figure is late by at most the time between two readings.
    let paintedMs = null;
    let lastReading = 0;
    while (performance.now() - started < 60_000) {
      if (app.exitCode !== null) throw new Error(`the window ended early (${app.exitCode})`);
      const readingStarted = performance.now();
      if (screenColours() > Math.max(before, 2) + 30) {
        paintedMs = readingStarted - started;
        break;
      }
      lastReading = performance.now() - readingStarted;
    }
    if (paintedMs === null) throw new Error("the page was not painted within 60 s");
    await settle(app.pid);
    const fp = footprint(app.pid);
    console.log(`first painted page after ${(paintedMs / 1000).toFixed(2)} s (screen read every ${(lastReading / 1000).toFixed(2)} s)`);
    print("cold start, sign-in form on screen", fp);
    return fp;
  } finally {
    app.kill("SIGTERM");
    await new Promise((r) => (app.exitCode !== null ? r() : app.once("exit", r)));
    rmSync(h.dir, { recursive: true, force: true });
  }
}

async function serveHost() {
  const h = home();
  const child = spawn(join(bin, "tessaline"), ["--serve", "127.0.0.1:0"], { env: h.env, stdio: ["ignore", "pipe", "inherit"] });
  const first = await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once("line", resolve);
    child.once("exit", (code) => reject(new Error(`the host ended (${code})`)));
  });
  const url = new URL(first);
  const token = url.searchParams.get("token") ?? "";
  const call = async (command, args = {}) => {
    const response = await fetch(`${url.origin}/ipc/${command}`, {
      method: "POST",
      headers: { "content-type": "application/json", "x-tessaline-token": token },
      body: JSON.stringify(args),
    });
    const body = await response.json();
    if (response.status !== 200) throw new Error(`${command} failed: ${JSON.stringify(body)}`);
    return body;
  };
  const stop = async () => {
    child.kill("SIGTERM");
    await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
    rmSync(h.dir, { recursive: true, force: true });
  };
  return { child, call, stop, dir: h.dir };
}

const NAMES = ["Jane Smith", "Rahul Mehta", "Anna Müller", "Carlos Ruiz", "Mei Chen"];

function question(n) {
  const who = NAMES[n % NAMES.length];
  return (
    `Question ${n}: ${who} (${who.split(" ")[0].toLowerCase()}${n}@example.com, +1 212 555 ${String(1000 + (n % 9000)).padStart(4, "0")}) ` +
    `asks whether the invoice of ${1000 + n} USD from Acme Ltd dated 2026-03-${String(1 + (n % 28)).padStart(2, "0")} ` +
    "is deductible, and what to keep on file for the audit next year."
  );
}

async function ask(call, conversationId, n) {
  const now = new Date().toISOString();
  const scan = await call("chat_scan", { text: question(n), workspaceId: null });
  await call("conversation_append_turn", {
    record: { id: crypto.randomUUID(), conversationId, role: "user", content: question(n), model: null, occurredAt: now },
  });
  const answer = `${scan.sanitisedText} In short: yes, keep the invoice and the proof of payment.`;
  const restored = await call("chat_restore", { request: { scanId: scan.scanId, conversationId, text: answer } });
  await call("conversation_append_turn", {
    record: { id: crypto.randomUUID(), conversationId, role: "assistant", content: restored.text, model: "bench", occurredAt: now },
  });
  await call("engine_request", { method: "privacy.closeScan", params: { scanId: scan.scanId } });
}

async function questionsAndDocuments() {
  const host = await serveHost();
  const results = {};
  try {
    await host.call("installation_identity"); // the page's first call
    const conversationId = crypto.randomUUID();
    await host.call("conversation_save", {
      record: { id: conversationId, workspaceId: null, title: "Footprint", startedAt: new Date().toISOString() },
    });
    await host.call("engine_request", { method: "ping", params: {} });
    await settle(host.child.pid);
    results.engineStarted = footprint(host.child.pid);
    print("serve mode, engine started, no question yet", results.engineStarted);

    const t0 = performance.now();
    for (let n = 1; n <= questions; n++) {
      await ask(host.call, conversationId, n);
      if (n === 100 || n === questions) {
        await settle(host.child.pid);
        results[n] = footprint(host.child.pid);
        print(`after ${n} questions (${((performance.now() - t0) / n).toFixed(1)} ms a question)`, results[n]);
      }
    }

    const folder = join(host.dir, "documents");
    mkdirSync(folder);
    for (let d = 1; d <= documents; d++) {
      const file = join(folder, `note-${d}.txt`);
      writeFileSync(file, Array.from({ length: 60 }, (_, i) => question(d * 100 + i)).join("\n"));
      const begun = await host.call("document_begin", { path: file, workspaceId: null, allowOcr: false });
      await host.call("document_commit", { scanId: begun.scan.scanId, workspaceId: null });
    }
    await settle(host.child.pid);
    results.documents = footprint(host.child.pid);
    print(`after adding ${documents} documents`, results.documents);
  } finally {
    await host.stop();
  }
  return results;
}

const cold = existsSync("/proc/self/smaps_rollup") ? await windowColdStart() : null;
const load = await questionsAndDocuments();

console.log("== footprint against the goals");
if (cold) {
  const verdict = cold.totalMb < START_GOAL_MB ? "met" : "NOT met";
  console.log(`cold start in the window: ${cold.totalMb.toFixed(1)} MB (goal under ${START_GOAL_MB} MB: ${verdict})`);
}
if (load[100] && load[questions] && questions > 100) {
  const growth = load[questions].totalMb / load[100].totalMb - 1;
  const verdict = Math.abs(growth) <= FLAT_GOAL ? "met" : "NOT met";
  console.log(
    `host + engine from question 100 to ${questions}: ${load[100].totalMb.toFixed(1)} -> ${load[questions].totalMb.toFixed(1)} MB ` +
      `(${(growth * 100).toFixed(1)}%; goal within ${FLAT_GOAL * 100}%: ${verdict})`,
  );
  // A library page's share in PSS changes with every other process mapping it, on a busy
  // machine too; RSS beside it tells the process's own growth from that.
  const rssGrowth = load[questions].rssMb / load[100].rssMb - 1;
  console.log(
    `  the same in RSS: ${load[100].rssMb.toFixed(1)} -> ${load[questions].rssMb.toFixed(1)} MB (${(rssGrowth * 100).toFixed(1)}%)`,
  );
}
