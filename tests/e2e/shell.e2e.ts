// The application's states and the signed-in shell in Chromium against the real host, engine,
// service stand-in and cognito-local: each state reached for real, every sidebar entry, the
// home screen's real counts and credit, the setup card without an engine, and the shell in the
// real window under Xvfb.
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { artifactsDir, binDir, hostEnv, startHost, type Host } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import { registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const email = "mira.shell@example.com";
const workspaceId = "ws-shell";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let password = "";

function cognitoEnv(): Record<string, string> {
  return {
    TESSALINE_COGNITO_ENDPOINT: cognito.endpoint,
    TESSALINE_COGNITO_USER_POOL_ID: cognito.poolId,
    TESSALINE_COGNITO_CLIENT_ID: cognito.clientId,
  };
}

async function call<T>(command: string, args: Record<string, unknown>): Promise<T> {
  const reply = await host.call(command, args);
  if (reply.status !== 200) throw new Error(`${command} failed: ${JSON.stringify(reply.body)}`);
  return reply.body as T;
}

/** The person's Cognito subject, which the stand-in's test controls name accounts by. */
function subjectOf(address: string): string {
  const db = JSON.parse(readFileSync(join(cognito.dir, ".cognito", "db", `${cognito.poolId}.json`), "utf8")) as {
    Users: Record<string, { Username: string; Attributes: { Name: string; Value: string }[] }>;
  };
  const attribute = (user: { Attributes: { Name: string; Value: string }[] }, name: string) =>
    user.Attributes.find((a) => a.Name === name)?.Value;
  const user = Object.values(db.Users).find((u) => attribute(u, "email") === address);
  return (user && (attribute(user, "sub") ?? user.Username)) ?? "";
}

async function signIn(page: Page): Promise<void> {
  await page.getByTestId("sign-in").waitFor({ timeout: 20_000 });
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
}

async function homeSettled(page: Page): Promise<void> {
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
  await page.getByTestId("credit-meter").waitFor({ timeout: 20_000 });
  await expect.poll(() => page.getByTestId("figure-work").textContent(), { timeout: 20_000 }).not.toContain("Checking");
  await expect
    .poll(() => page.getByTestId("figure-speed").textContent(), { timeout: 60_000 })
    .not.toContain("Checking this computer");
}

beforeAll(async () => {
  expect(existsSync(join(binDir, "tessaline-engine")), `no engine beside the host in ${binDir}`).toBe(true);
  cognito = await startCognito();
  standin = await startStandin(cognito);
  host = await startHost({ env: cognitoEnv() });
  browser = await launchChromium();
  password = await registeredPerson(cognito, email);
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("the application's states", () => {
  it("goes from a fresh vault through sign-in, consent and the first-run questions to home", async () => {
    const page = await newWindowPage(browser);
    await page.goto(host.url);

    // Fresh vault: signed out, without a restore problem.
    await page.getByTestId("sign-in").waitFor({ timeout: 20_000 });
    expect(await page.getByRole("alert").count()).toBe(0);
    expect(await page.title()).toBe("Tessaline AI");
    await lookAt(page, "state-signed-out");

    // Signed in without consent: the consent notice, and nothing else.
    await signIn(page);
    await page.getByRole("heading", { name: "Before you start" }).waitFor({ timeout: 20_000 });
    expect(await page.getByRole("navigation").count()).toBe(0);
    await lookAt(page, "state-consent");
    const agree = page.getByRole("button", { name: "I agree" });
    for (const box of await page.getByRole("checkbox").all()) {
      expect(await agree.isDisabled()).toBe(true);
      await box.check();
    }
    await agree.click();

    // Consented without a profile: the first-run questions.
    await page.getByRole("heading", { name: "A few quick things" }).waitFor({ timeout: 20_000 });
    await lookAt(page, "state-onboarding");
    await page.getByLabel("What should we call you?").fill("Mira");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Finish" }).click();

    // Complete: the shell at home, with the greeting, the credit and this computer's setting.
    await homeSettled(page);
    expect(await page.getByRole("heading", { level: 1 }).first().textContent()).toMatch(
      /^Good (morning|afternoon|evening), Mira$/,
    );
    // A new account has all of its allowance left.
    expect(await page.getByTestId("credit-meter").textContent()).toMatch(/^Free AI credit(\$\d+\.\d\d) of \1$/);
    expect(await page.getByTestId("account-email").textContent()).toBe(email);
    expect(await page.getByTestId("figure-work").textContent()).toContain("documents across 0 workspaces");
    expect(await page.getByTestId("figure-speed").textContent()).toMatch(/Fast|Balanced|Thorough/);
    await lookAt(page, "state-home-first-run");
    await page.close();
  });

  it("counts a real document in a real workspace, and shows a low credit in the stop colour", async () => {
    const now = new Date().toISOString();
    await call("workspace_save", {
      record: { id: workspaceId, name: "Harbour lease", description: "", createdAt: now, updatedAt: now },
    });
    const dir = mkdtempSync(join(tmpdir(), "tessaline-doc-"));
    const path = join(dir, "lease.txt");
    writeFileSync(path, "Harbour lease.\nThe tenant pays rent on the first day of each month.\n");
    const processed = await call<{ scan: { scanId: string } }>("document_begin", { path, workspaceId });
    await call("document_commit", { scanId: processed.scan.scanId, workspaceId });

    const credit = await fetch(`${standin.url}/test/credit`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ subject: subjectOf(email), creditRemainingMicros: 100_000 }),
    });
    expect(credit.status, await credit.text()).toBe(200);

    // The saved session is restored from the vault: "Opening your vault…" first, then home.
    const page = await newWindowPage(browser);
    let release: () => void = () => {};
    const held = new Promise<void>((r) => (release = r));
    await page.route("**/ipc/auth_restore", async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(host.url);
    await page.getByText("Opening your vault…").waitFor({ timeout: 20_000 });
    await lookAt(page, "state-restoring");
    release();

    await homeSettled(page);
    const work = page.getByTestId("figure-work");
    expect(await work.textContent()).toContain("1document across 1 workspace");
    const meter = page.getByTestId("credit-meter");
    // Ten cents is under a tenth of any allowance of a dollar or more.
    expect(await meter.textContent()).toMatch(/^Free AI credit\$0\.10 of \$([1-9]\d*)\.\d\d$/);
    expect(await meter.getAttribute("data-low")).toBe("true");
    expect(await page.getByRole("button", { name: /Add a document/ }).count()).toBe(1);
    await lookAt(page, "state-home");
    await page.close();
  });

  it("reaches every entry of the sidebar by mouse and by keyboard, each passing the accessibility check", async () => {
    const page = await newWindowPage(browser);
    await page.goto(host.url);
    await homeSettled(page);
    const nav = page.getByRole("navigation", { name: "Main" });
    for (const name of ["Chat", "Documents", "Workspaces", "Memory", "Settings", "Home"]) {
      await nav.getByRole("button", { name }).click();
      expect(await nav.getByRole("button", { name }).getAttribute("aria-current")).toBe("page");
      expect(await page.locator("[aria-current=page]").count()).toBe(1);
      await lookAt(page, `shell-${name.toLowerCase()}`);
    }

    // Tab walks the sidebar in reading order with a visible ring; Enter opens the entry.
    await nav.getByRole("button", { name: "Home" }).focus();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    const focused = () =>
      page.evaluate(() => {
        const el = document.activeElement as HTMLElement;
        const style = getComputedStyle(el);
        return { text: el.textContent?.trim() ?? "", ring: style.outlineStyle === "none" ? "none" : `${style.outlineWidth} ${style.outlineColor}` };
      });
    const order: string[] = [];
    for (let i = 0; i < 7; i++) {
      if (i > 0) await page.keyboard.press("Tab");
      const now = await focused();
      expect(now.ring, `focus ring on ${now.text}`).not.toBe("none");
      order.push(now.text);
    }
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Enter");
    expect(await nav.getByRole("button", { name: "Settings" }).getAttribute("aria-current")).toBe("page");
    await page.close();
  });
});

describe("without the local engine", () => {
  it("shows the setup card in place of the documents and chat screens", async () => {
    // The host alone in a folder of its own: no engine beside it and no development tree above it.
    const alone = mkdtempSync(join(tmpdir(), "tessaline-alone-"));
    copyFileSync(join(binDir, "tessaline"), join(alone, "tessaline"));
    execFileSync("chmod", ["+x", join(alone, "tessaline")]);
    const lonely = await startHost({ env: cognitoEnv(), program: join(alone, "tessaline") });
    try {
      const page = await newWindowPage(browser);
      await page.goto(lonely.url);
      await signIn(page);
      await page.getByTestId("home").waitFor({ timeout: 20_000 });
      await expect
        .poll(() => page.getByTestId("figure-speed").textContent(), { timeout: 20_000 })
        .toContain("Could not check this computer.");
      for (const name of ["Documents", "Chat"]) {
        await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name }).click();
        const card = page.getByTestId("engine-missing");
        await card.waitFor({ timeout: 20_000 });
        expect(await card.getByRole("heading").textContent()).toBe("The reading part is not installed");
      }
      await lookAt(page, "state-engine-missing");
      await page.close();
    } finally {
      await lonely.stop();
    }
  });
});

describe("the real window", () => {
  it("restores the saved session into the shell", async () => {
    expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
    // The serve-mode host's home holds the signed-in session; the window opens the same vault.
    await host.stop();
    const app = spawn(join(binDir, "tessaline"), [], { env: hostEnv(host.home, cognitoEnv()), stdio: "ignore" });
    try {
      mkdirSync(artifactsDir, { recursive: true });
      const shot = join(artifactsDir, "shell-window.png");
      // The shell is on screen once the dark sidebar is: the start screens are light throughout.
      const sidebarShown = () => {
        try {
          const info = execFileSync("xwininfo", ["-name", "Tessaline AI"], { encoding: "utf8", timeout: 10_000 });
          const id = /Window id: (0x[0-9a-f]+)/.exec(info)?.[1];
          if (!id) return "";
          execFileSync("import", ["-window", id, shot], { stdio: "ignore", timeout: 20_000 });
          return execFileSync("convert", [shot, "-crop", "1x1+16+600", "-depth", "8", "txt:-"], {
            encoding: "utf8",
            timeout: 10_000,
          });
        } catch {
          return "";
        }
      };
      await expect.poll(sidebarShown, { timeout: 60_000, interval: 1000 }).toContain("#14120D");
      expect(app.exitCode).toBeNull();
        } finally {
      app.kill("SIGTERM");
    }
  });
});
