import type { ProgressEvent } from "@tessaline/expertise";
import { describe, expect, it } from "vitest";
import type { Activity } from "./Activity";
import { Activities } from "./Activities";
import type { ActivityEvent } from "./LocalEvent";
import { recordedManagedStream } from "./managedStream.fixture";

/** The progress events of a stream: every "progress" block's data, in order. */
function progressOf(stream: string): ProgressEvent[] {
  return stream
    .split("\n\n")
    .map((block) => block.split("\n"))
    .filter((lines) => lines.includes("event: progress"))
    .map((lines) => JSON.parse((lines.find((line) => line.startsWith("data: ")) ?? "").slice(6)) as ProgressEvent);
}

/** Applies the events one second apart from t = 1000 ms. */
function run(events: readonly ActivityEvent[], from: Activity = Activities.start(1_000)): Activity {
  return events.reduce((activity, event, i) => Activities.apply(activity, event, 2_000 + i * 1_000), from);
}

function summary(activity: Activity) {
  return activity.steps.map((step) => [step.id, step.state, step.label, step.detail, step.items.map((item) => item.text)]);
}

describe("Activities from a managed answer", () => {
  const events: ActivityEvent[] = [
    { kind: "local", step: "context", state: "running" },
    { kind: "local", step: "context", state: "done", documents: 2, place: "Sharma v Rao" },
    { kind: "local", step: "privacy", state: "done", sentence: "1 name was hidden." },
    { kind: "local", step: "sending", state: "running", model: "Tessaline Large" },
    ...progressOf(recordedManagedStream),
    { kind: "local", step: "restore", state: "running" },
    { kind: "local", step: "restore", state: "done" },
    { kind: "local", step: "finished" },
  ];

  it("turns the stream and the pipeline's own events into steps and a draft", () => {
    const activity = run(events);
    expect(summary(activity)).toEqual([
      ["context", "done", "Read 2 documents in Sharma v Rao", null, []],
      ["privacy", "done", "Hid personal details before sending", "1 name was hidden.", []],
      ["sending", "done", "Asking Tessaline Large", null, []],
      ["plan", "done", "Working as Indian law", "researching", []],
      ["knowledge", "done", "Found 1 passage in the knowledge base", null, ["[S1] Negotiable Instruments Act, 1881 — Section 138"]],
      [
        "search-1",
        "done",
        "Searched the web: 1 result from trusted sites",
        null,
        ["“section 138 NI Act limitation Indian law India”", "[S2] Cheque dishonour: limitation · sci.gov.in"],
      ],
      ["model-1", "done", "Wrote the answer", null, []],
      ["citations", "done", "Checked citations: 2 found in the sources", null, []],
      ["restore", "done", "Put your details back, on this computer", null, []],
    ]);
    expect(activity.steps[5]?.items[1]?.href).toBe("https://www.SCI.gov.in/judgment/2024/138");
    expect(activity.draft).toBe(
      "[PERSON_001] may file a complaint under Section 138 [S1] within 30 days of the notice [S2].",
    );
    expect(Activities.readableDraft(activity.draft)).toBe(
      "‹person 1› may file a complaint under Section 138 [S1] within 30 days of the notice [S2].",
    );
    expect(activity.endedAt).toBe(2_000 + (events.length - 1) * 1_000);
  });

  it("keeps every earlier activity as it was", () => {
    const before = run(events.slice(0, 5));
    const copy = structuredClone(before);
    run(events.slice(5), before);
    expect(before).toEqual(copy);
  });

  it("times steps from when they started to when they finished", () => {
    const activity = run(events);
    const context = activity.steps[0];
    expect([context?.startedAt, context?.endedAt]).toEqual([2_000, 3_000]);
    const sending = activity.steps[2];
    expect([sending?.startedAt, sending?.endedAt]).toEqual([5_000, 5_000]);
  });
});

describe("Activities from an answer with the person's own key", () => {
  const ownKeyRun: ActivityEvent[] = [
    { kind: "local", step: "context", state: "running" },
    { kind: "local", step: "context", state: "done", documents: 0, place: "Global memory" },
    { kind: "local", step: "privacy", state: "done", sentence: null },
    { kind: "local", step: "sending", state: "running", model: "GPT (your key)" },
    { kind: "plan", packTitle: "US medical practice", intent: "calculate", workflow: "Dosage check" },
    { kind: "model", state: "running", call: 1, purpose: "answer" },
    { kind: "delta", call: 1, text: "<search>pediatric amoxicillin dosing</search>" },
    { kind: "model", state: "done", call: 1, asksToSearch: true },
    { kind: "search", state: "running", queries: ["pediatric amoxicillin dosing"] },
    { kind: "search", state: "done", queries: ["pediatric amoxicillin dosing"], results: [] },
    { kind: "model", state: "running", call: 2, purpose: "after-search" },
    { kind: "delta", call: 2, text: "Half-written" },
    { kind: "delta", call: 2, text: "", restart: true },
    { kind: "delta", call: 2, text: "<search>amoxicillin 2025 label update</search>" },
    { kind: "model", state: "done", call: 2, asksToSearch: true },
    { kind: "search", state: "running", queries: ["amoxicillin 2025 label update"] },
    { kind: "search", state: "failed", note: "Today's web searches are used up." },
    { kind: "model", state: "running", call: 3, purpose: "final" },
    { kind: "delta", call: 3, text: "Give [DOSE_AMOUNT_003] twice daily [S7]." },
    { kind: "citations", verified: 0, unverified: 1 },
    { kind: "local", step: "restore", state: "running" },
    { kind: "local", step: "finished" },
  ];

  it("numbers the searches, finishes the latest, and keeps only the last call's draft", () => {
    const activity = run(ownKeyRun);
    expect(summary(activity)).toEqual([
      ["context", "done", "Read Global memory", null, []],
      ["privacy", "done", "Checked for personal details: none to hide", null, []],
      ["sending", "done", "Asking GPT (your key)", null, []],
      ["plan", "done", "Working as US medical practice", "Dosage check", []],
      ["model-1", "done", "Decided to check the web first", null, []],
      ["search-1", "done", "Searched the web: nothing new from trusted sites", null, ["“pediatric amoxicillin dosing”"]],
      ["model-2", "done", "Decided to check the web first", null, []],
      ["search-2", "failed", "Web search was not available", "Today's web searches are used up.", ["“amoxicillin 2025 label update”"]],
      // Never told it was done: finishing the answer marks it done.
      ["model-3", "done", "Writing the final answer", null, []],
      ["citations", "failed", "Checked citations: 0 found in the sources, 1 not found", null, []],
      ["restore", "done", "Putting your details back, on this computer", null, []],
    ]);
    expect(activity.draft).toBe("Give [DOSE_AMOUNT_003] twice daily [S7].");
  });

  it("empties the draft that held the last call's search request when a new call starts", () => {
    const afterFirstCall = run(ownKeyRun.slice(0, 10));
    expect(afterFirstCall.draft).toBe("<search>pediatric amoxicillin dosing</search>");
    expect(Activities.readableDraft(afterFirstCall.draft)).toBe("");
    expect(run(ownKeyRun.slice(10, 11), afterFirstCall).draft).toBe("");
  });
});

describe("Activities, single events", () => {
  const at = (events: ActivityEvent[]) => run(events);

  it("creates search step 1 as failed when search fails before any search step", () => {
    expect(summary(at([{ kind: "search", state: "failed", note: "Search is off." }]))).toEqual([
      ["search-1", "failed", "Web search was not available", "Search is off.", []],
    ]);
  });

  it.each<[string, ProgressEvent, string, string]>([
    ["nothing found", { kind: "knowledge", state: "done", found: [] }, "knowledge", "Nothing in the knowledge base for this"],
    [
      "two passages",
      { kind: "knowledge", state: "done", found: [{ label: "S1", title: "a" }, { label: "S2", title: "b" }] },
      "knowledge",
      "Found 2 passages in the knowledge base",
    ],
    ["no citations", { kind: "citations", verified: 0, unverified: 0 }, "citations", "No citations to check"],
    ["a done model call never announced", { kind: "model", state: "done", call: 2, asksToSearch: false }, "model-2", "Wrote the answer"],
  ])("%s", (_, event, id, label) => {
    const step = at([event]).steps[0];
    expect([step?.id, step?.label]).toEqual([id, label]);
  });

  it.each([
    ["https://www.Legislation.gov.uk/ukpga/2018/12", "legislation.gov.uk"],
    ["http://eur-lex.europa.eu:8080/x", "eur-lex.europa.eu"],
    ["not a url", "not a url"],
  ])("shows the site of %s as %s", (url, host) => {
    const activity = at([
      { kind: "search", state: "running", queries: ["q"] },
      { kind: "search", state: "done", queries: ["q"], results: [{ label: "S1", title: "T", url }] },
    ]);
    expect(activity.steps[0]?.items[1]).toEqual({ text: `[S1] T · ${host}`, href: url });
  });

  it("gives each intent its phrase", () => {
    const phrases = (["draft", "research", "review", "explain", "calculate", "general"] as const).map(
      (intent) => at([{ kind: "plan", packTitle: "EU law", intent, workflow: null }]).steps[0]?.detail,
    );
    expect(phrases).toEqual(["drafting a document", "researching", "reviewing", "explaining", "working it out", "answering"]);
  });

  it("ignores an event that cannot be read", () => {
    const before = at([{ kind: "local", step: "context", state: "running" }]);
    const damaged = { kind: "knowledge", state: "done", found: null } as unknown as ActivityEvent;
    expect(Activities.apply(before, damaged, 9_000)).toBe(before);
    expect(Activities.apply(before, { kind: "unheard-of" } as unknown as ActivityEvent, 9_000)).toBe(before);
  });
});

describe("Activities.readableDraft", () => {
  it.each([
    ["an unclosed search request", "Let me check.\n<SEARCH>section 138 lim", "Let me check.\n"],
    ["a finished and an unfinished run block", "Do <run>ls -la</run> then <Run>rm -rf", "Do  then "],
    ["an account number", "Pay [ACCOUNT_NUMBER_002] now", "Pay ‹account number 2› now"],
    ["a hidden word", "See [INH_X_007].", "See ‹hidden 7›."],
    ["a document's placeholder", "[PERSON_D3F9_012] signed", "‹person 12› signed"],
    ["a placeholder filed with a document", "[ORG_d9c2c744ee04_001] signed", "‹org 1› signed"],
    ["something that is not a placeholder", "[S1] [Person_001] [PERSON_01]", "[S1] [Person_001] [PERSON_01]"],
  ])("hides or reads %s", (_, draft, shown) => {
    expect(Activities.readableDraft(draft)).toBe(shown);
  });
});

describe("Activities.seconds", () => {
  it("counts whole seconds, never negative, up to the end once finished", () => {
    const started = Activities.start(10_000);
    expect(Activities.seconds(started, 12_999)).toBe(2);
    expect(Activities.seconds(started, 5_000)).toBe(0);
    const finished = Activities.apply(started, { kind: "local", step: "finished" }, 14_000);
    expect(Activities.seconds(finished, 99_000)).toBe(4);
  });
});
