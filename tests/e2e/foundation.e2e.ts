// The host spine end to end: serve mode, the page in Chromium, the content policy, the
// token check, start-up failures and the real window under Xvfb.
import { execFileSync } from "node:child_process";
import { randomUUID } from "node:crypto";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { request } from "node:http";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { artifactsDir, binDir, freshHome, hostEnv, runToEnd, startHost, type Host } from "./support/host";
import { cognitoEnv, registeredPerson, startCognito, type Cognito } from "./support/standins";
import { startWindow, type DrivenWindow } from "./support/window";

let host: Host;
let browser: Browser;

beforeAll(async () => {
  host = await startHost();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
});

function rawPost(path: string, headers: Record<string, string>, body: string | Buffer): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = request(`${host.origin}${path}`, { method: "POST", headers }, (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on("error", reject);
    req.end(body);
  });
}

describe("serve mode", () => {
  it("answers commands and their argument errors exactly", async () => {
    expect(await host.call("global_scope_name", { anything: 1 })).toEqual({ status: 200, body: "global" });
    expect(await host.call("workspace_save", {})).toEqual({
      status: 400,
      body: "invalid args `record` for command `workspace_save`: command workspace_save missing required key record",
    });
    expect(await host.call("Global_scope_name")).toEqual({ status: 400, body: "Command Global_scope_name not found" });
  });

  it("refuses calls without the token, from another origin, or too large, and runs nothing", async () => {
    const json = { "content-type": "application/json" };
    expect(await rawPost("/ipc/installation_identity", json, "{}")).toBe(403);
    expect(await rawPost("/ipc/installation_identity", { ...json, "x-tessaline-token": "wrong" }, "{}")).toBe(403);
    expect(
      await rawPost(
        "/ipc/installation_identity",
        { ...json, "x-tessaline-token": host.token, origin: "http://example.com" },
        "{}",
      ),
    ).toBe(403);
    // Nothing ran: the installation id is made on the first call that gets through.
    expect(existsSync(join(host.home, "data", "ai.tessaline.desktop", "installation-id"))).toBe(false);
    // Past the serve-mode transport limit (80 MiB: a 50 MiB export in base64 with its call).
    const big = Buffer.alloc(80 * 1024 * 1024 + 1, 0x20);
    expect(await rawPost("/ipc/global_scope_name", { ...json, "x-tessaline-token": host.token }, big)).toBe(413);
  });
});

describe("the page in Chromium", () => {
  it("reports the installation identity read through the bridge", async () => {
    const page = await browser.newPage();
    await page.goto(host.url);
    await page.getByTestId("sign-in").waitFor({ timeout: 15_000 });
    // The page asks for the identity once the session is known, to count the installation.
    const idFile = join(host.home, "data", "ai.tessaline.desktop", "installation-id");
    await expect.poll(() => existsSync(idFile), { timeout: 15_000 }).toBe(true);
    const stored = readFileSync(idFile, "utf8");
    expect(stored).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(await host.call("installation_identity")).toMatchObject({ status: 200, body: { installationId: stored } });
    await page.close();
  });

  it("refuses a fetch to a host outside the content policy", async () => {
    const page = await browser.newPage();
    await page.goto(host.url);
    const outcome = await page.evaluate(async () => {
      const violations: string[] = [];
      // The report is an event of its own that may come after the fetch has failed: wait for it.
      const reported = new Promise<void>((resolve) =>
        document.addEventListener("securitypolicyviolation", (e) => {
          violations.push(e.blockedURI);
          resolve();
        }),
      );
      const result = await fetch("http://127.0.0.2:9/steal").then(
        () => "fetched",
        () => "refused",
      );
      await reported;
      return { result, violations };
    });
    expect(outcome.result).toBe("refused");
    expect(outcome.violations.join(" ")).toContain("127.0.0.2");
    await page.close();
  });
});

// Start-up failures run in a Secret Service of their own, so a planted key cannot leak
// into the other journeys.
function inOwnKeyring(script: string, home: string) {
  const env = hostEnv(home, { TESSALINE_BIN: join(binDir, "tessaline"), XDG_RUNTIME_DIR: join(home, "run") });
  // Without these the new keyring daemon would hand over to the one of the outer session.
  for (const name of ["GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "DBUS_SESSION_BUS_ADDRESS"]) delete env[name];
  mkdirSync(join(home, "run"), { recursive: true, mode: 0o700 });
  return runToEnd(
    "dbus-run-session",
    [
      "--",
      "bash",
      "-c",
      `echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; ${script}`,
    ],
    env,
  );
}

describe("start-up failures", () => {
  it("stops with the wrong-size text when the stored key is 16 bytes, leaving no vault", async () => {
    const home = freshHome();
    const run = await inOwnKeyring(
      `printf 0123456789abcdef | secret-tool store --label=k service Tessaline account vault-master-key && ` +
        `timeout 20 "$TESSALINE_BIN" --serve 127.0.0.1:0`,
      home,
    );
    expect(run.code).not.toBe(0);
    expect(run.stderr).toContain(
      "Failed to setup app: error encountered during setup hook: the vault key is unavailable: " +
        "the stored key is not the right size, so the vault cannot be opened with it",
    );
    expect(existsSync(join(home, "data", "ai.tessaline.desktop", "tessaline.vault"))).toBe(false);
  });

  it("stops with the key-does-not-fit text when the key was lost, and again on the next start", async () => {
    const home = freshHome();
    const run = await inOwnKeyring(
      `("$TESSALINE_BIN" --serve 127.0.0.1:0 > "$HOME/out.txt" & pid=$!; sleep 2; kill $pid; wait $pid) ; ` +
        `secret-tool clear service Tessaline account vault-master-key; ` +
        `timeout 20 "$TESSALINE_BIN" --serve 127.0.0.1:0; echo "exit=$?" >&2; timeout 20 "$TESSALINE_BIN" --serve 127.0.0.1:0`,
      home,
    );
    const text =
      "Failed to setup app: error encountered during setup hook: the vault could not be opened: " +
      "the vault is there but the key does not fit it";
    expect(run.stderr.split(text).length - 1).toBe(2);
    expect(run.stderr).toMatch(/exit=[1-9]/);
    expect(run.code).not.toBe(0);
  });
});

describe("the real window", () => {
  let cognito: Cognito;
  beforeAll(async () => {
    cognito = await startCognito();
  });
  afterAll(async () => {
    await cognito?.stop();
  });

  /** A window whose host has somebody signed in: a chat scan reads the signed-in person's hidden words. */
  async function signedInWindow(): Promise<DrivenWindow> {
    const email = `window.${randomUUID()}@example.com`;
    const password = await registeredPerson(cognito, email);
    const window = await startWindow({ env: cognitoEnv(cognito) });
    await window.script(
      `const ipc = await waitUntil("the bridge", () => window.webkit?.messageHandlers?.ipc, 30000);
       await ipc.postMessage({ cmd: "auth_sign_in", args: { email: args.email, password: args.password } });
       return true;`,
      { email, password },
    );
    return window;
  }

  it("opens titled Tessaline AI at 1280 by 820, no smaller than 960 by 640, and loads the page", async () => {
    expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
    const home = freshHome();
    const { spawn } = await import("node:child_process");
    const app = spawn(join(binDir, "tessaline"), [], { env: hostEnv(home), stdio: "ignore" });
    try {
      const idFile = join(home, "data", "ai.tessaline.desktop", "installation-id");
      const deadline = Date.now() + 60_000;
      while (!existsSync(idFile) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 250));
      expect(existsSync(idFile), "the page called the host through the bridge").toBe(true);
      const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
      expect(tree).toMatch(/"Tessaline AI".*1280x820/);
      const hints = execFileSync("xprop", ["-name", "Tessaline AI", "WM_NORMAL_HINTS"], { encoding: "utf8" });
      expect(hints).toContain("minimum size: 960 by 640");
      const icon = execFileSync("xprop", ["-name", "Tessaline AI", "_NET_WM_ICON"], { encoding: "utf8" });
      expect(icon).toContain("Icon (128 x 128)");
      await new Promise((r) => setTimeout(r, 1000));
      mkdirSync(artifactsDir, { recursive: true });
      execFileSync("import", ["-window", "root", join(artifactsDir, "window.png")]);
    } finally {
      app.kill("SIGTERM");
    }
  });

  it("passes a long scan through the window's bridge whole, as the engine wrote it", async () => {
    const window = await signedInWindow();
    try {
      // Far longer than the first piece the host reads, so the engine's reply is streamed.
      const reply = await window.script<{ ok: boolean; size: number; redactions: number; leaked: boolean; sameTwice: boolean }>(`
        const text = Array.from({ length: 3000 }, (_, i) => "Ann Smith ann" + i + "@example.org +44 20 7946 " + String(i).padStart(4, "0") + "\\n").join("");
        // The page may still be loading again as the app starts.
        const ipc = await waitUntil("the bridge", () => window.webkit?.messageHandlers?.ipc, 30000);
        const scan = async () => JSON.parse(await ipc.postMessage({ cmd: "chat_scan", args: { text, workspaceId: null } }));
        const raw = await ipc.postMessage({ cmd: "chat_scan", args: { text, workspaceId: null } });
        const envelope = JSON.parse(raw);
        const again = await scan();
        return {
          ok: envelope.ok,
          size: raw.length,
          redactions: envelope.value.redactions.length,
          leaked: envelope.value.sanitisedText.includes("ann7@example.org"),
          sameTwice: envelope.value.sanitisedText === again.value.sanitisedText,
        };
      `);
      expect(reply.ok).toBe(true);
      expect(reply.size).toBeGreaterThan(256 * 1024);
      expect(reply.redactions).toBeGreaterThanOrEqual(3000);
      expect(reply.leaked).toBe(false);
      expect(reply.sameTwice).toBe(true);
    } finally {
      await window.stop();
    }
  });

  it("carries a question of megabytes into the host in pieces and back exactly, characters across pieces whole", async () => {
    const window = await signedInWindow();
    try {
      const reply = await window.script<{ ok: boolean; size: number; redactions: number; same: boolean; repaired: boolean }>(`
        const line = "The parties agree that the premises are let for the term stated, caf\\u00e9 cr\\u00e8me na\\u00efvet\\u00e9 \\u{1F600}.\\n";
        let text = line.repeat(Math.ceil(3000000 / line.length));
        const put = (at, what) => { text = text.slice(0, at) + what + text.slice(at + what.length); };
        // The relay sends 262,144 code units a piece: an emoji across the first boundary, and lone
        // halves of a pair where the next pieces begin and end.
        put(262143, "\\u{1F600}");
        put(524286, "\\ud800");
        put(600000, "\\udc00x");
        const ipc = await waitUntil("the bridge", () => window.webkit?.messageHandlers?.ipc, 30000);
        const raw = await ipc.postMessage({ cmd: "chat_scan", args: { text, workspaceId: null } });
        const envelope = JSON.parse(raw);
        const expected = text.toWellFormed();
        return {
          ok: envelope.ok,
          size: text.length,
          redactions: envelope.value?.redactions?.length ?? -1,
          same: envelope.value?.sanitisedText === expected,
          repaired: expected.charCodeAt(524286) === 0xfffd && expected.charCodeAt(600000) === 0xfffd,
        };
      `);
      expect(reply.ok).toBe(true);
      expect(reply.size).toBeGreaterThan(3000000);
      expect(reply.redactions).toBe(0);
      expect(reply.repaired).toBe(true);
      expect(reply.same).toBe(true);
    } finally {
      await window.stop();
    }
  });

  it("refuses a question over the most a call may carry with an argument error, and takes the next", async () => {
    const window = await signedInWindow();
    try {
      const reply = await window.script<{ refused: unknown; next: boolean }>(`
        const ipc = await waitUntil("the bridge", () => window.webkit?.messageHandlers?.ipc, 30000);
        const tooLong = "a".repeat(81 * 1024 * 1024);
        const refused = JSON.parse(await ipc.postMessage({ cmd: "chat_scan", args: { text: tooLong, workspaceId: null } }));
        const next = JSON.parse(await ipc.postMessage({ cmd: "chat_scan", args: { text: "a".repeat(300000), workspaceId: null } }));
        return { refused, next: next.ok && next.value.sanitisedText.length === 300000 };
      `);
      expect(reply.refused).toEqual({ ok: false, error: "the call is larger than the 80 MB a call may carry" });
      expect(reply.next).toBe(true);
    } finally {
      await window.stop();
    }
  });
});
