// The engine's memory in the running app: its key lives in the Secret Service, kept by the host,
// so what the engine remembers is still there after the app is closed and opened again; and it
// is each account's own, in that account's folder: a second account on the computer finds none
// of it, and nobody signed in reaches any.
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { binDir, freshHome, startHost, type Host } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, type Cognito } from "./support/standins";

const hosts: Host[] = [];
let cognito: Cognito;

beforeAll(async () => {
  cognito = await startCognito();
});

afterAll(async () => {
  for (const host of hosts) await host.stop();
  await cognito?.stop();
});

async function engine(host: Host, method: string, params: Record<string, unknown>): Promise<unknown> {
  const reply = await host.call("engine_request", { method, params });
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
  return reply.body;
}

async function signIn(host: Host, email: string, password: string): Promise<void> {
  const reply = await host.call("auth_sign_in", { email, password });
  expect(reply.status, JSON.stringify(reply.body)).toBe(200);
}

async function started(home: string): Promise<Host> {
  const host = await startHost({ home, env: cognitoEnv(cognito) });
  hosts.push(host);
  return host;
}

describe("engine memory", () => {
  it("keeps each account's memories in its own encrypted file, across a restart, and none for another", async () => {
    expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
    const home = freshHome();
    const content = "The client Ingrid Halvorsen wants every summary in plain English.";
    const first = { email: "ingrid.memory@example.com", password: "" };
    const second = { email: "tomasz.memory@example.com", password: "" };
    first.password = await registeredPerson(cognito, first.email);
    second.password = await registeredPerson(cognito, second.email);

    const host = await started(home);
    // Nobody signed in: the engine's memory is out of reach.
    const refused = await host.call("engine_request", { method: "memory.search", params: { text: "" } });
    expect(refused).toEqual({ status: 400, body: { code: "signed_out", message: "Please sign in again." } });
    await signIn(host, first.email, first.password);
    await engine(host, "memory.remember", { content, workspaceId: null, source: "chat" });
    await host.call("auth_sign_out");

    await signIn(host, second.email, second.password);
    expect(JSON.stringify(await engine(host, "memory.search", { text: "plain English" }))).not.toContain("Halvorsen");
    expect(JSON.stringify(await engine(host, "memory.search", { text: "" }))).not.toContain("Halvorsen");
    await host.stop();

    const accounts = join(home, "data", "ai.tessaline.desktop", "accounts");
    const files = readdirSync(accounts)
      .map((folder) => join(accounts, folder, "engine-memory.db"))
      .filter((file) => existsSync(file));
    expect(files.length).toBeGreaterThanOrEqual(1);
    for (const file of files) {
      expect(readFileSync(file).subarray(0, 15).toString("latin1")).not.toBe("SQLite format 3");
      expect(readFileSync(file).includes(Buffer.from("plain English"))).toBe(false);
    }
    expect(existsSync(join(home, "data", "ai.tessaline.desktop", "engine-memory.db"))).toBe(false);

    const again = await started(home);
    await signIn(again, first.email, first.password);
    expect(JSON.stringify(await engine(again, "memory.search", { text: "plain English" }))).toContain(content);
  });
});
