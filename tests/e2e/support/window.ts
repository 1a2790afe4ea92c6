// The real window under Xvfb, driven through its page: the host is started with --drive, and
// each step runs a short script in the window's own page that finds a control the way a person
// does (by its role and its name on the screen), waits for it, and clicks or types into it.
// Native dialogs are answered by the host's scripted double, as a person's click would.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { expect } from "vitest";
import { artifactsDir, binDir, freshHome, hostEnv, repoRoot } from "./host";

/** A control as a person names it: its role and its name, exact text or a pattern. */
export type Name = string | RegExp;

type NameArg = { text: string } | { pattern: string; flags: string };

const nameArg = (name: Name): NameArg =>
  typeof name === "string" ? { text: name } : { pattern: name.source, flags: name.flags };

// Runs in the page before every step: finds visible elements by role and accessible name, the
// way the screen presents them, and waits for them.
const inPageHelpers = String.raw`
const norm = (s) => (s ?? "").replace(/\s+/g, " ").trim();
const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
const implicitRoles = { BUTTON: "button", A: "link", H1: "heading", H2: "heading", H3: "heading",
  H4: "heading", TEXTAREA: "textbox", SELECT: "combobox", NAV: "navigation", DIALOG: "dialog" };
const roleOf = (el) => {
  const role = el.getAttribute("role");
  if (role) return role;
  if (el.tagName === "INPUT") return { checkbox: "checkbox", radio: "radio", button: "button", submit: "button" }[el.type] ?? "textbox";
  return implicitRoles[el.tagName] ?? null;
};
const nameOf = (el) => {
  const by = el.getAttribute("aria-labelledby");
  if (by) return norm(by.split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? "").join(" "));
  const label = el.getAttribute("aria-label");
  if (label) return norm(label);
  if (el.labels && el.labels.length > 0) return norm([...el.labels].map((l) => l.textContent).join(" "));
  return norm(el.textContent);
};
const matches = (text, name) => ("text" in name ? text === name.text : new RegExp(name.pattern, name.flags).test(text));
const within = (scope) => (scope ? document.querySelector(scope) : document);
const all = (role, name, scope) => {
  const root = within(scope);
  if (!root) return [];
  return [...root.querySelectorAll("*")].filter((el) => roleOf(el) === role && shown(el) && matches(nameOf(el), name));
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const waitUntil = async (what, test, ms) => {
  for (const end = Date.now() + ms; ; ) {
    const found = test();
    if (found) return found;
    if (Date.now() > end) throw new Error("not found in time: " + what);
    await sleep(100);
  }
};
const one = (role, name, scope, ms, enabled) =>
  waitUntil(role + " " + JSON.stringify(name), () => {
    const found = all(role, name, scope)[0];
    return found && (!enabled || !found.disabled) ? found : null;
  }, ms);
const setValue = (el, value) => {
  const proto = { TEXTAREA: HTMLTextAreaElement, SELECT: HTMLSelectElement }[el.tagName] ?? HTMLInputElement;
  Object.getOwnPropertyDescriptor(proto.prototype, "value").set.call(el, value);
  el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
};
const byTestId = (id, ms, enabled) =>
  waitUntil(id, () => {
    const el = document.querySelector('[data-testid="' + id + '"]');
    return el && shown(el) && (!enabled || !el.disabled) ? el : null;
  }, ms);
`;

/** One request of the window to the desktop, which the driven window records instead of doing. */
export type DesktopRequest = { kind: "open"; address: string } | { kind: "copy"; text: string; html: string };

export interface DrivenWindow {
  home: string;
  /** The control's origin, and the run's token its calls need. */
  control: string;
  token: string;
  /** Runs an async function body in the window's page, with the helpers above, and answers its value. */
  script: <T>(body: string, args?: Record<string, unknown>) => Promise<T>;
  /** Keeps a picture of the window as it is now in `dir` (under the test artifacts) as `name`.png. */
  picture: (dir: string, name: string) => Promise<string>;
  /** Queues answers for the next native dialogs (see the host's scripted dialogs). */
  answerDialogs: (answers: unknown[]) => Promise<void>;
  shownDialogs: () => Promise<unknown[]>;
  /** What the window asked the desktop for, in order: addresses to open and text to copy. */
  desktopRecord: () => Promise<DesktopRequest[]>;
  stderr: () => string;
  stop: () => Promise<void>;
}

/** Opens the real window on the display in DISPLAY, driven from a loopback port of its own. */
export async function startWindow(options: { home?: string; env?: Record<string, string> } = {}): Promise<DrivenWindow> {
  const home = options.home ?? freshHome();
  const child = spawn(join(binDir, "tessaline"), ["--drive", "127.0.0.1:0"], {
    env: hostEnv(home, options.env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  return driveWindow(child, home);
}

/**
 * Drives the window of a program already started with --drive: the host itself, or a script
 * that prints lines of its own before the host's control address (scripts/run.sh). With
 * `wholeGroup`, stopping ends the child's whole process group (it was started detached).
 */
export async function driveWindow(child: ChildProcess, home: string, wholeGroup = false): Promise<DrivenWindow> {
  let errText = "";
  child.stderr?.on("data", (d: Buffer) => (errText += d.toString()));
  let printed = "";
  const firstLine = await new Promise<string>((resolveLine, reject) => {
    createInterface({ input: child.stdout! }).on("line", (line) => {
      printed += line + "\n";
      if (/^http:\/\/127\.0\.0\.1:\d+\/\S*token=/.test(line)) resolveLine(line);
    });
    child.once("exit", (code) => reject(new Error(`the window exited (${code}): ${printed}${errText}`)));
  });
  const control = new URL(firstLine);
  const headers = { "x-tessaline-token": control.searchParams.get("token") ?? "" };
  const at = (path: string) => `${control.origin}${path}`;

  const script = async <T>(body: string, args: Record<string, unknown> = {}): Promise<T> => {
    for (let attempt = 1; ; attempt += 1) {
      const response = await fetch(at("/drive/script"), {
        method: "POST",
        headers,
        body: `const args = ${JSON.stringify(args)};\n${inPageHelpers}\n${body}`,
      });
      if (!response.ok) throw new Error(`the window refused a script: ${response.status}`);
      const answer = (await response.json()) as { value?: T; error?: string };
      if (answer.error === undefined) return answer.value as T;
      // The page was replaced under the script (it loads again as the app starts): ask the new one.
      if (!answer.error.includes("no longer reachable") || attempt === 3) throw new Error(`in the window: ${answer.error}`);
      await new Promise((r) => setTimeout(r, 500));
    }
  };

  // The page is loading when the window first shows; a script before then has no page to run in.
  let why = "";
  for (const end = Date.now() + 30_000; ; ) {
    const ready = await script<string>("return document.readyState;").catch((e: Error) => (why = `${e.message} ${String(e.cause)} ${firstLine}`));
    if (ready === "complete") break;
    if (Date.now() > end) throw new Error(`the window's page did not load: ${why} ${errText}`);
    await new Promise((r) => setTimeout(r, 200));
  }

  return {
    home,
    control: control.origin,
    token: headers["x-tessaline-token"],
    script,
    picture: async (dir, name) => {
      const response = await fetch(at("/drive/picture"), { headers });
      if (!response.ok) throw new Error(`no picture of the window: ${response.status}`);
      const folder = join(artifactsDir, dir);
      mkdirSync(folder, { recursive: true });
      const path = join(folder, `${name}.png`);
      writeFileSync(path, Buffer.from(await response.arrayBuffer()));
      return path;
    },
    answerDialogs: async (answers) => {
      const response = await fetch(at("/test/dialogs"), { method: "POST", headers, body: JSON.stringify(answers) });
      if (!response.ok) throw new Error(`the dialog answers were refused: ${response.status}`);
    },
    shownDialogs: async () => (await (await fetch(at("/test/dialogs"), { headers })).json()) as unknown[],
    desktopRecord: async () => (await (await fetch(at("/test/desktop"), { headers })).json()) as DesktopRequest[],
    stderr: () => errText,
    stop: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = new Promise((r) => child.once("exit", r));
      if (wholeGroup && child.pid !== undefined) process.kill(-child.pid, "SIGTERM");
      else child.kill("SIGTERM");
      await exited;
    },
  };
}

const axeSource = readFileSync(join(repoRoot, "node_modules", "axe-core", "axe.min.js"), "utf8");

/** The serious and critical accessibility faults axe finds in the window's page now, as "rule: target" lines. */
export async function seriousViolationsIn(window: DrivenWindow): Promise<string[]> {
  return window.script<string[]>(
    `${axeSource}
     const result = await window.axe.run(document);
     return result.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
       .flatMap((v) => v.nodes.map((n) => v.id + ": " + n.target.join(" ")));`,
  );
}

/**
 * What a person does in the window: every step waits for its control, as a person would look
 * for it. `scope`, where taken, is a CSS selector of the part of the screen to look in.
 */
export class Person {
  constructor(
    private readonly window: DrivenWindow,
    private readonly patience = 30_000,
  ) {}

  private act<T>(body: string, role: string, name: Name, extra: Record<string, unknown> = {}): Promise<T> {
    return this.window.script<T>(body, { role, name: nameArg(name), ms: this.patience, ...extra });
  }

  /** Signs in as a registered person, accepts the notice and skips the first-run questions, to home. */
  async signsInToHome(email: string, password: string): Promise<void> {
    await this.seesHeading("Sign in");
    await this.types("Your email", email);
    await this.types("Your password", password);
    await this.clicksButton("Sign in");
    await this.seesHeading("Before you start");
    await this.ticksEveryBox();
    await this.clicksButton("I agree");
    await this.clicksButton("Skip for now");
    await this.textOf("home");
  }

  /** Answers the first-run questions as a lawyer in India called `name`, from their first screen to home. */
  async onboardsAsLawyerInIndia(name: string): Promise<void> {
    await this.seesHeading("A few quick things");
    await this.types("What should we call you?", name);
    await this.types("What kind of work do you do?", "lawye", "combobox");
    await this.sees("listbox", "Occupations");
    await this.presses("What kind of work do you do?", "Enter", "combobox");
    await this.clicksButton("Continue");
    await this.seesHeading("Where do you practise?");
    await this.clicks("radio", /^India/);
    await this.clicksButton("Finish");
    await this.textOf("home");
  }

  /** Waits until an element with this role and name is on the screen. */
  async sees(role: string, name: Name, scope?: string): Promise<void> {
    await this.act("await one(args.role, args.name, args.scope, args.ms, false); return true;", role, name, { scope });
  }

  async seesHeading(name: Name): Promise<void> {
    await this.sees("heading", name);
  }

  /** Waits until the element with this test id is shown, and answers its text. */
  textOf(testId: string): Promise<string> {
    return this.window.script<string>("return norm((await byTestId(args.id, args.ms, false)).textContent);", {
      id: testId,
      ms: this.patience,
    });
  }

  /** The text of the element with this test id exactly as it is, spaces and line breaks kept. */
  exactTextOf(testId: string): Promise<string> {
    return this.window.script<string>("return (await byTestId(args.id, args.ms, false)).textContent;", {
      id: testId,
      ms: this.patience,
    });
  }

  /** The texts of every shown element with this test id, in screen order. */
  textsOf(testId: string): Promise<string[]> {
    return this.window.script<string[]>(
      `return [...document.querySelectorAll('[data-testid="' + args.id + '"]')].filter(shown).map((e) => norm(e.textContent));`,
      { id: testId },
    );
  }

  /** Waits until this text shows in the part of the screen `scope` selects (the whole page by default). */
  async seesText(text: string, scope?: string): Promise<void> {
    await this.window.script(
      `await waitUntil(args.text, () => norm(within(args.scope ?? "body")?.textContent).includes(args.text), args.ms);
       return true;`,
      { text, scope, ms: this.patience },
    );
  }

  /** Waits until the element with this test id is gone from the screen. */
  async waitsUntilGone(testId: string): Promise<void> {
    await this.window.script(
      `await waitUntil(args.id + " gone", () => { const e = document.querySelector('[data-testid="' + args.id + '"]'); return !e || !shown(e); }, args.ms);
       return true;`,
      { id: testId, ms: this.patience },
    );
  }

  /** Clicks the control with this test id once it is enabled. */
  async clicksTestId(testId: string): Promise<void> {
    await this.window.script("(await byTestId(args.id, args.ms, true)).click(); return true;", { id: testId, ms: this.patience });
  }

  /** Types into the field with this test id, or picks the option of that label in a menu. */
  async typesTestId(testId: string, value: string): Promise<void> {
    await this.window.script(
      `const el = await byTestId(args.id, args.ms, true);
       el.focus();
       const option = el.tagName === "SELECT" ? [...el.options].find((o) => norm(o.textContent) === args.value) : null;
       if (el.tagName === "SELECT" && !option) throw new Error("no option " + args.value);
       setValue(el, option ? option.value : args.value);
       return true;`,
      { id: testId, value, ms: this.patience },
    );
  }

  /** Ticks the checkbox with this test id, when it is not ticked yet. */
  async ticksTestId(testId: string): Promise<void> {
    await this.window.script("const el = await byTestId(args.id, args.ms, true); if (!el.checked) el.click(); return true;", {
      id: testId,
      ms: this.patience,
    });
  }

  /** Clicks a control once it is shown and enabled. */
  async clicks(role: string, name: Name, scope?: string): Promise<void> {
    await this.act("(await one(args.role, args.name, args.scope, args.ms, true)).click(); return true;", role, name, { scope });
  }

  async clicksButton(name: Name, scope?: string): Promise<void> {
    await this.clicks("button", name, scope);
  }

  /** Whether the button is shown and disabled right now. */
  isDisabled(name: Name): Promise<boolean> {
    return this.act("return (await one(args.role, args.name, undefined, args.ms, false)).disabled;", "button", name);
  }

  /** Types into a field named by its label (a text box or a combobox), replacing what was there. */
  async types(label: Name, value: string, role = "textbox"): Promise<void> {
    await this.act(
      "const el = await one(args.role, args.name, undefined, args.ms, true); el.focus(); setValue(el, args.value); return true;",
      role,
      label,
      { value },
    );
  }

  /** Presses a key in a field, as the keyboard does. */
  async presses(label: Name, key: string, role = "textbox"): Promise<void> {
    await this.act(
      `const el = await one(args.role, args.name, undefined, args.ms, true);
       el.focus();
       el.dispatchEvent(new KeyboardEvent("keydown", { key: args.key, bubbles: true, cancelable: true }));
       el.dispatchEvent(new KeyboardEvent("keyup", { key: args.key, bubbles: true }));
       return true;`,
      role,
      label,
      { key },
    );
  }

  /** The value of a field named by its label. */
  valueOf(label: Name, role = "textbox"): Promise<string> {
    return this.act("return (await one(args.role, args.name, undefined, args.ms, false)).value;", role, label);
  }

  /** Ticks every checkbox on the screen that is not ticked yet. */
  async ticksEveryBox(): Promise<number> {
    return this.window.script<number>(
      `const boxes = all("checkbox", { pattern: ".*", flags: "" }).filter((b) => !b.checked);
       for (const box of boxes) { box.click(); await sleep(50); }
       return boxes.length;`,
    );
  }

  /** Whether a radio or checkbox named so is ticked. */
  isTicked(role: "radio" | "checkbox", name: Name): Promise<boolean> {
    return this.act("return (await one(args.role, args.name, undefined, args.ms, false)).checked;", role, name);
  }
}

/**
 * Starts the read of the file in step 2 of the documents screen. Until the destination's hidden
 * words are read the screen refuses to start, so "Read and check the file" is pressed again, as a
 * person would, until step 2 is gone.
 */
/**
 * Saves the reviewed file into `place`. Right after the preview is updated the screen may still be
 * writing the hidden words and asks to try again: press again, as a person would.
 */
export async function savesReviewInto(window: DrivenWindow, place: string): Promise<void> {
  const said = `Saved to ${place}. You can close this now.`;
  await expect
    .poll(
      () =>
        window.script<boolean>(
          `if (norm(document.querySelector('[data-testid="review"]')?.textContent).includes(args.said)) return true;
           all("button", { text: args.button }, undefined).find((b) => !b.disabled)?.click();
           await sleep(500);
           return norm(document.querySelector('[data-testid="review"]')?.textContent).includes(args.said);`,
          { said, button: `Save to ${place}` },
        ),
      { timeout: 60_000 },
    )
    .toBe(true);
}

export async function startsReading(window: DrivenWindow): Promise<void> {
  await expect
    .poll(
      () =>
        window.script<number>(
          `if (document.querySelector('[data-testid="confirming"]'))
             all("button", { text: "Read and check the file" }, undefined).find((b) => !b.disabled)?.click();
           await sleep(200);
           return document.querySelector('[data-testid="confirming"]') ? 1 : 0;`,
        ),
      { timeout: 30_000 },
    )
    .toBe(0);
}
