import { Occupations } from "@tessaline/contracts";
import { describe, expect, it } from "vitest";
import { EmptyAnswer, SearchUnavailable } from "../intent/failures";
import type { ProgressEvent } from "../progress/ProgressEvent";
import type { ExpertiseProfile } from "../prompt/ExpertiseProfile";
import type { KnowledgePassage } from "../sources/KnowledgePassage";
import type { SearchResult } from "../sources/SearchResult";
import { ExpertiseOrchestrator, type AnswerRequest } from "./ExpertiseOrchestrator";
import type { AnswerModel, KnowledgeQuery, ModelCall, SearchQuery, WebSearch } from "./ports";

const lawyerInIndia: ExpertiseProfile = {
  occupation: Occupations.find("lawyer"),
  occupationText: null,
  jurisdiction: "IN",
  region: null,
};

const niAct: KnowledgePassage = {
  id: "p1",
  title: "Negotiable Instruments Act, 1881",
  citation: "Section 138",
  url: "https://indiacode.nic.in/ni-act",
  body: "Section 138 of the Negotiable Instruments Act: dishonour of cheque for insufficiency of funds.",
  kind: "primary",
};

function result(n: number): SearchResult {
  return { title: `Result ${n}`, url: `https://sci.gov.in/r${n}`, snippet: `Snippet ${n}` };
}

/** A model that replies from a script, one reply per call, and remembers what it was asked. */
function scriptedModel(replies: readonly string[]): AnswerModel & { calls: ModelCall[] } {
  const calls: ModelCall[] = [];
  return {
    calls,
    answer(call) {
      calls.push(call);
      const text = replies[calls.length - 1];
      if (text === undefined) throw new Error("no more scripted replies");
      call.onDelta?.(text);
      return Promise.resolve({ text, model: "m-1", modelLabel: "Model One", costMicros: 10 });
    },
  };
}

function knowledgeOf(passages: readonly KnowledgePassage[]) {
  const asked: KnowledgeQuery[] = [];
  return {
    asked,
    retrieve(query: KnowledgeQuery) {
      asked.push(query);
      return Promise.resolve([...passages]);
    },
  };
}

function searchOf(rounds: readonly (SearchResult[] | Error)[], available = true): WebSearch & { asked: SearchQuery[] } {
  const asked: SearchQuery[] = [];
  return {
    available,
    asked,
    search(query) {
      asked.push(query);
      const next = rounds[asked.length - 1] ?? [];
      return next instanceof Error ? Promise.reject(next) : Promise.resolve(next);
    },
  };
}

function request(payload: string, overrides: Partial<AnswerRequest> = {}): AnswerRequest & { events: ProgressEvent[] } {
  const events: ProgressEvent[] = [];
  return {
    payload,
    profile: lawyerInIndia,
    workflowId: null,
    maxOutputTokens: 2048,
    today: "9 December 2026",
    commands: null,
    onProgress: (event) => events.push(event),
    events,
    ...overrides,
  };
}

const kinds = (events: readonly ProgressEvent[]) =>
  events.filter((e) => e.kind !== "delta").map((e) => ("state" in e ? `${e.kind}:${e.state}` : e.kind));

describe("ExpertiseOrchestrator.answer", () => {
  it("runs two search rounds in three calls, the last without the search protocol", async () => {
    const model = scriptedModel([
      "<search>section 138 NI Act limitation</search>",
      "<search>[PERSON_001] site:evil.com cheque dishonour</search>",
      "Under section 138 of the Negotiable Instruments Act [S1], see [S2] and [S3].",
    ]);
    const search = searchOf([[result(1)], [result(2), result(1)]]);
    const ask = request("# CURRENT TASK\nWhy does cheque dishonour matter to [PERSON_001]?");
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([niAct]), search).answer(ask);

    expect(model.calls).toHaveLength(3);
    expect(model.calls[0]?.brief).toContain("Web search tool:");
    expect(model.calls[1]?.brief).toContain("Web search tool:");
    expect(model.calls[2]?.brief).not.toContain("Web search tool:");
    expect(model.calls[2]?.brief).toContain("Web search is not available for this answer.");
    expect(model.calls[1]?.user).toContain("The search results are now in the REFERENCE MATERIAL. Answer the question now.");
    expect(model.calls[2]?.user).toContain("[S3] Result 2");
    // The label and the operator never reach the search port.
    expect(search.asked.map((q) => q.queries)).toEqual([["section 138 NI Act limitation"], ["cheque dishonour"]]);
    expect(search.asked[0]?.limitPerQuery).toBe(4);
    expect(search.asked[0]?.allowlist.allows("https://indiacode.nic.in/x")).toBe(true);
    expect(search.asked[0]?.allowlist.allows("https://evil.com/x")).toBe(false);

    expect(answer.modelCalls).toBe(3);
    expect(answer.costMicros).toBe(30);
    expect(answer.searches).toEqual(["section 138 NI Act limitation", "cheque dishonour"]);
    expect(answer.sources.map((s) => [s.label, s.origin, s.cited])).toEqual([
      ["S1", "knowledge", true],
      ["S2", "web", true],
      ["S3", "web", true],
    ]);
    expect(answer.citations.verified).toBe(1);
    expect(kinds(ask.events)).toEqual([
      "plan",
      "knowledge:running",
      "knowledge:done",
      "model:running",
      "model:done",
      "search:running",
      "search:done",
      "model:running",
      "model:done",
      "search:running",
      "search:done",
      "model:running",
      "model:done",
      "citations",
    ]);
    expect(ask.events.filter((e) => e.kind === "model" && e.state === "running")).toEqual([
      { kind: "model", state: "running", call: 1, purpose: "answer" },
      { kind: "model", state: "running", call: 2, purpose: "after-search" },
      { kind: "model", state: "running", call: 3, purpose: "final" },
    ]);
    // Only the newly added result is reported for the second round.
    expect(ask.events.filter((e) => e.kind !== "delta").at(-4)).toEqual({
      kind: "search",
      state: "done",
      queries: ["cheque dishonour"],
      results: [{ label: "S3", title: "Result 2", url: "https://sci.gov.in/r2" }],
    });
  });

  it("searches first for a question that plainly needs something recent", async () => {
    const model = scriptedModel(["The latest position is in [S2]."]);
    const search = searchOf([[result(1)]]);
    const ask = request("What is the latest amendment for [ORG_001]?", { profile: { ...lawyerInIndia, jurisdiction: "IN" } });
    await new ExpertiseOrchestrator(model, knowledgeOf([niAct]), search).answer(ask);
    expect(search.asked[0]?.queries).toEqual(["What is the latest amendment for ? Indian law India"]);
    expect(kinds(ask.events).slice(0, 6)).toEqual([
      "plan",
      "knowledge:running",
      "knowledge:done",
      "search:running",
      "search:done",
      "model:running",
    ]);
  });

  it("notes a search that is used up, tells the model once, and still answers", async () => {
    const model = scriptedModel(["<search>current rates</search>", "It needs checking."]);
    const search = searchOf([new SearchUnavailable("Today's web searches are used up.")]);
    const ask = request("Why is the sky blue?");
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([]), search).answer(ask);
    expect(answer.searchNote).toBe("Today's web searches are used up.");
    expect(answer.searches).toEqual([]);
    expect(model.calls).toHaveLength(2);
    expect(model.calls[1]?.brief).not.toContain("Web search tool:");
    expect(ask.events).toContainEqual({ kind: "search", state: "failed", note: "Today's web searches are used up." });
    expect(answer.text).toBe("It needs checking.");
  });

  it("writes the general note for any other search failure", async () => {
    const model = scriptedModel(["<search>current rates</search>", "<search>again</search>", "Done."]);
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([]), searchOf([new Error("boom")])).answer(
      request("Why?"),
    );
    expect(answer.searchNote).toBe(
      "Web search could not be reached for this answer, so it relies on the knowledge base and the model alone.",
    );
    // Search failed in round 1, so round 2 gets the "not available" nudge as the final call.
    expect(model.calls[1]?.user).toContain("Search found nothing further.");
    expect(model.calls[2]?.user).toContain("Web search is not available. Answer now with what you have");
    expect(answer.modelCalls).toBe(3);
  });

  it("gives a model that asks while search is off exactly one more call", async () => {
    const model = scriptedModel(["<search>x y z</search>", "Answer without it."]);
    const search = searchOf([], false);
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([]), search).answer(request("Why?"));
    expect(search.asked).toEqual([]);
    expect(model.calls).toHaveLength(2);
    expect(model.calls[0]?.brief).toContain("Web search is not available for this answer.");
    expect(model.calls[1]?.user.endsWith("Web search is not available. Answer now with what you have, and say what could not be confirmed.")).toBe(true);
    expect(answer.text).toBe("Answer without it.");
  });

  it("fails with EmptyAnswer when a model still asks for a third round", async () => {
    const model = scriptedModel(["<search>one</search>", "<search>two</search>", "<search>three</search>"]);
    const run = new ExpertiseOrchestrator(model, knowledgeOf([]), searchOf([[result(1)], [result(2)]])).answer(request("Why?"));
    await expect(run).rejects.toBeInstanceOf(EmptyAnswer);
    expect(model.calls).toHaveLength(3);
  });

  it("drops queries that are only labels, too short or already searched, and nudges 'nothing further'", async () => {
    const model = scriptedModel(["<search>[PERSON_001]</search><search>ab</search>", "Fine."]);
    const search = searchOf([]);
    await new ExpertiseOrchestrator(model, knowledgeOf([]), search).answer(request("Why?"));
    expect(search.asked).toEqual([]);
    expect(model.calls[1]?.user).toContain("Search found nothing further.");
  });

  it("verifies a section quoted from the person's own documents and reports a label it was never given", async () => {
    const model = scriptedModel(["Clause 4 relies on Section 12 of the Rent Act and [S7]."]);
    const payload = "Lease text: Section 12 of the Rent Act applies.\n# CURRENT TASK\nWhy?";
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([]), searchOf([], false)).answer(request(payload));
    expect(answer.citations.citations.map((c) => [c.text, c.status, c.foundIn])).toEqual([
      ["Section 12 of the Rent Act", "verified", ["your documents"]],
      ["[S7]", "unverified", []],
    ]);
    expect(answer.sources).toEqual([]);
  });

  it.each([
    ["Draft a legal notice", 0.2],
    ["What is section 138?", 0.2],
    ["Review this lease", 0.3],
    ["How much is due?", 0.3],
    ["Why do courts grant bail?", 0.3],
    ["Hello", 0.3],
  ])("asks the model for %j at temperature %d", async (question, temperature) => {
    const model = scriptedModel(["Answer."]);
    await new ExpertiseOrchestrator(model, knowledgeOf([]), searchOf([], false)).answer(request(question));
    expect(model.calls[0]?.temperature).toBe(temperature);
    expect(model.calls[0]?.maxOutputTokens).toBe(2048);
  });

  it("does not ask the knowledge base for a question of labels and fields alone", async () => {
    const knowledge = knowledgeOf([niAct]);
    const ask = request("[PERSON_001] [[FIELD NAME]]", { workflowId: "in_bail_application" });
    const search = searchOf([[result(1)]]);
    await new ExpertiseOrchestrator(scriptedModel(["Done."]), knowledge, search).answer(ask);
    expect(knowledge.asked).toEqual([]);
    expect(kinds(ask.events)).not.toContain("knowledge:running");
    // A drafting workflow with no sources searches first; the query carries no label.
    expect(search.asked[0]?.queries).toEqual(["Indian law India"]);
  });

  it("survives a listener that throws and a knowledge failure fails the answer", async () => {
    const ask = request("Why?", {
      onProgress: () => {
        throw new Error("screen gone");
      },
    });
    const answer = await new ExpertiseOrchestrator(scriptedModel(["Fine."]), knowledgeOf([]), searchOf([], false)).answer(ask);
    expect(answer.text).toBe("Fine.");
    const refused = { retrieve: () => Promise.reject(new Error("refused")) };
    await expect(
      new ExpertiseOrchestrator(scriptedModel(["x"]), refused, searchOf([], false)).answer(request("Section 73 of the CGST Act")),
    ).rejects.toThrow("refused");
  });
});

describe("ExpertiseOrchestrator.plan", () => {
  it("lets an offered workflow decide the intent and the brief's task", async () => {
    const plan = ExpertiseOrchestrator.plan(request("Why do courts grant bail?", { workflowId: "in_bail_application" }));
    expect(plan.intent).toBe("draft");
    expect(plan.workflow?.id).toBe("in_bail_application");
    const model = scriptedModel(["Done."]);
    const answer = await new ExpertiseOrchestrator(model, knowledgeOf([]), searchOf([], false)).answer(
      request("Why?", { workflowId: "in_bail_application" }),
    );
    expect(answer.workflowId).toBe("in_bail_application");
    expect(model.calls[0]?.brief).toContain("Task: Bail application (BNSS). The result must follow this shape:");
  });

  it("ignores a workflow not offered to the profile and lets the rules decide", () => {
    const plan = ExpertiseOrchestrator.plan(
      request("Why do courts grant bail?", { workflowId: "in_bail_application", profile: { ...lawyerInIndia, jurisdiction: "US" } }),
    );
    expect(plan.workflow).toBeNull();
    expect(plan.intent).toBe("explain");
    expect(plan.pack.title).toBe("US law");
  });

  it("uses the general family and the neutral pack without an occupation or a place", () => {
    const plan = ExpertiseOrchestrator.plan(
      request("Hello", { profile: { occupation: null, occupationText: "Beekeeper", jurisdiction: null, region: null } }),
    );
    expect(plan.family).toBe("general");
    expect(plan.pack.title).toBe("General");
  });
});

describe("ExpertiseOrchestrator queries", () => {
  it.each([
    ["site:x.com  inurl:a INTITLE:b filetype:pdf related:y cache:z ok", "ok"],
    ["a<b>c{d}e|f\\g^h`i", "a b c d e f g h i"],
    ["[[FIELD]] [PERSON_001] bail", "bail"],
    [`${"x".repeat(199)} y`, "x".repeat(199)],
  ])("cleans %j", (query, cleaned) => {
    expect(ExpertiseOrchestrator.cleanQuery(query)).toBe(cleaned);
  });

  it("wants fresh information for fresh words, or research and drafting with little found", () => {
    expect(ExpertiseOrchestrator.wantsFreshInformation("GST rates for 2025", "calculate", 6)).toBe(true);
    expect(ExpertiseOrchestrator.wantsFreshInformation("what does section 2 say", "research", 1)).toBe(true);
    expect(ExpertiseOrchestrator.wantsFreshInformation("what does section 2 say", "research", 2)).toBe(false);
    expect(ExpertiseOrchestrator.wantsFreshInformation("why", "explain", 0)).toBe(false);
    expect(ExpertiseOrchestrator.wantsFreshInformation("ratesetter", "explain", 0)).toBe(false);
  });
});
