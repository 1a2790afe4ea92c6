import { describe, expect, it } from "vitest";
import { readProgressEvent } from "./readProgressEvent";

describe("readProgressEvent", () => {
  it.each([
    { kind: "plan", packTitle: "EU law", intent: "review", workflow: null },
    { kind: "knowledge", state: "running" },
    { kind: "knowledge", state: "done", found: [{ label: "S1", title: "GDPR" }] },
    { kind: "search", state: "running", queries: ["q"] },
    { kind: "search", state: "done", queries: ["q"], results: [{ label: "S2", title: "T", url: "https://x.eu" }] },
    { kind: "search", state: "failed", note: "Search is off." },
    { kind: "model", state: "running", call: 1, purpose: "after-search" },
    { kind: "model", state: "done", call: 1, asksToSearch: false },
    { kind: "delta", call: 2, text: "Hello" },
    { kind: "delta", call: 2, text: "", restart: true },
    { kind: "citations", verified: 2, unverified: 1 },
  ])("reads %j as it is", (event) => {
    expect(readProgressEvent(event)).toEqual(event);
  });

  it("fills in a workflow the service left out", () => {
    expect(readProgressEvent({ kind: "plan", packTitle: "EU law", intent: "general" })).toEqual({
      kind: "plan",
      packTitle: "EU law",
      intent: "general",
      workflow: null,
    });
  });

  it.each([
    null,
    "progress",
    [],
    { kind: "thinking" },
    { kind: "plan", packTitle: "EU law", intent: "gossip", workflow: null },
    { kind: "knowledge", state: "done", found: [{ label: "S1" }] },
    { kind: "search", state: "done", queries: ["q"] },
    { kind: "search", state: "failed" },
    { kind: "model", state: "running", call: "1", purpose: "answer" },
    { kind: "model", state: "done", call: 1 },
    { kind: "delta", call: 1, text: 5 },
    { kind: "citations", verified: -1, unverified: 0 },
  ])("refuses %j", (value) => {
    expect(readProgressEvent(value)).toBeNull();
  });
});
