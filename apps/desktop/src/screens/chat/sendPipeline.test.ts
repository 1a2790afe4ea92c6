// The send pipeline with the real chat store and delivery, and doubles at its two edges: the
// bridge (vault commands and engine) and the service's streamed completion.
import type { AnswerExpertise, ProgressEvent } from "@tessaline/expertise";
import { AnswerNotes } from "@tessaline/expertise";
import { describe, expect, it, vi } from "vitest";
import { EngineFailure } from "../../engine/engineFailure";
import type { ScanResult, VerificationVerdict } from "../../engine/records";
import { ApiRejected, ApiUnavailable } from "../../clients/apiErrors";
import type { CompletionRequest, CompletionResult } from "../../clients/apiTypes";
import { ChatStore } from "../../state/chatStore";
import type { ConversationRecord, ConversationTurnRecord, DocumentRecord, ScanRequest } from "../../clients/vaultRecords";
import { untilStopped } from "./answerDelivery";
import { madeHowSummary } from "./MadeHow";
import { pipelineTexts, SendPipeline, type PipelineInputs } from "./sendPipeline";

const client = "Asha Rao";
const placeholder = "[PERSON_001]";
const allowed: VerificationVerdict = { outcome: "allowed", mayTransmit: true, message: "Nothing sensitive." };
const blocked: VerificationVerdict = { outcome: "blocked", mayTransmit: false, message: "This text still shows an API key in clear, so it cannot be sent. Hide or remove it, then check again." };
const unsure: VerificationVerdict = { outcome: "needsReview", mayTransmit: true, message: "Check them before sending." };

const expertise: AnswerExpertise = {
  intent: "general",
  packTitle: "General practice",
  workflowId: null,
  sources: [{ label: "S1", title: "NI Act", citation: null, url: null, origin: "knowledge", cited: true }] as unknown as AnswerExpertise["sources"],
  citations: { verified: 1, unverified: 0, citations: [] } as unknown as AnswerExpertise["citations"],
  searches: [],
  searchNote: null,
  modelCalls: 1,
};

const stopped = "You stopped this answer, so nothing was added. Ask again when you are ready.";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function memoryVault() {
  const conversations = new Map<string, ConversationRecord>();
  const turns: ConversationTurnRecord[] = [];
  return {
    conversations,
    turns,
    client: {
      conversations: () => Promise.resolve([...conversations.values()]),
      turns: (id: string) => Promise.resolve(turns.filter((t) => t.conversationId === id)),
      saveConversation: (record: ConversationRecord) => Promise.resolve(void conversations.set(record.id, record)),
      deleteConversation: (id: string) => Promise.resolve(void conversations.delete(id)),
      appendTurn: (record: ConversationTurnRecord) => Promise.resolve(void turns.push(record)),
      deleteTurns: (conversationId: string, ids: readonly string[]) => {
        for (let at = turns.length - 1; at >= 0; at -= 1) {
          const turn = turns[at];
          if (turn !== undefined && turn.conversationId === conversationId && ids.includes(turn.id)) turns.splice(at, 1);
        }
        return Promise.resolve();
      },
    },
  };
}

function rig(overrides: Partial<PipelineInputs> = {}) {
  const vault = memoryVault();
  // The pipeline's clock, moved only by the test.
  const clock = { now: 1_000 };
  const store = new ChatStore({
    vault: vault.client,
    memory: { summarise: () => Promise.resolve(""), remember: () => Promise.resolve() },
  });
  let scans = 0;
  const open = new Set<string>();
  const documents: DocumentRecord[] = [];
  const bridge = {
    documents: vi.fn((_workspaceId: string | null) => Promise.resolve(documents)),
    scanOutbound: vi.fn((request: ScanRequest): Promise<ScanResult> => {
      scans += 1;
      const scanId = `scan-${scans}`;
      open.add(scanId);
      return Promise.resolve({
        scanId,
        sanitisedText: request.text.replaceAll(client, placeholder),
        redactions: [{ start: 0, end: 8, category: "PERSON", placeholder, confidence: 0.9, detector: "names", disposition: "autoRedact" }],
        needsReview: [],
        countsByCategory: { PERSON: 1 },
        routing: { mode: "standard", detectorsUsed: [] },
        degraded: [],
      });
    }),
    engine: {
      buildContext: vi.fn((query: string) =>
        Promise.resolve({ pack: { rendered: `# DOCUMENTS\n(none)\n\n# CURRENT TASK\n${query}` }, verification: allowed }),
      ),
      keepInClear: vi.fn(() => Promise.resolve()),
      sanitise: vi.fn((_scanId: string, text: string) => Promise.resolve(text.replaceAll(client, placeholder))),
      verifyOutbound: vi.fn((_text: string) => Promise.resolve(allowed)),
      closeScan: vi.fn((scanId: string) => {
        if (!open.delete(scanId)) throw new Error(`scan ${scanId} closed twice`);
        return Promise.resolve();
      }),
    },
    restoreAnswer: vi.fn((request: { text: string }) => Promise.resolve(request.text.replaceAll(placeholder, client))),
  };
  const answerText = `${placeholder} may file under Section 138 [S1].`;
  const service = {
    completeStream: vi.fn(
      (_request: CompletionRequest, onProgress: (event: ProgressEvent) => void, _signal: AbortSignal): Promise<CompletionResult> => {
        onProgress({ kind: "delta", call: 1, text: answerText });
        return Promise.resolve({ text: answerText, model: "large", modelLabel: "Tessaline Large", costMicros: 10, expertise });
      },
    ),
  };
  const sent = vi.fn();
  const editSent = vi.fn();
  const addMinutes = vi.fn(() => Promise.resolve());
  const inputs: { -readonly [K in keyof PipelineInputs]: PipelineInputs[K] } = {
    activeId: null,
    nextWorkspace: null,
    workspaceId: null,
    turns: [],
    termsReady: true,
    termsReadFailed: false,
    checkMyQuestion: false,
    chosenModel: "large",
    chosenModelLabel: "Tessaline Large",
    placeName: "Global memory",
    commandShell: null,
    ...overrides,
  };
  const current = (): PipelineInputs => {
    const active = store.current.conversations.find((c) => c.id === store.current.activeId);
    return {
      ...inputs,
      activeId: store.current.activeId,
      turns: store.current.turns,
      workspaceId: active ? active.workspaceId : inputs.nextWorkspace,
    };
  };
  const pipeline = new SendPipeline(current, {
    ...bridge,
    completeStream: service.completeStream,
    startNew: (workspaceId) => store.startNew(workspaceId),
    append: (id, turn) => store.append(id, turn),
    dropTurns: (id, ids) => store.dropTurns(id, ids),
    addMinutes,
    onQuestionSent: sent,
    onEditSent: editSent,
    now: () => clock.now,
  });
  return { pipeline, store, vault, bridge, service, sent, editSent, addMinutes, open, documents, inputs, clock };
}

const roles = (store: ChatStore) => store.current.turns.map((t) => t.role);

describe("SendPipeline, direct path", () => {
  it("sends only the scanned text, then files the restored answer with its notes", async () => {
    const r = rig();
    r.service.completeStream.mockImplementationOnce((request, onProgress) => {
      // The question is in the transcript, and the box cleared, before the answer arrives.
      expect(roles(r.store)).toEqual(["user"]);
      expect(r.sent).toHaveBeenCalledTimes(1);
      onProgress({ kind: "delta", call: 1, text: "Draft" });
      expect(r.pipeline.current.activity?.draft).toBe("Draft");
      const text = `${placeholder} may file [S1].`;
      return Promise.resolve({ text, model: "large", modelLabel: "Tessaline Large", costMicros: 1, expertise });
    });
    await r.pipeline.ask(`  Can ${client} file a complaint?  `);

    const request = r.service.completeStream.mock.calls[0]?.[0];
    expect(request).toMatchObject({ maxOutputTokens: 2048, globalMemory: true, workflowId: null, commands: null });
    expect(request).not.toHaveProperty("workspaceId");
    expect(request?.messages).toHaveLength(1);
    expect(request?.messages[0]?.content).toContain(`Can ${placeholder} file a complaint?`);
    expect(JSON.stringify(request)).not.toContain(client);

    const [question, answer] = r.store.current.turns;
    expect(question).toMatchObject({ role: "user", content: `Can ${client} file a complaint?`, model: null });
    expect(answer?.model).toBe("Tessaline Large");
    expect(AnswerNotes.strip(answer?.content ?? "")).toBe(`${client} may file [S1].`);
    expect(AnswerNotes.read(answer?.content ?? "").privacy).toBe(
      "1 value was replaced before sending (1 person); the originals stayed on this computer.",
    );
    expect(r.vault.turns.map((t) => t.role)).toEqual(["user", "assistant"]);
    expect(r.bridge.restoreAnswer).toHaveBeenCalledWith({ scanId: "scan-1", conversationId: r.store.current.activeId, text: `${placeholder} may file [S1].` });
    expect(r.open.size).toBe(0);
    expect(r.addMinutes).toHaveBeenCalledWith(3);
    expect(r.pipeline.current).toMatchObject({ busy: false, problem: null, activity: null, pending: null });
    const made = r.pipeline.current.madeHow[r.store.current.activeId ?? ""];
    expect(made?.steps.map((s) => s.id)).toEqual(["context", "privacy", "sending", "restore"]);
    expect(made?.endedAt).toBe(1_000);
    // The first question named the conversation.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(r.vault.conversations.get(r.store.current.activeId ?? "")?.title).toBe(`Can ${client} file a complaint?`);
  });

  it("counts time saved only for an answer a model wrote, never for one that quotes the material", async () => {
    const r = rig();
    const quoted = `From your documents: “${placeholder} may file under Section 138” [S1].`;
    r.service.completeStream.mockResolvedValueOnce({
      text: quoted,
      model: "tessaline-offline",
      modelLabel: "Tessaline offline answerer",
      costMicros: 1,
      expertise: { ...expertise, writtenByModel: false },
    });
    await r.pipeline.ask(`Can ${client} file?`);
    await r.pipeline.ask("And by when?");

    const [, offline, , written] = r.store.current.turns;
    expect(AnswerNotes.strip(offline?.content ?? "")).toContain(client);
    expect(offline?.content).not.toContain("Time saved");
    expect(written?.content).toContain("- Time saved: about 3 min (estimate)");
    expect(r.addMinutes.mock.calls).toEqual([[3]]);
  });

  it("gathers a workspace's documents and the earlier turns, and sends the scope with the question", async () => {
    const r = rig({ nextWorkspace: "ws-1" });
    r.documents.push(
      { id: "doc-1", createdAt: "2026-01-02T10:00:00+00:00", sanitisedText: "Lease of [ADDRESS_ab12cd34ef56_001]." } as DocumentRecord,
      { id: "doc-2", createdAt: "2026-01-02T11:00:00+00:00", sanitisedText: "  " } as DocumentRecord,
    );
    await r.pipeline.ask(`Summarise ${client}'s lease.`);
    await r.pipeline.ask("Shorter, please.");
    expect(r.bridge.documents).toHaveBeenCalledWith("ws-1");
    expect(r.bridge.engine.buildContext).toHaveBeenLastCalledWith("Shorter, please.", "ws-1", [
      { id: "doc-1", version: "2026-01-02T10:00:00+00:00", text: "Lease of [ADDRESS_ab12cd34ef56_001]." },
    ]);
    const scanned = r.bridge.scanOutbound.mock.calls[1]?.[0];
    expect(scanned?.workspaceId).toBe("ws-1");
    expect(scanned?.text).toContain(`# RECENT CONVERSATION\nUSER: Summarise ${client}'s lease.\nASSISTANT: ${client} may file under Section 138.\n\n# CURRENT TASK`);
    const request = r.service.completeStream.mock.calls[1]?.[0];
    expect(request).toMatchObject({ workspaceId: "ws-1", globalMemory: false });
    expect(JSON.stringify(request)).not.toContain(client);
    expect(r.pipeline.current.activity).toBeNull();
    expect(roles(r.store)).toEqual(["user", "assistant", "user", "assistant"]);
  });

  it.each<[string, (r: ReturnType<typeof rig>) => void, string | null, string[]]>([
    [
      "the documents cannot be read",
      (r) => r.bridge.documents.mockRejectedValueOnce({ code: "vault_error", message: "the vault is busy" }),
      "the vault is busy",
      [],
    ],
    [
      "the engine dies mid-scan",
      (r) => r.bridge.scanOutbound.mockRejectedValueOnce({ code: "engine_unavailable", message: "The local processing engine stopped." }),
      "The local processing engine stopped.",
      [],
    ],
    ["the engine fails without words", (r) => r.bridge.engine.buildContext.mockRejectedValueOnce("broken"), "The local processing engine did not respond. Restart Tessaline and try again.", []],
    ["the verdict blocks the text", (r) => r.bridge.engine.verifyOutbound.mockResolvedValueOnce(blocked), blocked.message, []],
    [
      "the service refuses for credit",
      (r) => r.service.completeStream.mockRejectedValueOnce(new ApiRejected(402, "quota_exceeded", "The free AI credit on this account is used up.")),
      "The free AI credit on this account is used up.",
      ["user"],
    ],
    [
      "the service fails",
      (r) => r.service.completeStream.mockRejectedValueOnce(new ApiRejected(503, "unavailable", "The AI service is busy. Try again in a minute.")),
      "The AI service is busy. Try again in a minute.",
      ["user"],
    ],
    [
      "the network drops mid-stream",
      (r) => r.service.completeStream.mockRejectedValueOnce(new ApiUnavailable(new TypeError("network error"))),
      "Tessaline could not be reached. Check your internet connection and try again.",
      ["user"],
    ],
    [
      "the answer is empty",
      (r) => r.service.completeStream.mockResolvedValueOnce({ text: "  ", model: "m", modelLabel: "M", costMicros: 0, expertise }),
      "The AI model returned no answer. Try again in a moment.",
      ["user"],
    ],
    [
      "the restore fails",
      (r) => r.bridge.restoreAnswer.mockRejectedValueOnce({ code: "vault_error", message: "the engine returned a malformed restore" }),
      "the engine returned a malformed restore",
      ["user"],
    ],
    ["the engine is not installed", (r) => r.bridge.engine.buildContext.mockRejectedValueOnce(new EngineFailure("engine_not_installed", "Set up the engine.")), null, []],
  ])("when %s, it ends in words, files no answer and closes the scan", async (_name, arrange, problem, turns) => {
    const r = rig();
    arrange(r);
    await r.pipeline.ask(`Can ${client} file?`);
    expect(r.pipeline.current).toMatchObject({ problem, busy: false, activity: null, pending: null });
    expect(r.pipeline.current.engineMissing).toBe(problem === null);
    expect(roles(r.store)).toEqual(turns);
    expect(r.vault.turns.map((t) => t.role)).toEqual(turns);
    expect(r.open.size).toBe(0);
    expect(r.sent).toHaveBeenCalledTimes(turns.length);
  });

  it("a stop while streaming adds nothing, and a retry sends the question again without repeating it", async () => {
    const r = rig();
    const streaming = deferred<CompletionResult>();
    r.service.completeStream.mockImplementationOnce((_request, _progress, signal) => {
      signal.addEventListener("abort", () => streaming.reject(new DOMException("aborted", "AbortError")));
      return streaming.promise;
    });
    const asked = r.pipeline.ask(`Can ${client} file?`);
    await vi.waitFor(() => expect(r.service.completeStream).toHaveBeenCalled());
    r.pipeline.stop();
    await asked;
    expect(r.pipeline.current.problem).toBe(stopped);
    expect(roles(r.store)).toEqual(["user"]);
    expect(r.open.size).toBe(0);

    await r.pipeline.retry();
    expect(r.pipeline.current.problem).toBeNull();
    expect(roles(r.store)).toEqual(["user", "assistant"]);
    // Scanned afresh, with the turns before the question as history: none.
    expect(r.bridge.scanOutbound).toHaveBeenCalledTimes(2);
    expect(r.bridge.scanOutbound.mock.calls[1]?.[0].text).not.toContain("RECENT CONVERSATION");
    expect(r.sent).toHaveBeenCalledTimes(1);
  });

  it("refuses to scan while the hidden words are not ready, in the words for where the retry is", async () => {
    for (const [failed, text] of [
      [false, "Still reading your hidden words — try sending again in a moment."],
      [true, "Your hidden words could not be read, so nothing was sent. Retry loading them with the button above the conversation."],
    ] as const) {
      const r = rig({ termsReady: false, termsReadFailed: failed });
      await r.pipeline.ask("Hello");
      expect(r.pipeline.current.problem).toBe(text);
      expect(r.bridge.scanOutbound).not.toHaveBeenCalled();
      expect(r.store.current.activeId).toBeNull();
    }
  });

  it("a verdict unsure of what was hidden waits for the gate even with checking off", async () => {
    const r = rig();
    r.bridge.engine.buildContext.mockResolvedValueOnce({ pack: { rendered: "# CURRENT TASK\nQ" }, verification: unsure });
    await r.pipeline.ask("Q");
    expect(r.pipeline.current.pending?.verification).toEqual(unsure);
    expect(roles(r.store)).toEqual([]);
    expect(r.service.completeStream).not.toHaveBeenCalled();
  });

  it("a gathering that finishes after the screen went away closes its scan and opens no gate", async () => {
    const r = rig({ checkMyQuestion: true });
    const built = deferred<{ pack: { rendered: string }; verification: VerificationVerdict }>();
    r.bridge.engine.buildContext.mockReturnValueOnce(built.promise);
    const asked = r.pipeline.ask("Q");
    r.pipeline.detach();
    built.resolve({ pack: { rendered: "# CURRENT TASK\nQ" }, verification: allowed });
    await asked;
    expect(r.pipeline.current.pending).toBeNull();
    expect(r.bridge.engine.closeScan).toHaveBeenCalledWith("scan-1");
    expect(r.open.size).toBe(0);
  });
});

describe("SendPipeline, through the gate", () => {
  it("holds the question until the second approval, sending exactly the decided text", async () => {
    const r = rig({ checkMyQuestion: true });
    await r.pipeline.ask(`Write to ${client}.`);
    const pending = r.pipeline.current.pending;
    expect(pending).toMatchObject({ decided: false, alreadyShown: false, scanId: "scan-1", workspaceId: null });
    expect(pending?.automatic).toHaveLength(1);
    expect(r.sent).not.toHaveBeenCalled();
    expect(roles(r.store)).toEqual([]);
    expect(r.pipeline.current.busy).toBe(false);

    r.bridge.engine.sanitise.mockResolvedValueOnce(`# CURRENT TASK\nWrite to ${client}.`);
    await r.pipeline.approve([placeholder]);
    expect(r.bridge.engine.keepInClear).toHaveBeenCalledWith("scan-1", [placeholder]);
    expect(r.bridge.engine.sanitise).toHaveBeenCalledWith("scan-1", pending?.payloadText);
    expect(r.pipeline.current.pending).toMatchObject({ decided: true, outbound: `# CURRENT TASK\nWrite to ${client}.` });
    expect(r.service.completeStream).not.toHaveBeenCalled();

    await r.pipeline.approve([]);
    expect(r.service.completeStream.mock.calls[0]?.[0].messages[0]?.content).toBe(`# CURRENT TASK\nWrite to ${client}.`);
    expect(r.sent).toHaveBeenCalledTimes(1);
    expect(roles(r.store)).toEqual(["user", "assistant"]);
    expect(r.pipeline.current.pending).toBeNull();
    expect(r.open.size).toBe(0);
  });

  it("times the answer from its sending: the minutes the gate sat open, even after a failed send, are left out", async () => {
    const r = rig({ checkMyQuestion: true });
    r.service.completeStream.mockImplementation((_request, onProgress) => {
      r.clock.now += 4_000;
      onProgress({ kind: "delta", call: 1, text: "Filed." });
      return Promise.resolve({ text: "Filed.", model: "large", modelLabel: "Tessaline Large", costMicros: 1, expertise });
    });
    const summary = () => madeHowSummary(r.pipeline.current.madeHow[r.store.current.activeId ?? ""]!);

    await r.pipeline.ask(`Write to ${client}.`);
    r.clock.now += 180_000;
    await r.pipeline.approve([]);
    r.clock.now += 60_000;
    await r.pipeline.approve([]);
    expect(summary()).toBe("How this answer was made · 4 steps · 4s");

    r.service.completeStream.mockImplementationOnce(() => {
      r.clock.now += 2_000;
      return Promise.reject(new ApiUnavailable(null));
    });
    await r.pipeline.ask("And to the bank?");
    await r.pipeline.approve([]);
    r.clock.now += 30_000;
    await r.pipeline.approve([]);
    expect(r.pipeline.current.problem).not.toBeNull();
    r.clock.now += 300_000;
    await r.pipeline.approve([]);
    expect(summary()).toMatch(/ · 4s$/);
  });

  it("a refused second approval shows the verdict in the gate and appends nothing", async () => {
    const r = rig({ checkMyQuestion: true });
    await r.pipeline.ask("Q");
    await r.pipeline.approve([]);
    r.bridge.engine.verifyOutbound.mockResolvedValueOnce(blocked);
    await r.pipeline.approve([]);
    expect(r.pipeline.current.problem).toBe(blocked.message);
    expect(r.pipeline.current.pending?.decided).toBe(true);
    expect(roles(r.store)).toEqual([]);
    expect(r.service.completeStream).not.toHaveBeenCalled();
  });

  it("a failed send keeps the gate and its scan; approving again does not append the question again", async () => {
    const r = rig({ checkMyQuestion: true });
    await r.pipeline.ask("Q");
    await r.pipeline.approve([]);
    r.service.completeStream.mockRejectedValueOnce(new ApiUnavailable(new Error("down")));
    await r.pipeline.approve([]);
    expect(r.pipeline.current.problem).toBe("Tessaline could not be reached. Check your internet connection and try again.");
    expect(r.pipeline.current.pending).toMatchObject({ alreadyShown: true });
    expect(r.open.has("scan-1")).toBe(true);
    await r.pipeline.approve([]);
    expect(roles(r.store)).toEqual(["user", "assistant"]);
    expect(r.open.size).toBe(0);
  });

  it("cancelling leaves no turn and closes the scan; a failed close is told", async () => {
    const r = rig({ checkMyQuestion: true });
    await r.pipeline.ask("Q");
    await r.pipeline.cancel();
    expect(r.pipeline.current).toMatchObject({ pending: null, activity: null, problem: null });
    expect(r.open.size).toBe(0);
    expect(r.vault.turns).toEqual([]);

    await r.pipeline.ask("Q");
    r.bridge.engine.closeScan.mockRejectedValueOnce(new EngineFailure("engine_unavailable", "The engine stopped."));
    await r.pipeline.cancel();
    expect(r.pipeline.current.problem).toBe("The engine stopped.");
  });

  it("a retry through the gate files the answer in the active conversation without a second question", async () => {
    const r = rig();
    r.service.completeStream.mockRejectedValueOnce(new ApiRejected(503, "busy", "Busy."));
    await r.pipeline.ask("Q");
    r.inputs.checkMyQuestion = true;
    await r.pipeline.retry();
    expect(r.pipeline.current.pending).toMatchObject({ alreadyShown: true, conversationId: r.store.current.activeId });
    await r.pipeline.approve([]);
    await r.pipeline.approve([]);
    expect(roles(r.store)).toEqual(["user", "assistant"]);
  });
});

describe("SendPipeline, replacing an exchange", () => {
  const answered = (text: string) => ({ text, model: "large", modelLabel: "Tessaline Large", costMicros: 1, expertise });
  const contents = (store: ChatStore) => store.current.turns.map((t) => AnswerNotes.strip(t.content));
  const sentText = (r: ReturnType<typeof rig>, call: number) => r.service.completeStream.mock.calls[call]?.[0].messages[0]?.content ?? "";

  /** A conversation of two exchanges, each question naming the client. */
  async function twoExchanges() {
    const r = rig();
    r.service.completeStream.mockResolvedValueOnce(answered(`First answer for ${placeholder}.`));
    await r.pipeline.ask(`When did ${client} sign the lease?`);
    r.service.completeStream.mockResolvedValueOnce(answered(`Second answer for ${placeholder}.`));
    await r.pipeline.ask(`Can ${client} leave early?`);
    return r;
  }

  it("regenerates the last answer in its place: the same question and history, scanned again, not added twice", async () => {
    const r = await twoExchanges();
    const streaming = deferred<CompletionResult>();
    r.service.completeStream.mockImplementationOnce(() => streaming.promise);
    const regenerated = r.pipeline.retry();
    await vi.waitFor(() => expect(r.service.completeStream).toHaveBeenCalledTimes(3));
    // The old answer is out of sight while the new one is made, and still in the vault.
    const old = r.store.current.turns[3]?.id;
    expect(r.pipeline.current.replacing).toEqual([old]);
    expect(r.vault.turns).toHaveLength(4);
    streaming.resolve(answered(`A new answer for ${placeholder}.`));
    await regenerated;

    const text = sentText(r, 2);
    expect(text).toContain(`Can ${placeholder} leave early?`);
    expect(text).toContain(`First answer for ${placeholder}.`);
    expect(text).not.toContain("Second answer");
    expect(text).not.toContain(client);
    expect(r.bridge.scanOutbound).toHaveBeenCalledTimes(3);
    expect(contents(r.store)).toEqual([
      `When did ${client} sign the lease?`,
      `First answer for ${client}.`,
      `Can ${client} leave early?`,
      `A new answer for ${client}.`,
    ]);
    expect(r.vault.turns.map((t) => AnswerNotes.strip(t.content))).toEqual(contents(r.store));
    expect(r.pipeline.current).toMatchObject({ replacing: [], problem: null, busy: false });
    expect(r.open.size).toBe(0);
    // The person still has one answer to the question: its time saved was counted once.
    expect(r.addMinutes).toHaveBeenCalledTimes(2);
  });

  it("keeps the old answer when a new one fails, and when the vault will not let it go", async () => {
    const r = await twoExchanges();
    r.service.completeStream.mockRejectedValueOnce(new ApiRejected(503, "busy", "The model is busy."));
    await r.pipeline.retry();
    expect(r.pipeline.current).toMatchObject({ problem: "The model is busy.", replacing: [] });
    expect(contents(r.store)[3]).toBe(`Second answer for ${client}.`);
    expect(r.vault.turns).toHaveLength(4);

    // A new answer the vault could not put in the old one's place is kept beside it.
    vi.spyOn(r.vault.client, "deleteTurns").mockRejectedValueOnce({ code: "vault_error", message: "the vault is busy" });
    r.service.completeStream.mockResolvedValueOnce(answered("Another answer."));
    await r.pipeline.retry();
    expect(contents(r.store).slice(3)).toEqual([`Second answer for ${client}.`, "Another answer."]);
    expect(r.store.current.vaultProblem).not.toBeNull();
  });

  it("sends an edited question in place of the one it edits, with only the turns before it as history", async () => {
    const r = await twoExchanges();
    const first = r.store.current.turns[0]?.id ?? "";
    r.service.completeStream.mockResolvedValueOnce(answered(`Edited answer for ${placeholder}.`));
    await r.pipeline.resend(first, `  When did ${client} sign the renewal?  `);

    const text = sentText(r, 2);
    expect(text).toContain(`When did ${placeholder} sign the renewal?`);
    expect(text).not.toContain("# RECENT CONVERSATION");
    expect(text).not.toContain(client);
    expect(contents(r.store)).toEqual([`When did ${client} sign the renewal?`, `Edited answer for ${client}.`]);
    expect(r.vault.turns.map((t) => AnswerNotes.strip(t.content))).toEqual(contents(r.store));
    // The edit box closes; the question box, which may hold another draft, is left alone.
    expect(r.editSent).toHaveBeenCalledTimes(1);
    expect(r.sent).toHaveBeenCalledTimes(2);
  });

  it("an edit through the gate changes nothing until it is sent, and a cancelled one leaves the conversation as it was", async () => {
    const r = await twoExchanges();
    r.inputs.checkMyQuestion = true;
    const second = r.store.current.turns[2]?.id ?? "";
    await r.pipeline.resend(second, `Can ${client} leave in May?`);
    expect(r.pipeline.current.pending).toMatchObject({ editOf: second, alreadyShown: false, outbound: expect.not.stringContaining(client) });
    expect(r.pipeline.current.replacing).toHaveLength(2);
    await r.pipeline.cancel();
    expect(r.pipeline.current.replacing).toEqual([]);
    expect(r.vault.turns).toHaveLength(4);

    await r.pipeline.resend(second, `Can ${client} leave in May?`);
    await r.pipeline.approve([]);
    expect(r.vault.turns).toHaveLength(4);
    r.service.completeStream.mockResolvedValueOnce(answered("In May, yes."));
    await r.pipeline.approve([]);
    expect(contents(r.store).slice(2)).toEqual([`Can ${client} leave in May?`, "In May, yes."]);
    expect(r.vault.turns).toHaveLength(4);
    expect(r.open.size).toBe(0);
  });

  it("an edit whose later turns the vault keeps is not sent, and trying again sends the edit", async () => {
    const r = await twoExchanges();
    const first = r.store.current.turns[0]?.id ?? "";
    vi.spyOn(r.vault.client, "deleteTurns").mockRejectedValueOnce({ code: "vault_error", message: "the vault is busy" });
    await r.pipeline.resend(first, "Edited question");
    expect(r.service.completeStream).toHaveBeenCalledTimes(2);
    expect(r.pipeline.current.problem).toBe(pipelineTexts.editNotReplaced);
    expect(r.store.current.turns).toHaveLength(4);
    expect(r.open.size).toBe(0);

    r.service.completeStream.mockResolvedValueOnce(answered("Answer to the edit."));
    await r.pipeline.retry();
    expect(contents(r.store)).toEqual(["Edited question", "Answer to the edit."]);
  });
});

describe("untilStopped", () => {
  it("fails with AnswerStopped the moment the stop fires, or at once when it already has", async () => {
    const control = new AbortController();
    const never = new Promise<string>(() => undefined);
    const waiting = untilStopped(never, control.signal);
    control.abort();
    await expect(waiting).rejects.toMatchObject({ name: "AnswerStopped", message: stopped });
    await expect(untilStopped(Promise.resolve("x"), control.signal)).rejects.toMatchObject({ name: "AnswerStopped" });
    await expect(untilStopped(Promise.resolve("x"), new AbortController().signal)).resolves.toBe("x");
  });
});
