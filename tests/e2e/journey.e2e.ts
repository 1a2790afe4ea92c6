// The whole product as a new person meets it, in the real window under Xvfb with the real
// engine, cognito-local and the service stand-in: sign up, confirm, consent, onboard as a lawyer
// in India, then close the app and start it again to find everything as it was left. After every
// step the stand-in's recorded requests are read: none may carry an original value of the
// client. Each step keeps a picture in test-artifacts/journey/, shown in order in docs/tour.md.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { freshHome } from "./support/host";
import { cognitoEnv, startCognito, startStandin, type Cognito } from "./support/standins";
import { Person, startWindow, type DrivenWindow } from "./support/window";

const email = "asha.menon@example.com";
const password = "journey-password-1";
// The client's own values: the question and the documents name them; the stand-in must never
// see one of them.
const originals = ["Rajesh Kumar Iyer", "50100234567891", "Iyer"];

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  cognito = await startCognito();
  standin = await startStandin(cognito);
  home = freshHome();
});

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
});

async function openWindow(): Promise<void> {
  window = await startWindow({ home, env: cognitoEnv(cognito) });
  person = new Person(window);
}

/** Keeps the step's picture as test-artifacts/journey/NN-name.png. */
async function picture(name: string): Promise<void> {
  pictures += 1;
  await window.picture("journey", `${String(pictures).padStart(2, "0")}-${name}`);
}

/** Every request the stand-in recorded so far, as the text that arrived; none holds an original. */
async function standinSawNoOriginal(): Promise<void> {
  const recorded = (await (await fetch(`${standin.url}/test/completions`)).json()) as { requests: string[] };
  for (const request of recorded.requests) {
    for (const original of originals) expect(request, "an original reached the service").not.toContain(original);
  }
}

async function homeReached(): Promise<void> {
  await person.textOf("home");
}

describe("the product as a person uses it, in the real window", () => {
  it("starts on a fresh install and signs a new person up against cognito-local", async () => {
    await openWindow();
    await person.seesHeading("Sign in");
    await picture("sign-in");
    // Only the journey that started the window can drive it: not without the run's token, and
    // never from a page (which sends an Origin).
    const probe = "return 1;";
    expect((await fetch(`${window.control}/drive/script`, { method: "POST", body: probe })).status).toBe(403);
    const fromPage = await fetch(`${window.control}/drive/script`, {
      method: "POST",
      headers: { "x-tessaline-token": window.token, origin: "http://127.0.0.1:8080" },
      body: probe,
    });
    expect(fromPage.status).toBe(403);

    await person.clicksButton("New to Tessaline? Create an account");
    await person.seesHeading("Create your account");
    await person.types("Your email", email);
    await person.types("Choose a password", password);
    await picture("sign-up");
    await person.clicksButton("Create account");
    await person.seesHeading("Check your email");
    await picture("check-your-email");
    await standinSawNoOriginal();
  });

  it("confirms with the emailed code and accepts the consent notice", async () => {
    const code = cognito.userByEmail(email)?.code ?? "";
    expect(code).toMatch(/^\d{6}$/);
    await person.types("Your code", code);
    await person.clicksButton("Confirm and sign in");
    await person.seesHeading("Before you start");
    await picture("consent");
    expect(await person.isDisabled("I agree")).toBe(true);
    expect(await person.ticksEveryBox()).toBeGreaterThan(0);
    await person.clicksButton("I agree");
    await standinSawNoOriginal();
  });

  it("onboards as a lawyer practising in India and reaches home", async () => {
    await person.seesHeading("A few quick things");
    await person.types("What should we call you?", "Asha");
    await person.types("What kind of work do you do?", "lawye", "combobox");
    await person.sees("listbox", "Occupations");
    await person.presses("What kind of work do you do?", "Enter", "combobox");
    expect(await person.valueOf("What kind of work do you do?", "combobox")).toBe("Lawyer");
    await picture("onboarding-you");
    await person.clicksButton("Continue");

    await person.seesHeading("Where do you practise?");
    await person.clicks("radio", /^India/);
    await person.types("State or union territory (optional)", "Kerala");
    await picture("onboarding-practice");
    await person.clicksButton("Finish");
    await homeReached();
    expect(await person.textOf("home")).toMatch(/, Asha/);
    await picture("home");
    await standinSawNoOriginal();
  });

  it("finds everything as it was left after the app is closed and started again", async () => {
    await window.stop();
    await openWindow();
    // Signed in, consented and onboarded: straight to home, with no sign-in on the way.
    await homeReached();
    expect(await person.textOf("home")).toMatch(/, Asha/);
    await picture("home-after-restart");

    await person.clicksButton("Settings", 'nav[aria-label="Main"]');
    await person.textOf("settings");
    // An Indian lawyer is stored as an advocate, in Kerala.
    expect(await person.valueOf("Occupation", "combobox")).toBe("Advocate");
    expect(await person.isTicked("radio", /^India/)).toBe(true);
    expect(await person.valueOf("State or union territory (optional)")).toBe("Kerala");
    await picture("settings-after-restart");
    await standinSawNoOriginal();
    expect(window.stderr()).not.toMatch(/CRITICAL|Segmentation/);
  });
});
