// The engine's memory in the running app: its key lives in the Secret Service, kept by the host,
// so what the engine remembers is still there after the app is closed and opened again.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { binDir, freshHome, startHost, type Host } from "./support/host";

const hosts: Host[] = [];

afterAll(async () => {
  for (const host of hosts) await host.stop();
});

async function engine(host: Host, method: string, params: Record<string, unknown>): Promise<unknown> {
  const reply = await host.call("engine_request", { method, params });
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
  return reply.body;
}

describe("engine memory", () => {
  it("keeps what it remembers across a restart, in an encrypted file beside the vault", async () => {
    expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
    const home = freshHome();
    const content = "The client wants every summary in plain English.";

    const first = await startHost({ home });
    hosts.push(first);
    await engine(first, "memory.remember", { content, workspaceId: null });
    await first.stop();

    const memoryFile = join(home, "data", "ai.tessaline.desktop", "engine-memory.db");
    expect(existsSync(memoryFile)).toBe(true);
    expect(readFileSync(memoryFile).subarray(0, 15).toString("latin1")).not.toBe("SQLite format 3");
    expect(readFileSync(memoryFile).includes(Buffer.from("plain English"))).toBe(false);

    const second = await startHost({ home });
    hosts.push(second);
    const found = await engine(second, "memory.search", { text: "plain English" });
    expect(JSON.stringify(found)).toContain(content);
  });
});
