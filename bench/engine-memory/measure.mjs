// Peak and settled resident memory of the engine, and of the host in serve mode passing the
// same calls to the page, for one large document and one large scan, as multiples of the
// text's size (goal: under 10 times in each process, and memory given back once the scan is
// closed). Usage: node measure.mjs ENGINE_BIN WORK_DIR [HOST_BIN]; with a display (DISPLAY), the
// host's window too.
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";

const [engineBin, workDir, hostBin] = process.argv.slice(2);
const MB = 1024 * 1024;
const docBytes = Number(process.env.MEMORY_BENCH_DOC_MB ?? 60) * MB;
const scanBytes = Number(process.env.MEMORY_BENCH_SCAN_MB ?? 30) * MB;

// Ordinary prose with a person, an address of mail and a telephone number now and then.
function prose(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line =
      i % 20 === 0
        ? `Please ask Margaret Hughes (margaret.hughes${i}@example.org, 020 7946 ${String(i % 10000).padStart(4, "0")}) about the lease.\n`
        : "The parties agree that the premises are let for the term stated in the schedule below.\n";
    parts.push(line);
    size += line.length;
  }
  return parts.join("");
}

// Personal data and nothing else: the worst case for the number of findings per byte.
function dense(bytes) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line = `Ann Smith ann${i}@example.org +44 20 7946 ${String(i % 10000).padStart(4, "0")} card 4111 1111 1111 1111\n`;
    parts.push(line);
    size += line.length;
  }
  return parts.join("");
}

function status(pid, field) {
  const text = readFileSync(`/proc/${pid}/status`, "utf8");
  const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text);
  return match ? Number(match[1]) * 1024 : 0;
}

// Reads reply lines without keeping them whole (a reply may be larger than a string can hold):
// each line's size and its first 64 KB.
function lineReader(stream) {
  const waiting = [];
  const ready = [];
  let size = 0;
  let head = [];
  let headSize = 0;
  stream.on("data", (chunk) => {
    let from = 0;
    for (let nl = chunk.indexOf(10, from); ; nl = chunk.indexOf(10, from)) {
      const end = nl < 0 ? chunk.length : nl;
      size += end - from;
      if (headSize < 65536) {
        head.push(chunk.subarray(from, Math.min(end, from + 65536 - headSize)));
        headSize += Math.min(end - from, 65536 - headSize);
      }
      if (nl < 0) break;
      const line = { size, head: Buffer.concat(head).toString("utf8") };
      size = 0;
      head = [];
      headSize = 0;
      from = nl + 1;
      if (waiting.length > 0) waiting.shift()(line);
      else ready.push(line);
    }
  });
  return () => (ready.length > 0 ? Promise.resolve(ready.shift()) : new Promise((r) => waiting.push(r)));
}

async function measure(name, textBytes, request) {
  const engine = spawn(engineBin, [], { stdio: ["pipe", "pipe", "inherit"] });
  const next = lineReader(engine.stdout);
  const call = async (line) => {
    engine.stdin.write(line + "\n");
    return next();
  };
  await call(JSON.stringify({ id: 0, method: "ping", params: {} }));
  const started = Date.now();
  const reply = await call(request);
  const seconds = (Date.now() - started) / 1000;
  const peak = status(engine.pid, "VmHWM");
  const scanId = /"scanId":"([^"]+)"/.exec(reply.head)?.[1];
  if (!reply.head.includes('"ok":true') || !scanId) throw new Error(`${name}: ${reply.head.slice(0, 300)}`);
  const replyBytes = reply.size;
  await call(JSON.stringify({ id: 2, method: "privacy.closeScan", params: { scanId } }));
  await call(JSON.stringify({ id: 3, method: "ping", params: {} }));
  const settled = status(engine.pid, "VmRSS");
  engine.stdin.end();
  await new Promise((r) => engine.once("exit", r));
  const x = (n) => (n / textBytes).toFixed(2);
  console.log(
    `${name}: text ${(textBytes / MB).toFixed(0)} MB, ${seconds.toFixed(1)} s, reply ${(replyBytes / MB).toFixed(0)} MB (${x(replyBytes)}x), ` +
      `engine peak ${(peak / MB).toFixed(0)} MB (${x(peak)}x), after close ${(settled / MB).toFixed(0)} MB (${x(settled)}x)`,
  );
  return { peak: peak / textBytes, settled: settled / textBytes };
}

// The host started with `mode` (--serve or --drive) and a home of its own, and the address it
// gives on its first line.
async function startHost(mode, homeName) {
  const home = join(workDir, homeName);
  mkdirSync(home);
  const host = spawn(hostBin, [mode, "127.0.0.1:0"], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data") },
    stdio: ["ignore", "pipe", "inherit"],
  });
  const url = new URL(await new Promise((r) => createInterface({ input: host.stdout }).once("line", r)));
  return { host, url };
}

// The host in serve mode, asked as the page asks: its peak while it passes the engine's reply on.
async function measureHost(name, textBytes, command, args) {
  const { host, url } = await startHost("--serve", `home-${name}`);
  const call = async (cmd, body) => {
    const response = await fetch(`${url.origin}/ipc/${cmd}`, {
      method: "POST",
      headers: { "content-type": "application/json", "x-tessaline-token": url.searchParams.get("token") },
      body: JSON.stringify(body),
    });
    // Counted, not kept whole: the reply may be larger than a string can hold.
    let size = 0;
    let head = "";
    for await (const chunk of response.body) {
      size += chunk.length;
      if (head.length < 65536) head += Buffer.from(chunk).toString("utf8", 0, 65536);
    }
    return { status: response.status, size, head };
  };
  await call("engine_request", { method: "ping", params: {} });
  const started = Date.now();
  const reply = await call(command, args);
  const seconds = (Date.now() - started) / 1000;
  const peak = status(host.pid, "VmHWM");
  const scanId = /"scanId":"([^"]+)"/.exec(reply.head)?.[1];
  if (reply.status !== 200 || !scanId) throw new Error(`${name}: ${reply.head.slice(0, 300)}`);
  await call("engine_request", { method: "privacy.closeScan", params: { scanId } });
  const settled = status(host.pid, "VmRSS");
  host.kill("SIGTERM");
  await new Promise((r) => host.once("exit", r));
  const x = (n) => (n / textBytes).toFixed(2);
  console.log(
    `${name} through the host: ${seconds.toFixed(1)} s, reply ${(reply.size / MB).toFixed(0)} MB, ` +
      `host peak ${(peak / MB).toFixed(0)} MB (${x(peak)}x), after close ${(settled / MB).toFixed(0)} MB (${x(settled)}x)`,
  );
  return { peak: peak / textBytes, settled: settled / textBytes };
}

// The host's window, asked by its own page through the window's bridge: its peak against the
// text, and what the window held before the call (GTK and WebKit's own share).
async function measureWindow(name, textBytes, command, argsInPage) {
  const { host, url: control } = await startHost("--drive", `window-${name}`);
  const script = async (body) => {
    const response = await fetch(`${control.origin}/drive/script`, {
      method: "POST",
      headers: { "x-tessaline-token": control.searchParams.get("token") },
      body,
    });
    return response.json();
  };
  const bridge = "window.webkit?.messageHandlers?.ipc";
  for (const end = Date.now() + 60_000; ; ) {
    const ready = await script(`return Boolean(${bridge}) && document.readyState === "complete";`).catch(() => ({}));
    if (ready.value === true) break;
    if (Date.now() > end) throw new Error(`${name}: the window's page did not load`);
    await new Promise((r) => setTimeout(r, 300));
  }
  const before = status(host.pid, "VmRSS");
  const started = Date.now();
  // The page keeps only the reply's size and head, as the engine measure does.
  const answer = await script(`
    const args = ${argsInPage};
    const raw = await ${bridge}.postMessage({ cmd: ${JSON.stringify(command)}, args });
    return { size: raw.length, head: raw.slice(0, 200) };
  `);
  const seconds = (Date.now() - started) / 1000;
  const peak = status(host.pid, "VmHWM");
  host.kill("SIGTERM");
  await new Promise((r) => host.once("exit", r));
  if (!answer.value?.head?.startsWith('{"ok":true')) throw new Error(`${name}: ${JSON.stringify(answer).slice(0, 300)}`);
  const x = (n) => (n / textBytes).toFixed(2);
  console.log(
    `${name} through the window: ${seconds.toFixed(1)} s, reply ${(answer.value.size / MB).toFixed(0)} MB, ` +
      `window host peak ${(peak / MB).toFixed(0)} MB (${x(peak)}x), of which before the call ${(before / MB).toFixed(0)} MB ` +
      `(added ${(Math.max(0, peak - before) / MB).toFixed(0)} MB, ${x(Math.max(0, peak - before))}x)`,
  );
  return { peak: peak / textBytes, added: (peak - before) / textBytes };
}

const docPath = join(workDir, "large.txt");
writeFileSync(docPath, prose(docBytes));
const doc = await measure(
  "document.process",
  docBytes,
  JSON.stringify({
    id: 1,
    method: "document.process",
    params: { path: docPath, mode: "standard", allowOcr: false, protectedTerms: [], termsScope: null },
  }),
);
const text = dense(scanBytes);
const scan = await measure(
  "privacy.scanText",
  Buffer.byteLength(text),
  JSON.stringify({ id: 1, method: "privacy.scanText", params: { text, mode: "standard" } }),
);
const within = doc.peak < 10 && scan.peak < 10;
console.log(`goal: peak under 10x the text in the engine: ${within ? "met" : "NOT met"}`);
if (hostBin) {
  const hostDoc = await measureHost("document_begin", docBytes, "document_begin", { path: docPath, workspaceId: null });
  const hostScan = await measureHost("chat_scan", Buffer.byteLength(text), "chat_scan", { text, workspaceId: null });
  const hostWithin = hostDoc.peak < 10 && hostScan.peak < 10;
  console.log(`goal: peak under 10x the text in the host: ${hostWithin ? "met" : "NOT met"}`);
}
if (hostBin && process.env.DISPLAY) {
  const windowDoc = await measureWindow("document_begin", docBytes, "document_begin", JSON.stringify({ path: docPath, workspaceId: null }));
  const windowScan = await measureWindow(
    "chat_scan",
    Buffer.byteLength(text),
    "chat_scan",
    `{ text: (${dense.toString()})(${scanBytes}), workspaceId: null }`,
  );
  const total = windowDoc.peak < 10 && windowScan.peak < 10;
  const added = windowDoc.added < 10 && windowScan.added < 10;
  console.log(
    `goal: peak under 10x the text in the window's host: ${total ? "met" : "NOT met"} ` +
      `(what the call adds to the window: ${added ? "under" : "NOT under"} 10x)`,
  );
}
