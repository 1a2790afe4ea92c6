// Runs inside the page served by the real host: the real session, chat store and send pipeline,
// wired as the chat screen wires them, driven by a journey through `window.chatHarness`. Every
// host call goes through the page's own bridge, every answer through the page's fetch.
import { LocalEngine } from "../../../apps/desktop/src/engine/localEngine";
import { AuthClient } from "../../../apps/desktop/src/clients/authClient";
import { ChatStore, type Turn } from "../../../apps/desktop/src/state/chatStore";
import { Session } from "../../../apps/desktop/src/state/session";
import { TessalineApi } from "../../../apps/desktop/src/clients/tessalineApi";
import type { RestoreRequest, ScanRequest } from "../../../apps/desktop/src/clients/vaultRecords";
import { VaultStore } from "../../../apps/desktop/src/clients/vaultStore";
import { ValueMeter } from "../../../apps/desktop/src/screens/chat/ValueMeter";
import { SendPipeline, type PipelineInputs, type SendPipelineState } from "../../../apps/desktop/src/screens/chat/sendPipeline";

export interface HarnessView {
  readonly activeId: string | null;
  readonly turns: readonly Turn[];
  readonly vaultProblem: string | null;
  readonly pending: { decided: boolean; outbound: string; verification: unknown } | null;
  readonly busy: boolean;
  readonly problem: string | null;
  readonly steps: readonly string[];
}

/** Milliseconds on the page's clock for the latest question, for the benchmark. */
export interface HarnessTimings {
  asked: number;
  requestLeft: number;
  answerIn: number;
  filed: number;
  /** The text that was scanned: the context pack with the recent turns. */
  scanned: string;
  /** Milliseconds spent in each bridge call of the latest question, by name. */
  calls: Record<string, number>;
}

const timings: HarnessTimings = { asked: 0, requestLeft: 0, answerIn: 0, filed: 0, scanned: "", calls: {} };

/** Adds the time a call takes to the latest question's figures. */
function timed<A extends unknown[], R>(name: string, call: (...args: A) => Promise<R>): (...args: A) => Promise<R> {
  return async (...args: A) => {
    const started = performance.now();
    try {
      return await call(...args);
    } finally {
      timings.calls[name] = (timings.calls[name] ?? 0) + performance.now() - started;
    }
  };
}

let store: ChatStore;
let pipeline: SendPipeline;
let settings: { nextWorkspace: string | null; checkMyQuestion: boolean; termsReady: boolean } = {
  nextWorkspace: null,
  checkMyQuestion: false,
  termsReady: false,
};

function inputs(): PipelineInputs {
  const { activeId, turns, conversations } = store.current;
  const active = conversations.find((c) => c.id === activeId);
  return {
    activeId,
    nextWorkspace: settings.nextWorkspace,
    workspaceId: active ? active.workspaceId : settings.nextWorkspace,
    turns,
    termsReady: settings.termsReady,
    termsReadFailed: false,
    checkMyQuestion: settings.checkMyQuestion,
    chosenModel: "tessaline-large",
    chosenModelLabel: "Tessaline Large",
    placeName: "the workspace",
    commandShell: null,
  };
}

function view(): HarnessView {
  const state: SendPipelineState = pipeline.current;
  return {
    activeId: store.current.activeId,
    turns: store.current.turns,
    vaultProblem: store.current.vaultProblem,
    pending: state.pending,
    busy: state.busy,
    problem: state.problem,
    steps: (state.activity?.steps ?? []).map((s) => s.id),
  };
}

/** Shows the latest answer on the page itself, as the person would read it. */
function show(): void {
  let answer = document.querySelector<HTMLElement>("[data-testid=harness-answer]");
  if (!answer) {
    answer = document.createElement("pre");
    answer.dataset.testid = "harness-answer";
    document.body.append(answer);
  }
  const last = [...store.current.turns].reverse().find((t) => t.role === "assistant");
  answer.textContent = last?.content ?? "";
}

const harness = {
  async setup(serviceUrl: string, email: string, password: string, workspaceId: string | null): Promise<void> {
    const session = new Session({ api: new TessalineApi(serviceUrl) });
    await session.adoptIdentityToken(await AuthClient.signIn(email, password));
    await session.acceptConsent();
    store = new ChatStore({ vault: VaultStore, memory: LocalEngine });
    await store.start();
    settings = { ...settings, nextWorkspace: workspaceId };
    // The hidden words are read for the scope before anything is sent, as the chat screen does.
    await VaultStore.termsInEffect(workspaceId);
    settings = { ...settings, termsReady: true };
    pipeline = new SendPipeline(inputs, {
      documents: timed("document_list", (scope: string | null) => VaultStore.documents(scope)),
      scanOutbound: timed("chat_scan", (request: ScanRequest) => {
        timings.scanned = request.text;
        return VaultStore.scanOutbound(request);
      }),
      engine: {
        ...LocalEngine,
        buildContext: timed("context.build", LocalEngine.buildContext),
        verifyOutbound: timed("privacy.verifyOutbound", LocalEngine.verifyOutbound),
      },
      restoreAnswer: timed("chat_restore", (request: RestoreRequest) => VaultStore.restoreAnswer(request)),
      completeStream: async (request, onProgress, signal) => {
        timings.requestLeft = performance.now();
        const result = await session.withIdentityToken((token) =>
          session.api.completeStream(token, request, onProgress, signal),
        );
        timings.answerIn = performance.now();
        return result;
      },
      startNew: (scope) => store.startNew(scope),
      append: async (id, turn) => {
        const made = await store.append(id, turn);
        if (turn.role === "assistant") timings.filed = performance.now();
        return made;
      },
      dropTurns: (id, ids) => store.dropTurns(id, ids),
      addMinutes: (minutes) => ValueMeter.add(minutes),
      onQuestionSent: () => undefined,
      now: () => Date.now(),
    });
    pipeline.subscribe(show);
  },
  setCheckMyQuestion(on: boolean): void {
    settings = { ...settings, checkMyQuestion: on };
  },
  async ask(question: string): Promise<HarnessView> {
    timings.asked = performance.now();
    timings.calls = {};
    await pipeline.ask(question);
    return view();
  },
  /** Shows a stored conversation, as picking it in the list does. */
  async select(id: string): Promise<number> {
    store.select(id);
    for (let i = 0; i < 200 && store.current.turns.length === 0; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    return store.current.turns.length;
  },
  timings(): HarnessTimings {
    return { ...timings, calls: { ...timings.calls } };
  },
  /** The engine's bare scan of a text, in milliseconds, its scan closed again. */
  async bareScan(text: string): Promise<number> {
    const started = performance.now();
    const scan = await LocalEngine.scanText(text, "standard");
    const took = performance.now() - started;
    await LocalEngine.closeScan(scan.scanId);
    return took;
  },
  /** Starts a question and answers at once, for a journey that stops it midway. */
  startAsking(question: string): void {
    void pipeline.ask(question);
  },
  async retry(): Promise<HarnessView> {
    await pipeline.retry();
    return view();
  },
  async approve(keep: string[]): Promise<HarnessView> {
    await pipeline.approve(keep);
    return view();
  },
  stop(): void {
    pipeline.stop();
  },
  view,
};

declare global {
  interface Window {
    chatHarness?: typeof harness;
  }
}

window.chatHarness = harness;
