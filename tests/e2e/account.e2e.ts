// The account screens in Chromium against the real host, engine, cognito-local and the service
// stand-in: a new person from a fresh vault to home through the real sign-up, signing out and
// in, a forgotten password, an own key in settings that never comes back across the bridge, and
// closing the account until cognito-local no longer knows it and its folder here is gone.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium } from "./support/browser";
import { startHost, type Host } from "./support/host";
import { lookAt, newWindowPage } from "./support/look";
import { cognitoEnv, freePort, registeredPerson, startCognito, startStandin, type Cognito } from "./support/standins";

const email = "noor.account@example.com";
const firstPassword = "first-password-1";
const newPassword = "second-password-2";
const ownKey = "sk-journey-own-key-7Q2W";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let host: Host;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--close-deletes-sign-in"]);
  host = await startHost({
    env: { ...cognitoEnv(cognito), TESSALINE_OPENAI_BASE_URL: `${standin.url}/providers/openai` },
  });
  browser = await launchChromium();
  page = await newWindowPage(browser);
});

afterAll(async () => {
  await browser?.close();
  await host?.stop();
  await standin?.stop();
  await cognito?.stop();
});

const signInForm = () => page.getByTestId("sign-in");
const heading = (name: string) => page.getByRole("heading", { name, exact: true });
const button = (name: string) => page.getByRole("button", { name, exact: true });
const problem = () => page.getByTestId("sign-in-problem");

async function stageIs(name: string): Promise<void> {
  await heading(name).waitFor({ timeout: 20_000 });
}

async function homeReached(): Promise<void> {
  await page.getByTestId("home").waitFor({ timeout: 30_000 });
}

async function signOut(): Promise<void> {
  await page.getByRole("button", { name: "Sign out" }).click();
  await signInForm().waitFor({ timeout: 20_000 });
}

describe("account journeys", () => {
  it("takes a new person from a fresh vault through sign-up, confirmation, consent and onboarding to home", async () => {
    const taken = "taken.account@example.com";
    await registeredPerson(cognito, taken);
    await page.goto(host.url);
    await signInForm().waitFor({ timeout: 20_000 });
    await lookAt(page, "account-sign-in");

    await button("New to Tessaline? Create an account").click();
    await stageIs("Create your account");
    await page.getByLabel("Your email", { exact: true }).fill(`  ${taken} `);
    await page.getByLabel("Choose a password", { exact: true }).fill("nine-char");
    expect(await button("Create account").isDisabled()).toBe(true);
    await page.getByLabel("Choose a password", { exact: true }).fill(firstPassword);

    // A taken address: the host's words, and nothing typed is lost.
    await button("Create account").click();
    await expect.poll(() => problem().textContent(), { timeout: 20_000 }).toBe(
      "There is already an account for that email. Sign in instead.",
    );
    expect(await page.getByLabel("Choose a password", { exact: true }).inputValue()).toBe(firstPassword);
    await lookAt(page, "account-sign-up-problem");

    await page.getByLabel("Your email", { exact: true }).fill(email);
    await button("Create account").click();
    await stageIs("Check your email");
    expect(await page.getByText(email, { exact: true }).count()).toBe(1);
    const code = cognito.userByEmail(email)?.code ?? "";
    expect(code).toMatch(/^\d{6}$/);

    // The code field keeps only digits; a wrong code is refused with the host's words.
    const codeField = page.getByLabel("Your code", { exact: true });
    await codeField.fill("12ab");
    expect(await codeField.inputValue()).toBe("12");
    await codeField.fill(code === "111111" ? "222222" : "111111");
    await button("Confirm and sign in").click();
    await expect.poll(() => problem().textContent(), { timeout: 20_000 }).toBe(
      "That code is not right. Check it and type it again.",
    );
    await lookAt(page, "account-confirm");

    // The right code signs in with the password typed at sign-up: consent comes next.
    await codeField.fill(code);
    await button("Confirm and sign in").click();
    await stageIs("Before you start");
    const text = page.getByRole("tabpanel", { name: "Privacy Notice" });
    expect(await text.textContent()).toContain("1. The short version");
    expect(await text.textContent()).toContain("Draft for the makers' legal review");
    await lookAt(page, "account-consent");
    // The arrow keys move between the documents.
    await page.getByRole("tab", { name: "Privacy Notice" }).focus();
    await page.keyboard.press("ArrowRight");
    expect(await page.getByRole("tab", { name: "Terms of Service" }).getAttribute("aria-selected")).toBe("true");
    expect(await page.getByRole("tabpanel", { name: "Terms of Service" }).textContent()).toContain(
      "20. Contact",
    );
    const agree = button("I agree");
    for (const box of await page.getByRole("checkbox").all()) {
      expect(await agree.isDisabled()).toBe(true);
      await box.check();
    }
    await agree.click();

    // The first-run questions: a name, an occupation by keyboard, a country and its region.
    await stageIs("A few quick things");
    await lookAt(page, "account-onboarding-you");
    await page.getByLabel("What should we call you?", { exact: true }).fill("   ");
    expect(await button("Continue").isDisabled()).toBe(true);
    await page.getByLabel("What should we call you?", { exact: true }).fill("Noor");
    const occupation = page.getByRole("combobox", { name: "What kind of work do you do?" });
    await occupation.fill("lawye");
    await page.getByRole("listbox", { name: "Occupations" }).waitFor();
    await lookAt(page, "account-onboarding-picker");
    await occupation.press("Enter");
    expect(await occupation.inputValue()).toBe("Lawyer");
    await button("Continue").click();
    await stageIs("Where do you practise?");
    await page.getByRole("radio", { name: /^India/ }).check();
    // An Indian lawyer is an advocate, and the region is asked in India's words.
    await page.getByLabel("State or union territory (optional)", { exact: true }).fill("Maharashtra");
    await lookAt(page, "account-onboarding-practice");
    await button("Finish").click();
    await homeReached();
    expect(await page.getByRole("heading", { level: 1 }).first().textContent()).toMatch(/, Noor$/);
  });

  it("signs out and back in, then resets a forgotten password and is signed in", async () => {
    await signOut();
    await page.getByLabel("Your email", { exact: true }).fill(email);
    await page.getByLabel("Your password", { exact: true }).fill("not-the-password");
    await button("Sign in").click();
    // cognito-local answers a wrong password with InvalidPasswordException (Cognito itself says
    // NotAuthorizedException), so only the refusal and the kept address are checked here.
    await problem().waitFor({ timeout: 20_000 });
    await stageIs("Sign in");
    expect(await page.getByLabel("Your email", { exact: true }).inputValue()).toBe(email);
    await page.getByLabel("Your password", { exact: true }).fill(firstPassword);
    await button("Sign in").click();
    // Consented and onboarded: straight to home.
    await homeReached();

    await signOut();
    await button("Forgot your password?").click();
    await stageIs("Reset your password");
    await lookAt(page, "account-forgot");
    await page.getByLabel("Your email", { exact: true }).fill(email);
    await button("Send my code").click();
    await stageIs("Choose a new password");
    await lookAt(page, "account-reset");
    const code = cognito.userByEmail(email)?.code ?? "";
    expect(code).toMatch(/^\d{6}$/);
    await page.getByLabel("Your code", { exact: true }).fill(code);
    await page.getByLabel("New password", { exact: true }).fill("too-short");
    expect(await button("Set password and sign in").isDisabled()).toBe(true);
    await page.getByLabel("New password", { exact: true }).fill(newPassword);
    await button("Set password and sign in").click();
    await homeReached();

    // The old password is gone; the new one works.
    await signOut();
    await page.getByLabel("Your email", { exact: true }).fill(email);
    await page.getByLabel("Your password", { exact: true }).fill(firstPassword);
    await button("Sign in").click();
    await problem().waitFor({ timeout: 20_000 });
    // By keyboard: Enter in the password field signs in.
    await page.getByLabel("Your password", { exact: true }).fill(newPassword);
    await page.getByLabel("Your password", { exact: true }).press("Enter");
    await homeReached();
  });

  it("keeps the profile, adds an own key that never crosses back, and closes the account", async () => {
    // Every reply the bridge gives from here on.
    const replies: Promise<string>[] = [];
    page.on("response", (response) => {
      if (new URL(response.url()).pathname.startsWith("/ipc/")) replies.push(response.text().catch(() => ""));
    });
    const serviceCalls: string[] = [];
    page.on("request", (request) => {
      if (request.url().startsWith(standin.url)) serviceCalls.push(`${request.method()} ${new URL(request.url()).pathname}`);
    });

    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Settings" }).click();
    await page.getByTestId("settings").waitFor();
    // The onboarding's answers, as the service stored them.
    expect(await page.getByRole("combobox", { name: "Occupation" }).inputValue()).toBe("Advocate");
    expect(await page.getByRole("radio", { name: /^India/ }).isChecked()).toBe(true);
    expect(await page.getByLabel("State or union territory (optional)", { exact: true }).inputValue()).toBe("Maharashtra");
    expect(await page.getByTestId("settings-email").textContent()).toContain(email);
    await expect
      .poll(() => page.getByTestId("settings-computer").textContent(), { timeout: 60_000 })
      .toContain("Checking level chosen for you");

    // A profile change is saved and said to be.
    await page.getByLabel("Name", { exact: true }).fill("Noor A.");
    await button("Save changes").click();
    await page.getByTestId("settings-saved").waitFor({ timeout: 20_000 });

    // A key the provider refuses: its words, and the form kept as it was.
    const keys = page.getByTestId("own-keys");
    await keys.getByLabel("API key", { exact: true }).fill("sk-refused-0000");
    await button("Check key").click();
    await expect.poll(() => page.getByTestId("own-keys-problem").textContent(), { timeout: 30_000 }).toBe(
      "OpenAI did not accept that key. Check it, or make a new one, and try again.",
    );
    expect(await keys.getByLabel("API key", { exact: true }).inputValue()).toBe("sk-refused-0000");

    // A key the provider accepts: checked, its first model offered, saved, and listed by its last four.
    const accepted = await fetch(`${standin.url}/test/providers/key`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ provider: "openai", key: ownKey }),
    });
    expect(accepted.status).toBe(204);
    await keys.getByLabel("API key", { exact: true }).fill(`  ${ownKey} `);
    await button("Check key").click();
    const model = keys.getByLabel("Model", { exact: true });
    await model.waitFor({ timeout: 30_000 });
    expect(await model.inputValue()).not.toBe("");
    await button("Save key").click();
    await page.getByTestId("own-keys-notice").waitFor({ timeout: 20_000 });
    expect(await page.getByTestId("own-keys-notice").textContent()).toBe(
      "Saved. Choose it from the model menu when you ask a question.",
    );
    const saved = page.getByTestId("own-key");
    await saved.waitFor();
    expect(await saved.textContent()).toContain("OpenAI");
    expect(await saved.textContent()).toContain("…7Q2W");
    expect(await keys.getByLabel("API key", { exact: true }).inputValue()).toBe("");
    await lookAt(page, "account-settings");

    // After a reload the key is listed again, still only by its last four.
    await page.reload();
    await homeReached();
    await page.getByRole("navigation", { name: "Main" }).getByRole("button", { name: "Settings" }).click();
    await page.getByTestId("own-key").waitFor({ timeout: 20_000 });
    const bodies = await Promise.all(replies);
    expect(bodies.some((b) => b.includes("7Q2W"))).toBe(true);
    expect(bodies.filter((b) => b.includes(ownKey) || b.includes("sk-journey"))).toEqual([]);

    // "Keep my account" goes back without a request; "Yes, delete my account" closes it.
    await button("Withdraw consent and delete account").click();
    await button("Keep my account").click();
    await button("Withdraw consent and delete account").waitFor();
    expect(serviceCalls.filter((c) => c.startsWith("DELETE"))).toEqual([]);
    await button("Withdraw consent and delete account").click();
    await lookAt(page, "account-close-confirm");
    await button("Yes, delete my account").click();
    await signInForm().waitFor({ timeout: 20_000 });
    expect(serviceCalls.filter((c) => c.startsWith("DELETE"))).toEqual(["DELETE /auth/me"]);
    expect(cognito.userByEmail(email)).toBeNull();
    // Its things on this computer went with it (its own key among them).
    expect(readdirSync(join(host.home, "data", "ai.tessaline.desktop", "accounts"))).toEqual([]);
    // Nothing of the closed session is restored on the next start.
    await page.reload();
    await signInForm().waitFor({ timeout: 20_000 });
    expect(await page.getByRole("alert").count()).toBe(0);

    // The sign-in is gone with it.
    await page.getByLabel("Your email", { exact: true }).fill(email);
    await page.getByLabel("Your password", { exact: true }).fill(newPassword);
    await button("Sign in").click();
    await problem().waitFor({ timeout: 20_000 });
  });

  it("says so when the sign-in service cannot be reached mid-sign-up, keeping what was typed", async () => {
    // A host whose Cognito is a port nothing listens on.
    const deadPort = await freePort();
    const cut = await startHost({
      env: { ...cognitoEnv(cognito), TESSALINE_COGNITO_ENDPOINT: `http://127.0.0.1:${deadPort}` },
    });
    const other = await newWindowPage(browser);
    try {
      await other.goto(cut.url);
      await other.getByTestId("sign-in").waitFor({ timeout: 20_000 });
      await other.getByRole("button", { name: "New to Tessaline? Create an account" }).click();
      await other.getByLabel("Your email", { exact: true }).fill("offline@example.com");
      await other.getByLabel("Choose a password", { exact: true }).fill(firstPassword);
      await other.getByRole("button", { name: "Create account", exact: true }).click();
      await expect.poll(() => other.getByTestId("sign-in-problem").textContent(), { timeout: 30_000 }).toBe(
        "We could not reach Tessaline just now. Check your internet connection and try again.",
      );
      expect(await other.getByRole("heading", { name: "Create your account" }).count()).toBe(1);
      expect(await other.getByLabel("Your email", { exact: true }).inputValue()).toBe("offline@example.com");
      expect(await other.getByLabel("Choose a password", { exact: true }).inputValue()).toBe(firstPassword);
    } finally {
      await other.close();
      await cut.stop();
    }
  });
});
