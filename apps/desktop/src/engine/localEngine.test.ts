import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { EngineFailure } from "./engineFailure";
import { LocalEngine } from "./localEngine";

beforeEach(() => {
  invoke.mockReset();
});

interface Case {
  name: string;
  call: () => Promise<unknown>;
  method: string;
  params: Record<string, unknown>;
  reply: unknown;
  result: unknown;
}

const verdict = { outcome: "allowed", mayTransmit: true, message: "Nothing sensitive is left." };
const memory = { id: "m1", content: "Prefers short answers", workspaceId: null, pinned: false, observationCount: 2, source: "chat" };

const cases: Case[] = [
  { name: "ping", call: () => LocalEngine.ping(), method: "ping", params: {}, reply: { pong: true }, result: true },
  { name: "ping without pong", call: () => LocalEngine.ping(), method: "ping", params: {}, reply: {}, result: false },
  {
    name: "hardware",
    call: () => LocalEngine.hardware(),
    method: "hardware.detect",
    params: {},
    reply: { systemClass: "laptop", recommendedMode: "balanced", totalMemoryBytes: 8, hasGpu: false },
    result: { systemClass: "laptop", recommendedMode: "balanced", totalMemoryBytes: 8, hasGpu: false },
  },
  {
    name: "scanText with only the text",
    call: () => LocalEngine.scanText("Call Ann"),
    method: "privacy.scanText",
    params: { text: "Call Ann" },
    reply: { scanId: "s1" },
    result: { scanId: "s1" },
  },
  {
    name: "scanText with empty protected terms",
    call: () => LocalEngine.scanText("Call Ann", "fast", "bracket", []),
    method: "privacy.scanText",
    params: { text: "Call Ann", mode: "fast", style: "bracket" },
    reply: { scanId: "s1" },
    result: { scanId: "s1" },
  },
  {
    name: "scanText with everything",
    call: () => LocalEngine.scanText("Call Ann", "enterprise", undefined, ["Ann"]),
    method: "privacy.scanText",
    params: { text: "Call Ann", mode: "enterprise", protectedTerms: ["Ann"] },
    reply: { scanId: "s1" },
    result: { scanId: "s1" },
  },
  {
    name: "keepInClear",
    call: () => LocalEngine.keepInClear("s1", ["[PERSON_001]"]),
    method: "privacy.keepInClear",
    params: { scanId: "s1", placeholders: ["[PERSON_001]"] },
    reply: { kept: 1 },
    result: undefined,
  },
  {
    name: "sanitise",
    call: () => LocalEngine.sanitise("s1", "Call [PERSON_001]"),
    method: "privacy.sanitise",
    params: { scanId: "s1", text: "Call [PERSON_001]" },
    reply: { sanitisedText: "Call Ann" },
    result: "Call Ann",
  },
  {
    name: "verifyOutbound",
    call: () => LocalEngine.verifyOutbound("Call [PERSON_001]"),
    method: "privacy.verifyOutbound",
    params: { text: "Call [PERSON_001]" },
    reply: verdict,
    result: verdict,
  },
  { name: "closeScan", call: () => LocalEngine.closeScan("s1"), method: "privacy.closeScan", params: { scanId: "s1" }, reply: null, result: undefined },
  {
    name: "buildContext without documents",
    call: () => LocalEngine.buildContext("What is due?", null),
    method: "context.build",
    params: { query: "What is due?", workspaceId: null },
    reply: { pack: { rendered: "# CURRENT TASK" }, verification: verdict },
    result: { pack: { rendered: "# CURRENT TASK" }, verification: verdict },
  },
  {
    name: "buildContext with documents the engine was never given",
    call: () => LocalEngine.buildContext("What is due?", "w-new", [{ id: "d1", version: "v1", text: "Lease text" }]),
    method: "context.build",
    params: { query: "What is due?", workspaceId: "w-new", documents: [{ id: "d1", version: "v1", text: "Lease text" }] },
    reply: { pack: { rendered: "x" }, verification: verdict, passagesUsed: 1 },
    result: { pack: { rendered: "x" }, verification: verdict, passagesUsed: 1 },
  },
  {
    name: "remember",
    call: () => LocalEngine.remember("Prefers short answers", "w1", "chat"),
    method: "memory.remember",
    params: { content: "Prefers short answers", workspaceId: "w1", source: "chat", confidence: 0.9 },
    reply: { id: "m1" },
    result: undefined,
  },
  {
    name: "searchMemories with defaults",
    call: () => LocalEngine.searchMemories(),
    method: "memory.search",
    params: { text: "", limit: 50 },
    reply: { memories: [memory] },
    result: [memory],
  },
  {
    name: "searchMemories with no memories in the reply",
    call: () => LocalEngine.searchMemories("lease", 200),
    method: "memory.search",
    params: { text: "lease", limit: 200 },
    reply: null,
    result: [],
  },
  { name: "pinMemory", call: () => LocalEngine.pinMemory("m1", true), method: "memory.pin", params: { memoryId: "m1", pinned: true }, reply: null, result: undefined },
  {
    name: "editMemory",
    call: () => LocalEngine.editMemory("m1", "Prefers bullet points"),
    method: "memory.edit",
    params: { memoryId: "m1", content: "Prefers bullet points" },
    reply: null,
    result: undefined,
  },
  { name: "forget", call: () => LocalEngine.forget("m1"), method: "memory.forget", params: { memoryId: "m1" }, reply: null, result: undefined },
  {
    name: "forgetWorkspace",
    call: () => LocalEngine.forgetWorkspace("w1"),
    method: "memory.forgetWorkspace",
    params: { workspaceId: "w1" },
    reply: null,
    result: undefined,
  },
  {
    name: "summarise with the default count",
    call: () => LocalEngine.summarise("A long talk"),
    method: "summary.text",
    params: { text: "A long talk", sentences: 3 },
    reply: { summary: "Short." },
    result: "Short.",
  },
  {
    name: "summarise with no summary in the reply",
    call: () => LocalEngine.summarise("A long talk", 1),
    method: "summary.text",
    params: { text: "A long talk", sentences: 1 },
    reply: {},
    result: "",
  },
];

describe("LocalEngine", () => {
  it.each(cases)("$name sends its method and params", async ({ call, method, params, reply, result }) => {
    invoke.mockResolvedValue(reply);
    expect(await call()).toEqual(result);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("engine_request", { method, params });
    // Exactly these members: nothing optional is sent as undefined.
    expect(Object.keys(invoke.mock.calls[0]?.[1].params as object)).toEqual(Object.keys(params));
  });

  it("names documents the engine was given, sends only new ones, and sends all again when it lacks some", async () => {
    const lease = { id: "d1", version: "v1", text: "Lease text" };
    const deed = { id: "d2", version: "v1", text: "Deed text" };
    const ok = { pack: { rendered: "x" }, verification: verdict };
    const sent = () => (invoke.mock.calls.at(-1)?.[1] as { params: { documents: unknown } }).params.documents;
    invoke.mockResolvedValue(ok);
    await LocalEngine.buildContext("Q", "w-kept", [lease]);
    expect(sent()).toEqual([lease]);
    await LocalEngine.buildContext("Q", "w-kept", [deed, lease]);
    expect(sent()).toEqual([deed, { id: "d1", version: "v1" }]);
    // Another scope holds nothing yet; a new version of a document is sent with its text.
    await LocalEngine.buildContext("Q", null, [lease]);
    expect(sent()).toEqual([lease]);
    await LocalEngine.buildContext("Q", "w-kept", [{ ...lease, version: "v2" }]);
    expect(sent()).toEqual([{ ...lease, version: "v2" }]);
    // A restarted engine lacks them: the same question goes again with every text.
    invoke.mockReset();
    invoke.mockResolvedValueOnce({ missingDocuments: ["d1"] }).mockResolvedValueOnce(ok);
    expect(await LocalEngine.buildContext("Q", "w-kept", [deed, { ...lease, version: "v2" }])).toEqual(ok);
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(sent()).toEqual([deed, { ...lease, version: "v2" }]);
    // A reply that neither builds nor names what is missing is the engine's failure.
    invoke.mockResolvedValue({ missingDocuments: ["d1"] });
    await expect(LocalEngine.buildContext("Q", "w-kept", [deed])).rejects.toBeInstanceOf(EngineFailure);
  });

  it.each([
    { cause: { code: "engine_not_installed", message: "The local reading engine is not installed with this copy of Tessaline." }, code: "engine_not_installed", notInstalled: true },
    { cause: { code: "engine_error", message: "That scan is closed." }, code: "engine_error", notInstalled: false },
    { cause: { code: "not_permitted", message: "That is not something the app asks for from this side." }, code: "not_permitted", notInstalled: false },
    { cause: "invalid args `params` for command `engine_request`: command engine_request missing required key params", code: "engine_unavailable", notInstalled: false },
  ])("turns a rejection into an EngineFailure with $code", async ({ cause, code, notInstalled }) => {
    invoke.mockRejectedValue(cause);
    const failure = await LocalEngine.closeScan("s1").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(EngineFailure);
    expect((failure as EngineFailure).code).toBe(code);
    expect((failure as EngineFailure).isNotInstalled).toBe(notInstalled);
    if (typeof cause === "object") expect((failure as EngineFailure).message).toBe(cause.message);
  });
});
