// A loopback stand-in of the Hugging Face hub for the journeys, in front of a cache outside the
// clone (like ccache): the name recogniser's files are fetched once from the real hub (or the
// mirror in HF_ENDPOINT) into TESSALINE_MODEL_CACHE (default ~/.cache/tessaline-models), each
// checked against the manifest's SHA-256, and served from there to the host on every run after.
// A fresh clone in CI therefore downloads once, and then reuses the cache like any developer's.
//
// The host is pointed here with its test-only TESSALINE_HUB_BASE_URL, and downloads through its
// own code as it would from the hub; `hold` keeps one file half-sent until the test lets it go,
// so a journey can look at the progress bar without depending on how fast the line is.
import { createHash } from "node:crypto";
import { createReadStream, createWriteStream, existsSync, mkdirSync, renameSync, rmSync, statSync } from "node:fs";
import { createServer, type ServerResponse } from "node:http";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import { Readable } from "node:stream";
import { pipeline } from "node:stream/promises";
import { RecogniserModel, type RecogniserModelFile } from "@tessaline/contracts";

export const modelCache = process.env.TESSALINE_MODEL_CACHE ?? join(homedir(), ".cache", "tessaline-models");
const upstream = (process.env.HF_ENDPOINT ?? "https://huggingface.co").replace(/\/+$/, "");

function cachedPath(file: RecogniserModelFile): string {
  return join(modelCache, RecogniserModel.name, RecogniserModel.revision, file.name);
}

async function sha256Of(path: string): Promise<string> {
  const hash = createHash("sha256");
  await pipeline(createReadStream(path), hash);
  return hash.digest("hex");
}

/** Fills the cache with every file of the manifest that is missing or not the one expected. */
export async function fillModelCache(): Promise<void> {
  for (const file of RecogniserModel.files) {
    const path = cachedPath(file);
    if (existsSync(path) && statSync(path).size === file.size && (await sha256Of(path)) === file.sha256) continue;
    mkdirSync(dirname(path), { recursive: true });
    const url = `${upstream}/${RecogniserModel.name}/resolve/${RecogniserModel.revision}/${file.name}`;
    const response = await fetch(url);
    if (!response.ok || response.body === null) throw new Error(`the hub answered ${response.status} for ${url}`);
    const part = `${path}.part`;
    await pipeline(Readable.fromWeb(response.body as never), createWriteStream(part));
    const got = await sha256Of(part);
    if (got !== file.sha256) {
      rmSync(part, { force: true });
      throw new Error(`${file.name} from the hub is not the one the manifest names (${got})`);
    }
    renameSync(part, path);
  }
}

export interface HubCache {
  url: string;
  /** The next request for `file` sends `bytes` and then waits until `release`. */
  hold: (file: string, bytes: number) => void;
  /** Waits until a held file has sent its first part. */
  held: () => Promise<void>;
  release: () => void;
  /** How many requests came for each file. */
  requests: Map<string, number>;
  stop: () => Promise<void>;
}

export async function startHubCache(): Promise<HubCache> {
  await fillModelCache();
  const requests = new Map<string, number>();
  let holding: { file: string; bytes: number } | null = null;
  let reached: () => void = () => undefined;
  let reachedHold = new Promise<void>((r) => (reached = r));
  let release: () => void = () => undefined;
  let released = Promise.resolve();

  const prefix = `/${RecogniserModel.name}/resolve/${RecogniserModel.revision}/`;
  const server = createServer((req, res: ServerResponse) => {
    const path = req.url ?? "";
    const file = path.startsWith(prefix) ? RecogniserModel.files.find((f) => f.name === path.slice(prefix.length)) : undefined;
    if (req.method !== "GET" || file === undefined) {
      res.writeHead(404).end();
      return;
    }
    requests.set(file.name, (requests.get(file.name) ?? 0) + 1);
    res.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(file.size) });
    const hold = holding?.file === file.name ? holding : null;
    if (hold === null) {
      createReadStream(cachedPath(file)).pipe(res);
      return;
    }
    holding = null;
    const first = createReadStream(cachedPath(file), { start: 0, end: hold.bytes - 1 });
    first.on("end", () => {
      reached();
      void released.then(() => {
        if (!res.destroyed) createReadStream(cachedPath(file), { start: hold.bytes }).pipe(res);
      });
    });
    first.pipe(res, { end: false });
    res.on("close", () => first.destroy());
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("the hub cache has no port");

  return {
    url: `http://127.0.0.1:${address.port}`,
    hold: (file, bytes) => {
      holding = { file, bytes };
      reachedHold = new Promise<void>((r) => (reached = r));
      released = new Promise<void>((r) => (release = r));
    },
    held: () => reachedHold,
    release: () => release(),
    requests,
    stop: async () => {
      release();
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };
}
