// Hostile calls at the serve-mode bridge: each is answered with an error or repaired, and the
// host keeps serving.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHost, type Host } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, type Cognito } from "./support/standins";

let host: Host;
let cognito: Cognito;

beforeAll(async () => {
  cognito = await startCognito();
  host = await startHost({ env: cognitoEnv(cognito) });
});

afterAll(async () => {
  await host?.stop();
  await cognito?.stop();
});

async function rawCall(command: string, body: string): Promise<{ status: number; body: unknown }> {
  const response = await fetch(`${host.origin}/ipc/${command}`, {
    method: "POST",
    headers: { "content-type": "application/json", "x-tessaline-token": host.token },
    body,
  });
  return { status: response.status, body: await response.json() };
}

describe("hostile calls", () => {
  it("refuses arguments nested 100,000 deep as that argument, before the engine is asked", async () => {
    const deep = "[".repeat(100_000) + "]".repeat(100_000);
    for (const method of ["ping", "no.such.method"]) {
      expect(await rawCall("engine_request", `{"method":"${method}","params":{"a":${deep}}}`)).toEqual({
        status: 400,
        body: "invalid args `params` for command `engine_request`: nested more than 256 levels deep",
      });
    }
    expect(await host.call("global_scope_name")).toEqual({ status: 200, body: "global" });
    expect(host.process.exitCode).toBeNull();
  });

  it("keeps text with a lone surrogate, repaired to the replacement character", async () => {
    // Settings are the signed-in person's.
    const email = "surrogate.person@example.com";
    const password = await registeredPerson(cognito, email);
    expect((await host.call("auth_sign_in", { email, password })).status).toBe(200);
    // JSON.stringify writes the lone surrogate as the escape \ud800, as a page does.
    expect(await host.call("setting_write", { key: "ui.draft", value: "a\ud800b" })).toEqual({
      status: 200,
      body: null,
    });
    expect(await host.call("setting_read", { key: "ui.draft" })).toEqual({ status: 200, body: "a\ufffdb" });
  });
});
