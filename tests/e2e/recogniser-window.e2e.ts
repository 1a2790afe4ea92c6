// The name recogniser reaches a new person's computer in the real window under Xvfb: Settings
// says it is not installed; a folder holding the wrong files is refused in words; the download
// from the hub (a loopback stand-in in front of the model cache outside the clone, see
// support/hubCache.ts) shows its progress and can be cancelled, installing nothing; the second
// download installs it. Then a question naming a person, a court and a town goes through the
// gate with all three hidden, and the service stand-in's recorded request holds none of them.
// Pictures in test-artifacts/recogniser/; each screen shown passes axe.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { RecogniserModel } from "@tessaline/contracts";
import { freshHome } from "./support/host";
import { startHubCache, type HubCache } from "./support/hubCache";
import { cognitoEnv, registeredPerson, standinCompletions, startCognito, startStandin, type Cognito } from "./support/standins";
import { Person, seriousViolationsIn, startWindow, type DrivenWindow } from "./support/window";

const email = "eilidh.marsh@example.com";
const card = '[data-testid="settings-recogniser"]';
const weights = "model.safetensors";

let cognito: Cognito;
let standin: { url: string; stop: () => Promise<void> };
let hub: HubCache;
let home: string;
let window: DrivenWindow;
let person: Person;
let pictures = 0;

beforeAll(async () => {
  expect(process.env.DISPLAY, "run under xvfb-run").toBeTruthy();
  // The first run on a machine fetches the model from the hub into the cache; later runs reuse it.
  hub = await startHubCache();
  cognito = await startCognito();
  standin = await startStandin(cognito, 8080, ["--answer-pace-ms", "1", "--heartbeat-seconds", "1"]);
  const password = await registeredPerson(cognito, email);
  home = freshHome();
  window = await startWindow({ home, env: { ...cognitoEnv(cognito), TESSALINE_HUB_BASE_URL: hub.url } });
  person = new Person(window);
  await person.signsInToHome(email, password);
}, 600_000);

afterAll(async () => {
  await window?.stop();
  await standin?.stop();
  await cognito?.stop();
  await hub?.stop();
  // The installed copy is 400 MB: it goes with the run's home.
  if (home) rmSync(home, { recursive: true, force: true });
});

/** Keeps a picture of the window as it is, with the recogniser's card (when shown) scrolled into view. */
async function picture(name: string): Promise<void> {
  await window.script(`document.querySelector(args.card)?.scrollIntoView({ block: "center" }); return true;`, { card });
  pictures += 1;
  await window.picture("recogniser", `${String(pictures).padStart(2, "0")}-${name}`);
}

/** The progress bar's value now (0 to 100), or null when there is none. */
function progressValue(): Promise<number | null> {
  return window.script<number | null>(
    `const bar = document.querySelector('${card} [role="progressbar"]');
     return bar ? Number(bar.getAttribute("aria-valuenow")) : null;`,
  );
}

const size = `${(RecogniserModel.totalBytes / 1048576).toFixed(1)} MB`;
const installedFolder = () => join(home, "data", "ai.tessaline.desktop", "models", RecogniserModel.name, RecogniserModel.revision);

describe("the name recogniser on first use", () => {
  it("says it is missing, and refuses a folder holding the wrong files", async () => {
    await person.clicksButton("Settings", 'nav[aria-label="Main"]');
    await person.seesHeading("Name recogniser");
    expect(await person.textOf("recogniser-state")).toBe("StateNot installed");
    await person.seesText("Until it is installed, names of people, organisations and places may be missed.", card);
    await picture("not-installed");
    expect(await seriousViolationsIn(window)).toEqual([]);

    const wrong = mkdtempSync(join(tmpdir(), "tessaline-wrong-model-"));
    for (const file of RecogniserModel.files) writeFileSync(join(wrong, file.name), "not the model\n");
    await window.answerDialogs([{ kind: "folder", path: wrong }]);
    await person.clicksButton("Use a folder…", card);
    expect(await person.textOf("recogniser-problem")).toBe(
      `The file “${RecogniserModel.files[0]?.name}” in the folder you chose is not the one Tessaline expects, so nothing was installed.`,
    );
    expect((await window.shownDialogs()).some((d) => (d as { kind: string }).kind === "folder")).toBe(true);
    await picture("wrong-folder");
    rmSync(wrong, { recursive: true, force: true });
  });

  it("downloads with progress, and a cancelled download installs nothing", async () => {
    hub.hold(weights, 64 * 1024 * 1024);
    await person.clicksButton(`Download (${size})`, card);
    await hub.held();
    await expect.poll(progressValue, { timeout: 30_000 }).toBeGreaterThan(0);
    expect(await person.textOf("recogniser-state")).toBe("StateDownloading");
    expect(await person.textOf("recogniser-progress-words")).toMatch(new RegExp(`^\\d+\\.\\d MB of ${size.replace(".", "\\.")}$`));
    await picture("downloading");
    expect(await seriousViolationsIn(window)).toEqual([]);

    await person.clicksButton("Cancel", card);
    expect(await person.textOf("recogniser-note")).toBe("The download was cancelled. Nothing was installed.");
    expect(await person.textOf("recogniser-state")).toBe("StateNot installed");
    await picture("cancelled");
    hub.release();

    await person.clicksButton(`Download (${size})`, card);
    await person.seesText("The name recogniser is installed, so the next check will use it.", card);
    expect(await person.textOf("recogniser-state")).toMatch(/^StateInstalled/);
    await picture("installed");
    // The small files checked before the cancel were kept: only the weights came again.
    expect(hub.requests.get("config.json")).toBe(1);
    expect(hub.requests.get(weights)).toBe(2);
    expect(readFileSync(join(installedFolder(), "config.json")).length).toBe(RecogniserModel.files[0]?.size);
  });

  it("hides a person, a court and a town named in a question, and the service sees none of them", async () => {
    const person_ = "Eleanor Whitcombe";
    const court = "Truro Crown Court";
    const town = "Penzance";
    await person.clicksButton("Chat", 'nav[aria-label="Main"]');
    await person.textOf("chat-screen");
    await person.ticksTestId("check-my-question");
    await person.typesTestId(
      "question",
      `My client ${person_} has been summoned to ${court} next month over a boundary dispute with her neighbour in ${town}. What should she bring to the first hearing?`,
    );
    await person.clicksTestId("send");
    const before = await person.exactTextOf("gate-outbound");
    for (const original of [person_, "Whitcombe", court, town]) expect(before).not.toContain(original);
    // A scan made with the recogniser says nothing about names being missed.
    await person.waitsUntilGone("recogniser-notice");
    await picture("gate");
    await person.clicksButton("Apply and check");
    await person.sees("button", "Send this");
    await person.clicksButton("Send this");
    await expect.poll(async () => (await person.textsOf("turn-assistant")).length, { timeout: 60_000 }).toBe(1);
    const requests = await standinCompletions(standin.url);
    expect(requests.length).toBeGreaterThan(0);
    for (const request of requests) {
      // No part of the court's name goes out either: "Crown Court" beside a placeholder names the town's court.
      for (const original of [person_, "Whitcombe", "Truro", "Crown Court", town]) expect(request, "an original reached the service").not.toContain(original);
    }
    await picture("answered");
  });
});
