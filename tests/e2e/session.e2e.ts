// The session in Chromium against the real host, cognito-local and the service stand-in.
import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { startHost, type Host } from "./support/host";
import { registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

let cognito: Cognito;
let standin: { stop: () => Promise<void> };
let host: Host;
let browser: Browser;

beforeAll(async () => {
  cognito = await startCognito();
  standin = await startStandin(cognito);
  host = await startHost({
    env: {
      TESSALINE_COGNITO_ENDPOINT: cognito.endpoint,
      TESSALINE_COGNITO_USER_POOL_ID: cognito.poolId,
      TESSALINE_COGNITO_CLIENT_ID: cognito.clientId,
    },
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

describe("session journey", () => {
  it("restores to signed out, signs in, loads the account, survives a reload, and signs out", async () => {
    const email = "ana.journey@example.com";
    const password = await registeredPerson(cognito, email);
    const page = await browser.newPage();
    await page.goto(host.url);

    // No saved session: signed out, without a restore problem.
    await page.getByTestId("sign-in").waitFor({ timeout: 15_000 });
    expect(await page.getByRole("alert").count()).toBe(0);

    await page.getByLabel("Email").fill(email);
    await page.getByLabel("Password").fill(password);
    await page.getByRole("button", { name: "Sign in" }).click();
    // A new account has not consented yet: the consent notice stands in front of everything.
    const consent = page.getByRole("heading", { name: "Before you start" });
    await consent.waitFor({ timeout: 20_000 });

    // The saved session is restored from the vault on a fresh page.
    await page.reload();
    await consent.waitFor({ timeout: 20_000 });

    await page.getByRole("button", { name: "Decline and sign out" }).click();
    await page.getByTestId("sign-in").waitFor({ timeout: 15_000 });
    await page.reload();
    await page.getByTestId("sign-in").waitFor({ timeout: 15_000 });
    await page.close();
  });
});
