// Starts the real host in serve mode (or its window) with a fresh home of its own.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { expect } from "vitest";

export const repoRoot = resolve(import.meta.dirname, "../../..");
// A developer's own build folder can stand in for build/bin (the host and engine beside it).
export const binDir = process.env.TESSALINE_E2E_BIN_DIR ?? join(repoRoot, "build", "bin");
export const artifactsDir = process.env.TESSALINE_TEST_ARTIFACTS ?? join(repoRoot, "test-artifacts");

export interface Host {
  url: string; // the page, with the token in its query
  origin: string;
  token: string;
  home: string;
  process: ChildProcess;
  stderr: () => string;
  call: (command: string, args?: unknown) => Promise<{ status: number; body: unknown }>;
  stop: () => Promise<void>;
}

/** A command that must succeed: its reply's body, the test failing with the body otherwise. */
export async function callOk<T>(host: Host, command: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await host.call(command, args);
  expect(reply.status, `${command}: ${JSON.stringify(reply.body)}`).toBe(200);
  return reply.body as T;
}

/** The serve-mode host's open dialog answers its next showing with `path`, as a person's choice would. */
export async function answerOpenDialog(host: Host, path: string): Promise<void> {
  const response = await fetch(`${host.origin}/test/dialogs`, {
    method: "POST",
    headers: { "content-type": "application/json", "x-tessaline-token": host.token },
    body: JSON.stringify([{ kind: "open", path }]),
  });
  expect(response.status).toBe(200);
}

/** A placeholder as the engine writes one, such as [PERSON_001]. */
export const placeholderPattern = /\[[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)*_\d{3}\]/;

export function freshHome(): string {
  return mkdtempSync(join(tmpdir(), "tessaline-home-"));
}

export function hostEnv(home: string, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  return { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), ...extra };
}

/**
 * A hold on the engine's reading of scanned pages that the test owns, so a read is seen under
 * way however fast the machine is: pass `env` to the host, `hold()` before the read starts (it
 * then waits before its first page), `letThrough(n)` to let n pages be read, `release()` to let
 * it finish. Cancel still stops a held read.
 */
export class ReadHold {
  private readonly file = join(mkdtempSync(join(tmpdir(), "tessaline-hold-")), "read-hold");
  readonly env: Record<string, string> = { TESSALINE_TEST_READ_HOLD: this.file };

  hold(): void {
    this.letThrough(0);
  }

  letThrough(pages: number): void {
    writeFileSync(this.file, String(pages));
  }

  release(): void {
    rmSync(this.file, { force: true });
  }
}

export async function startHost(
  options: { home?: string; env?: Record<string, string>; program?: string } = {},
): Promise<Host> {
  const home = options.home ?? freshHome();
  const child = spawn(options.program ?? join(binDir, "tessaline"), ["--serve", "127.0.0.1:0"], {
    env: hostEnv(home, options.env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  let errText = "";
  child.stderr?.on("data", (d: Buffer) => (errText += d.toString()));
  const firstLine = await new Promise<string>((resolveLine, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once("line", (line) => resolveLine(line));
    child.once("exit", (code) => reject(new Error(`host exited (${code}): ${errText}`)));
  });
  const url = new URL(firstLine);
  const token = url.searchParams.get("token") ?? "";
  const host: Host = {
    url: firstLine,
    origin: url.origin,
    token,
    home,
    process: child,
    stderr: () => errText,
    call: async (command, args = {}) => {
      const response = await fetch(`${url.origin}/ipc/${command}`, {
        method: "POST",
        headers: { "content-type": "application/json", "x-tessaline-token": token },
        body: JSON.stringify(args),
      });
      return { status: response.status, body: await response.json() };
    },
    stop: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((r) => child.once("exit", r));
      child.kill("SIGTERM");
      await exited;
    },
  };
  return host;
}

/** Runs a program to its end and answers its exit code and output. */
export function runToEnd(
  command: string,
  args: string[],
  env: NodeJS.ProcessEnv,
  input?: Buffer,
): Promise<{ code: number | null; stdout: string; stderr: string }> {
  return new Promise((resolveRun) => {
    const child = spawn(command, args, { env, stdio: ["pipe", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d: Buffer) => (stdout += d.toString()));
    child.stderr.on("data", (d: Buffer) => (stderr += d.toString()));
    child.on("exit", (code) => resolveRun({ code, stdout, stderr }));
    child.stdin.end(input);
  });
}
