// cognito-local and the service stand-in, started for one journey on loopback.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { binDir, repoRoot } from "./host";

// How long a journey waits for a run of another checkout, one that does not take turns, to let go
// of the stand-in's port.
const portPatienceMs = 15 * 60_000;

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

async function waitFor(url: string, seconds: number): Promise<void> {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    try {
      await fetch(url);
      return;
    } catch {
      if (Date.now() > deadline) throw new Error(`${url} did not answer`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

function stop(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return Promise.resolve();
  const exited = new Promise<void>((r) => child.once("exit", () => r()));
  child.kill("SIGTERM");
  return exited;
}

export interface Cognito {
  endpoint: string;
  poolId: string;
  clientId: string;
  dir: string;
  target: (name: string, body: unknown) => Promise<Record<string, unknown>>;
  confirmationCode: (userSub: string) => string;
  /** The user kept for an address, with the code cognito-local last made for it; null when there is none. */
  userByEmail: (email: string) => { sub: string; code: string } | null;
  stop: () => Promise<void>;
}

export async function startCognito(): Promise<Cognito> {
  const dir = mkdtempSync(join(tmpdir(), "tessaline-cognito-"));
  const port = await freePort();
  const child = spawn(join(repoRoot, "node_modules", ".bin", "cognito-local"), [], {
    cwd: dir,
    env: { ...process.env, PORT: String(port), HOST: "127.0.0.1" },
    stdio: "ignore",
  });
  const endpoint = `http://127.0.0.1:${port}`;
  await waitFor(`${endpoint}/health`, 60);
  const target = async (name: string, body: unknown) => {
    const response = await fetch(`${endpoint}/`, {
      method: "POST",
      headers: {
        "content-type": "application/x-amz-json-1.1",
        "x-amz-target": `AWSCognitoIdentityProviderService.${name}`,
      },
      body: JSON.stringify(body),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(`${name}: ${response.status} ${text}`);
    return JSON.parse(text) as Record<string, unknown>;
  };
  const pool = (await target("CreateUserPool", { PoolName: "journeys" })).UserPool as { Id: string };
  const client = (await target("CreateUserPoolClient", { UserPoolId: pool.Id, ClientName: "desktop" }))
    .UserPoolClient as { ClientId: string };
  type PoolUser = { ConfirmationCode?: string; Attributes?: { Name: string; Value: string }[] };
  const users = () =>
    (JSON.parse(readFileSync(join(dir, ".cognito", "db", `${pool.Id}.json`), "utf8")) as { Users?: Record<string, PoolUser> })
      .Users ?? {};
  const attribute = (user: PoolUser, name: string) => user.Attributes?.find((a) => a.Name === name)?.Value;
  return {
    endpoint,
    poolId: pool.Id,
    clientId: client.ClientId,
    dir,
    target,
    confirmationCode: (userSub) => users()[userSub]?.ConfirmationCode ?? "",
    userByEmail: (email) => {
      const user = Object.values(users()).find((u) => attribute(u, "email") === email);
      return user ? { sub: attribute(user, "sub") ?? "", code: user.ConfirmationCode ?? "" } : null;
    },
    stop: () => stop(child),
  };
}

/**
 * The stand-in on the port the built interface talks to (8080), trusting this Cognito; `extra`
 * adds flags such as a quicker answer pace. Runs of other checkouts on this machine take turns
 * for that port (holdPort); one that does not is waited out too: the stand-in's first line says
 * it listens (the port is its own) and until it does it is started again once the port is free,
 * so this run never talks to another's stand-in.
 */
export async function startStandin(
  cognito: Cognito,
  port = 8080,
  extra: string[] = [],
): Promise<{ url: string; stop: () => Promise<void> }> {
  const release = await holdPort(port);
  const args = [
    "--port",
    String(port),
    "--cognito-endpoint",
    cognito.endpoint,
    "--user-pool-id",
    cognito.poolId,
    "--client-id",
    cognito.clientId,
    "--test-controls",
    ...extra,
  ];
  try {
    for (const end = Date.now() + portPatienceMs; ; ) {
      const child = spawn(join(binDir, "tessaline-standin"), args, { stdio: ["ignore", "pipe", "ignore"] });
      // It exits at once when the port is taken.
      const listening = await new Promise<boolean>((resolve) => {
        createInterface({ input: child.stdout! }).once("line", (line) => resolve(line.includes("listening on")));
        child.once("exit", () => resolve(false));
      });
      if (listening) {
        child.stdout!.resume();
        const url = `http://127.0.0.1:${port}`;
        try {
          await waitFor(`${url}/ai/models`, 30);
        } catch (error) {
          await stop(child);
          throw error;
        }
        return {
          url,
          stop: async () => {
            await stop(child);
            release();
          },
        };
      }
      await stop(child);
      if (Date.now() > end) throw new Error(`the stand-in could not listen on port ${port}`);
      await new Promise((r) => setTimeout(r, 500));
    }
  } catch (error) {
    release();
    throw error;
  }
}

function processAlive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/**
 * Holds a fixed port for this process until the returned function is called. The built interface
 * talks to the stand-in on 8080, so test runs of several checkouts on one machine take turns for
 * it instead of finding each other's stand-in there. A lock left by a process that is gone, or
 * by an earlier journey of this one that never stopped its stand-in, is taken over.
 */
export async function holdPort(port: number): Promise<() => void> {
  const lock = join(tmpdir(), `tessaline-port-${port}.lock`);
  const owner = join(lock, "pid");
  for (;;) {
    try {
      mkdirSync(lock);
      writeFileSync(owner, String(process.pid));
      return () => rmSync(lock, { recursive: true, force: true });
    } catch {
      let pid = 0;
      try {
        pid = Number(readFileSync(owner, "utf8"));
      } catch {
        // The owner may be between making the folder and writing its pid.
      }
      if (pid > 0 && (pid === process.pid || !processAlive(pid))) {
        rmSync(lock, { recursive: true, force: true });
        continue;
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

/** The host's environment for signing in against this Cognito. */
export function cognitoEnv(cognito: Cognito): Record<string, string> {
  return {
    TESSALINE_COGNITO_ENDPOINT: cognito.endpoint,
    TESSALINE_COGNITO_USER_POOL_ID: cognito.poolId,
    TESSALINE_COGNITO_CLIENT_ID: cognito.clientId,
  };
}

/** Signs the person in at the host, as the sign-in screen does: what they keep goes to their own vault. */
export async function signInAtHost(
  host: { call: (command: string, args?: unknown) => Promise<{ status: number; body: unknown }> },
  email: string,
  password: string,
): Promise<void> {
  const reply = await host.call("auth_sign_in", { email, password });
  if (reply.status !== 200) throw new Error(`auth_sign_in: ${JSON.stringify(reply.body)}`);
}

/** Signs a person up and confirms them directly with Cognito; answers the password. */
export async function registeredPerson(cognito: Cognito, email: string): Promise<string> {
  const password = "Correct-horse-42";
  const signedUp = await cognito.target("SignUp", {
    ClientId: cognito.clientId,
    Username: email,
    Password: password,
    UserAttributes: [{ Name: "email", Value: email }],
  });
  await cognito.target("ConfirmSignUp", {
    ClientId: cognito.clientId,
    Username: email,
    ConfirmationCode: cognito.confirmationCode(String(signedUp.UserSub)),
  });
  return password;
}

/** Steers the stand-in through one of its test controls, such as "/test/next-completion". */
export async function steerStandin(url: string, path: string, body: unknown): Promise<void> {
  const response = await fetch(`${url}${path}`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify(body),
  });
  if (response.status >= 300) throw new Error(`${path} was refused: ${response.status} ${await response.text()}`);
}

/** The completion requests the stand-in received, oldest first, each as the JSON text that arrived. */
export async function standinCompletions(url: string): Promise<string[]> {
  const response = await fetch(`${url}/test/completions`);
  return ((await response.json()) as { requests: string[] }).requests;
}
