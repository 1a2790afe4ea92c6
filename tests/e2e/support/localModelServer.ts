// A real model server on loopback for the journeys: llama.cpp's server with a small instruct
// model, installed and downloaded once by scripts/local-model-server.sh into a cache outside the
// clone (~/.cache/tessaline-llama), behind a small front of the tests' own that records every
// request it passes on, so a journey can read exactly what left the computer.
//
// The front also holds the controls a test needs without depending on how fast the model writes:
// `holdAfterEvents` stops the next streamed answer after some events until `release`, and `kill`
// ends the server as a crash would (answers under way are cut, new connections refused).
import { spawn, type ChildProcess } from "node:child_process";
import { createServer, request as httpRequest, type IncomingHttpHeaders, type IncomingMessage } from "node:http";
import { join } from "node:path";
import { repoRoot } from "./host";
import { freePort } from "./standins";

const script = join(repoRoot, "scripts", "local-model-server.sh");

export interface RecordedRequest {
  method: string;
  path: string;
  headers: IncomingHttpHeaders;
  /** The body exactly as it arrived. */
  body: string;
  /** Whether the caller went away before the answer ended (Stop, or a cut connection). */
  closedEarly: boolean;
}

export interface LocalModelServer {
  /** The OpenAI-compatible base, `http://127.0.0.1:PORT/v1`, through the recording front. */
  baseUrl: string;
  /** `http://127.0.0.1:PORT`, the address a person would type. */
  origin: string;
  /** The name the server lists its model under (`/v1/models`). */
  model: string;
  /** Every request the front passed on, oldest first. */
  requests: RecordedRequest[];
  /** The next streamed answer sends `events` server-sent events, then waits until `release`. */
  holdAfterEvents: (events: number) => void;
  /** Waits until a held answer has sent its events. */
  held: () => Promise<void>;
  release: () => void;
  /** Ends the server at once: answers under way are cut and the address refuses connections. */
  kill: () => Promise<void>;
  stop: () => Promise<void>;
}

function run(args: string[]): Promise<string> {
  return new Promise((resolve, reject) => {
    const child = spawn(script, args, { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (d: Buffer) => (out += d.toString()));
    child.stderr.on("data", (d: Buffer) => (err += d.toString()));
    child.once("exit", (code) =>
      code === 0 ? resolve(out.trim()) : reject(new Error(`local-model-server.sh ${args.join(" ")}: ${err.trim()}`)),
    );
  });
}

/** Installs the server and downloads the model when the cache lacks them (minutes, once). */
export async function setUpLocalModelServer(): Promise<void> {
  await run(["setup"]);
}

function stopChild(child: ChildProcess, signal: NodeJS.Signals): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const exited = new Promise<void>((r) => child.once("exit", () => r()));
  child.kill(signal);
  // A server still finishing an answer is not waited for past a few seconds.
  const hard = setTimeout(() => child.kill("SIGKILL"), 5_000);
  return exited.finally(() => clearTimeout(hard));
}

async function waitForModels(url: string, key: string | undefined, child: ChildProcess, log: () => string): Promise<void> {
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the model server ended: ${log().slice(-2000)}`);
    try {
      const response = await fetch(url, key ? { headers: { authorization: `Bearer ${key}` } } : {});
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

export async function startLocalModelServer(options: { apiKey?: string } = {}): Promise<LocalModelServer> {
  await setUpLocalModelServer();
  const model = await run(["model"]);
  const serverPort = await freePort();
  const args = ["serve", String(serverPort), ...(options.apiKey ? ["--api-key", options.apiKey] : [])];
  const child = spawn(script, args, { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr!.on("data", (d: Buffer) => (log = (log + d.toString()).slice(-20_000)));
  try {
    await waitForModels(`http://127.0.0.1:${serverPort}/v1/models`, options.apiKey, child, () => log);
  } catch (error) {
    await stopChild(child, "SIGKILL");
    throw error;
  }

  const requests: RecordedRequest[] = [];
  let holdAt: number | null = null;
  let reached: () => void = () => undefined;
  let reachedHold = new Promise<void>((r) => (reached = r));
  let letGo: () => void = () => undefined;

  // Passes a streamed answer on event by event, so a hold falls between two events.
  async function relay(upstream: IncomingMessage, write: (text: string) => void): Promise<void> {
    const stopAt = holdAt;
    holdAt = null;
    let sent = 0;
    let pending = "";
    for await (const chunk of upstream) {
      pending += (chunk as Buffer).toString("utf8");
      let end: number;
      while ((end = pending.indexOf("\n\n")) >= 0 || (end = pending.indexOf("\r\n\r\n")) >= 0) {
        const size = pending.startsWith("\r\n\r\n", end) ? 4 : 2;
        write(pending.slice(0, end + size));
        pending = pending.slice(end + size);
        sent += 1;
        if (stopAt !== null && sent === stopAt) {
          const released = new Promise<void>((r) => (letGo = r));
          reached();
          await released;
        }
      }
    }
    if (pending) write(pending);
  }

  const front = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on("data", (c: Buffer) => chunks.push(c));
    req.on("end", () => {
      const body = Buffer.concat(chunks);
      const record: RecordedRequest = {
        method: req.method ?? "",
        path: req.url ?? "",
        headers: req.headers,
        body: body.toString("utf8"),
        closedEarly: false,
      };
      requests.push(record);
      const forward = httpRequest(
        { host: "127.0.0.1", port: serverPort, method: req.method, path: req.url, headers: { ...req.headers, host: `127.0.0.1:${serverPort}` } },
        (upstream) => {
          res.writeHead(upstream.statusCode ?? 502, upstream.headers);
          res.flushHeaders();
          const streamed = String(upstream.headers["content-type"] ?? "").includes("text/event-stream");
          const done = streamed ? relay(upstream, (t) => res.write(t)) : upstream.forEach((c: Buffer) => void res.write(c));
          done.then(
            () => res.end(),
            () => res.destroy(),
          );
        },
      );
      forward.on("error", () => res.destroy());
      res.on("close", () => {
        record.closedEarly = !res.writableFinished;
        forward.destroy();
      });
      forward.end(body);
    });
  });
  const frontPort = await new Promise<number>((resolve) =>
    front.listen(0, "127.0.0.1", () => {
      const address = front.address();
      resolve(typeof address === "object" && address ? address.port : 0);
    }),
  );
  const origin = `http://127.0.0.1:${frontPort}`;

  const end = async (signal: NodeJS.Signals) => {
    letGo();
    front.closeAllConnections();
    await Promise.all([new Promise<void>((r) => front.close(() => r())), stopChild(child, signal)]);
  };
  return {
    baseUrl: `${origin}/v1`,
    origin,
    model,
    requests,
    holdAfterEvents: (events) => {
      holdAt = events;
      reachedHold = new Promise<void>((r) => (reached = r));
    },
    held: () => reachedHold,
    release: () => letGo(),
    kill: () => end("SIGKILL"),
    stop: () => end("SIGTERM"),
  };
}
