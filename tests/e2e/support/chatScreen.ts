// Opens the real chat screen for a person: a fresh window of the serve-mode host, sign-in,
// consent and the first-run questions skipped, then Chat. Shared by the journeys and the
// benchmark, which both need the whole screen as a person reaches it.
import type { Browser, Page } from "playwright-core";
import type { Host } from "./host";
import { windowSizes } from "./look";

export async function openChatScreen(browser: Browser, host: Host, email: string, password: string): Promise<Page> {
  // The window's bridge is not HTTP, so nothing is compressed there; serve mode would be.
  const context = await browser.newContext({ viewport: windowSizes[0], extraHTTPHeaders: { "accept-encoding": "identity" } });
  const page = await context.newPage();
  await page.goto(host.url);
  await signInAndConsent(page, email, password);
  await page.getByRole("button", { name: "Skip for now" }).click();
  await page.getByTestId("home").waitFor({ timeout: 20_000 });
  await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Chat" }).click();
  await page.getByTestId("chat-screen").waitFor({ timeout: 20_000 });
  // The model catalogue has loaded when the chooser can be opened.
  await page.locator("[data-testid=model-picker]:enabled").waitFor({ timeout: 20_000 });
  return page;
}

/** A registered person signs in on the page already opened at the host and accepts the notice. */
export async function signInAndConsent(page: Page, email: string, password: string): Promise<void> {
  await page.getByTestId("sign-in").waitFor({ timeout: 20_000 });
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByRole("heading", { name: "Before you start" }).waitFor({ timeout: 20_000 });
  for (const box of await page.getByRole("checkbox").all()) await box.check();
  await page.getByRole("button", { name: "I agree" }).click();
}

/** Then answers the first-run questions with a name only: both steps, nothing else chosen. */
export async function onboardByName(page: Page, name: string): Promise<void> {
  await page.getByRole("heading", { name: "A few quick things" }).waitFor({ timeout: 20_000 });
  await page.getByLabel("What should we call you?").fill(name);
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("button", { name: "Finish" }).click();
}
