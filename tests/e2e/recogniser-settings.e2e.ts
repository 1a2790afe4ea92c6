// The name recogniser's card in Settings, in Chromium against the real host, by keyboard: Enter
// on its download reaches a hub that refuses it, and the host's words say so with nothing
// installed; Tab moves on to "Use a folder…", whose native dialog Space opens. The card passes
// axe at both window sizes (test-artifacts/recogniser-settings-*.png).
import { createServer, type Server } from "node:http";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { startHost, type Host } from "./support/host";
import { lookAt } from "./support/look";
import { signInAndConsent } from "./support/chatScreen";
import { cognitoEnv, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const email = "tomasz.recogniser@example.com";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let hub: Server;
let hubRequests = 0;
let host: Host;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  // A hub that refuses every file, as one does for a model it no longer serves.
  hub = createServer((_req, res) => {
    hubRequests += 1;
    res.writeHead(403).end();
  });
  await new Promise<void>((resolve) => hub.listen(0, "127.0.0.1", resolve));
  const address = hub.address();
  if (address === null || typeof address === "string") throw new Error("the hub has no port");
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080);
  const password = await registeredPerson(cognito, email);
  host = await startHost({ env: { ...cognitoEnv(cognito), TESSALINE_HUB_BASE_URL: `http://127.0.0.1:${address.port}` } });
  browser = await launchChromium();
  page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await page.getByRole("button", { name: "Skip for now" }).click();
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
  await new Promise((resolve) => hub?.close(resolve));
});

describe("the name recogniser's card", () => {
  it("is worked by keyboard and says in words why the download failed", async () => {
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Settings" }).click();
    const card = page.getByTestId("settings-recogniser");
    await card.getByRole("heading", { name: "Name recogniser" }).waitFor({ timeout: 20_000 });
    expect(await card.getByTestId("recogniser-state").textContent()).toBe("StateNot installed");

    const download = card.getByRole("button", { name: /^Download \(\d+\.\d MB\)$/ });
    await download.focus();
    await page.keyboard.press("Enter");
    const problem = card.getByTestId("recogniser-problem");
    await problem.waitFor({ timeout: 30_000 });
    expect(await problem.textContent()).toBe(
      "The Hugging Face hub did not hand over the name recogniser (it answered 403). Nothing was installed; try again later.",
    );
    expect(hubRequests).toBe(1);
    expect(await card.getByTestId("recogniser-state").textContent()).toBe("StateNot installed");
    await lookAt(page, "recogniser-settings");

    await download.focus();
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Use a folder…");
    await page.keyboard.press("Space");
    await expect
      .poll(async () => {
        const shown = await fetch(`${host.origin}/test/dialogs`, { headers: { "x-tessaline-token": host.token } });
        return ((await shown.json()) as { kind: string }[]).map((d) => d.kind);
      })
      .toContain("folder");
  });
});
