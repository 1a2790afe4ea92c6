import { AssistantPersona } from "@tessaline/contracts";
import type { ProgressEvent } from "@tessaline/expertise";
import { describe, expect, it, vi } from "vitest";
import { ApiRejected, ApiUnavailable } from "../../clients/apiErrors";
import type { ExternalUsage, KnowledgePassage, SearchRequest } from "../../clients/apiTypes";
import type { OwnKeyCompletionRequest } from "../../clients/ownKeys";
import type { NewTurn } from "../../state/chatStore";
import {
  AnswerStopped,
  deliver,
  type Answer,
  type DeliveryContext,
  type DeliveryEdges,
  type DeliveryInput,
  type OwnKeyAnswerChoice,
} from "./answerDelivery";
import { SearchAvailability, ownKeyDelivery, searchUnreachable, type OwnKeyDeliveryDeps } from "./ownKeyAnswer";

const lawyerInIndia = { occupation: null, occupationId: "lawyer", jurisdiction: "IN" as const, jurisdictionRegion: "Delhi" };

const passage: KnowledgePassage = {
  id: "p1",
  title: "Negotiable Instruments Act, 1881",
  citation: "Section 138",
  url: "https://indiacode.nic.in/ni-act",
  body: "Section 138 of the Negotiable Instruments Act.",
  kind: "primary",
};

function deps(replies: string[], overrides: Partial<OwnKeyDeliveryDeps> = {}) {
  const completions: OwnKeyCompletionRequest[] = [];
  const searches: SearchRequest[] = [];
  const usage: ExternalUsage[] = [];
  const edges: OwnKeyDeliveryDeps = {
    complete: (request) => {
      completions.push(request);
      const text = replies.shift() ?? "";
      return Promise.resolve({ text, model: "gpt-4o-mini-2024", inputTokens: 120, outputTokens: 30, latencyMs: 8 });
    },
    withIdentityToken: (call) => call("token"),
    knowledge: () => Promise.resolve([passage]),
    search: (_token, request) => {
      searches.push(request);
      return Promise.resolve([{ title: "SC on s.138", url: "https://sci.gov.in/j1", snippet: "held that" }]);
    },
    now: () => new Date("2026-12-09T23:30:00-05:00"),
    account: () => lawyerInIndia,
    searchAvailability: new SearchAvailability(() => Promise.resolve({ webSearch: true })),
    recordExternalUsage: (report) => {
      usage.push(report);
      return Promise.resolve();
    },
    ...overrides,
  };
  return { edges, completions, searches, usage };
}

const input = (workspaceId: string | null): DeliveryInput => ({
  conversationId: "c1",
  question: "Why does cheque dishonour matter to Asha?",
  outbound: "# CURRENT TASK\nWhy does cheque dishonour matter to [PERSON_001]?",
  scanId: "scan-1",
  workspaceId,
  workflowId: null,
});

const choice = { provider: "openai" as const, commands: null, maxOutputTokens: 2048 };

describe("ownKeyDelivery", () => {
  it("sends the persona then the brief, one user turn, and reports counts only", async () => {
    const { edges, completions, searches, usage } = deps(["<search>cheque dishonour</search>", "It matters [S1] [S2]."]);
    const events: ProgressEvent[] = [];
    const answer = await ownKeyDelivery(edges)(input("w1"), choice, (event) => events.push(event));

    expect(answer.answeredBy).toBe("gpt-4o-mini-2024");
    expect(answer.text).toBe("It matters [S1] [S2].");
    expect(answer.expertise.searches).toEqual(["cheque dishonour"]);
    expect(answer.expertise.sources.map((s) => s.label)).toEqual(["S1", "S2"]);
    const first = completions[0];
    expect(first?.system.startsWith(`${AssistantPersona.systemPrompt(false)}\n\nToday is 10 December 2026.`)).toBe(true);
    expect(first?.turns).toHaveLength(1);
    expect(first?.turns[0]?.role).toBe("user");
    expect(first?.turns[0]?.content.startsWith(input("w1").outbound)).toBe(true);
    expect(first?.maxOutputTokens).toBe(2048);
    // The service is asked by field and country; the allowlist is its own to decide.
    expect(searches).toEqual([{ queries: ["cheque dishonour"], family: "legal", jurisdiction: "IN" }]);
    await vi.waitFor(() => expect(usage).toHaveLength(2));
    expect(usage[0]).toEqual({
      provider: "openai",
      model: "gpt-4o-mini-2024",
      inputTokens: 120,
      outputTokens: 30,
      latencyMs: 8,
      outcome: "succeeded",
      workspaceId: "w1",
    });
    expect(events.some((event) => event.kind === "search" && event.state === "done")).toBe(true);
  });

  it("uses the global-memory persona and leaves the workspace out of the report", async () => {
    const { edges, completions, usage } = deps(["Answer."]);
    await ownKeyDelivery(edges)(input(null), choice, () => undefined);
    expect(completions[0]?.system.startsWith(`${AssistantPersona.systemPrompt(true)}\n\n`)).toBe(true);
    expect(AssistantPersona.systemPrompt(true)).not.toBe(AssistantPersona.systemPrompt(false));
    await vi.waitFor(() => expect(usage).toHaveLength(1));
    expect(usage[0]).not.toHaveProperty("workspaceId");
  });

  it("still answers with the service unreachable, with no sources and the search note", async () => {
    const unreachable = () => Promise.reject(new ApiUnavailable(new Error("offline")));
    const { edges } = deps(["<search>latest</search>", "Without references."], {
      knowledge: unreachable,
      search: unreachable,
      recordExternalUsage: unreachable,
    });
    const answer = await ownKeyDelivery(edges)(input("w1"), choice, () => undefined);
    expect(answer.text).toBe("Without references.");
    expect(answer.expertise.sources).toEqual([]);
    expect(answer.expertise.searchNote).toBe(searchUnreachable);
  });

  it("passes the service's search_unavailable message on, and a knowledge refusal fails the answer", async () => {
    const usedUp = () => Promise.reject(new ApiRejected(429, "search_unavailable", "Today's web searches are used up."));
    const { edges } = deps(["<search>latest</search>", "Fine."], { search: usedUp });
    const answer = await ownKeyDelivery(edges)(input("w1"), choice, () => undefined);
    expect(answer.expertise.searchNote).toBe("Today's web searches are used up.");

    const refused = deps(["Fine."], { knowledge: () => Promise.reject(new ApiRejected(403, "forbidden", "Not allowed.")) });
    await expect(ownKeyDelivery(refused.edges)(input("w1"), choice, () => undefined)).rejects.toThrow("Not allowed.");
  });

  it("fails with words when the provider fails or nobody is signed in", async () => {
    const failing = deps([], { complete: () => Promise.reject(new Error("The provider refused the key.")) });
    await expect(ownKeyDelivery(failing.edges)(input("w1"), choice, () => undefined)).rejects.toThrow(
      "The provider refused the key.",
    );
    const empty = deps([""]);
    await expect(ownKeyDelivery(empty.edges)(input("w1"), choice, () => undefined)).rejects.toThrow(
      "The AI model returned no answer. Try again in a moment.",
    );
    const signedOut = deps(["x"], { account: () => null });
    await expect(ownKeyDelivery(signedOut.edges)(input("w1"), choice, () => undefined)).rejects.toThrow(/signed out/);
  });
});

describe("SearchAvailability", () => {
  it("asks once, and counts a failure or anything but true as no", async () => {
    const ask = vi.fn(() => Promise.resolve({ webSearch: true }));
    const availability = new SearchAvailability(ask);
    expect(await availability.get()).toBe(true);
    expect(await availability.get()).toBe(true);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(await new SearchAvailability(() => Promise.reject(new Error("down"))).get()).toBe(false);
    expect(await new SearchAvailability(() => Promise.resolve({ webSearch: "yes" })).get()).toBe(false);
  });
});

describe("delivery with an own-key choice", () => {
  function harness(ownKeyAnswer: DeliveryEdges["ownKeyAnswer"]) {
    const appended: NewTurn[] = [];
    let stop: AbortController | null = null;
    const edges: DeliveryEdges = {
      completeStream: () => Promise.reject(new Error("the managed path must not be used")),
      ...(ownKeyAnswer ? { ownKeyAnswer } : {}),
      restoreAnswer: (request) => Promise.resolve(request.text.replace("[PERSON_001]", "Asha")),
      append: (_id, turn) => {
        appended.push(turn);
        return Promise.resolve();
      },
      addMinutes: () => Promise.resolve(),
    };
    const context: DeliveryContext = {
      chosenModel: "own:openai",
      chosenModelLabel: "GPT (your key)",
      commandShell: "zsh",
      emit: () => undefined,
      holdStop: (control) => {
        stop = control ?? stop;
      },
      finish: () => undefined,
    };
    return { edges, context, appended, stop: () => stop?.abort() };
  }

  it("files the restored answer under the provider's model id", async () => {
    const seen: OwnKeyAnswerChoice[] = [];
    const { edges, context, appended } = harness((_input, chosen) => {
      seen.push(chosen);
      return Promise.resolve({ text: "Hello [PERSON_001].", answeredBy: "gpt-4o-mini-2024", expertise: expertiseOf() });
    });
    await deliver(input("w1"), edges, context);
    expect(seen).toEqual([{ provider: "openai", commands: "zsh", maxOutputTokens: 2048 }]);
    expect(appended[0]?.model).toBe("gpt-4o-mini-2024");
    expect(appended[0]?.content.startsWith("Hello Asha.")).toBe(true);
  });

  it("drops a stopped answer that finishes later and files nothing", async () => {
    let finish: (answer: Answer) => void = () => undefined;
    const { edges, context, appended, stop } = harness(
      () =>
        new Promise<Answer>((resolve) => {
          finish = resolve;
        }),
    );
    const delivering = deliver(input("w1"), edges, context);
    stop();
    await expect(delivering).rejects.toBeInstanceOf(AnswerStopped);
    finish({ text: "Late.", answeredBy: "m", expertise: expertiseOf() });
    await Promise.resolve();
    expect(appended).toEqual([]);
  });
});

function expertiseOf(): Answer["expertise"] {
  return {
    intent: "general",
    packTitle: "Indian law",
    workflowId: null,
    sources: [],
    citations: { citations: [], verified: 0, unverified: 0 },
    searches: [],
    searchNote: null,
    modelCalls: 1,
  };
}
