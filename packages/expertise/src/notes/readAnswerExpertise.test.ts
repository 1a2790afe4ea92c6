import { describe, expect, it } from "vitest";
import { readAnswerExpertise } from "./readAnswerExpertise";

const whole = {
  intent: "research",
  packTitle: "Indian law",
  workflowId: null,
  sources: [{ label: "S1", title: "NI Act", url: null, citation: "Section 138", origin: "knowledge", cited: true }],
  citations: {
    citations: [{ text: "Section 138 of the NI Act", kind: "statute", status: "verified", foundIn: ["S1"] }],
    verified: 1,
    unverified: 0,
  },
  searches: [],
  searchNote: null,
  modelCalls: 1,
};

describe("readAnswerExpertise", () => {
  it("reads a whole expertise as it is, with or without saying whether a model wrote it", () => {
    expect(readAnswerExpertise(whole)).toEqual(whole);
    expect(readAnswerExpertise({ ...whole, writtenByModel: false })).toEqual({ ...whole, writtenByModel: false });
  });

  it("takes members left out as null where null is allowed", () => {
    const { workflowId: _w, searchNote: _s, ...rest } = whole;
    const source = { label: "S1", title: "NI Act", origin: "web", cited: false };
    expect(readAnswerExpertise({ ...rest, sources: [source] })).toEqual({
      ...whole,
      sources: [{ ...source, url: null, citation: null }],
    });
  });

  it.each([
    ["nothing", null],
    ["an unknown intent", { ...whole, intent: "chat" }],
    ["sources that are not a list", { ...whole, sources: {} }],
    ["a source without its cited flag", { ...whole, sources: [{ label: "S1", title: "t", origin: "web" }] }],
    ["a citation of an unknown kind", { ...whole, citations: { ...whole.citations, citations: [{ text: "x", kind: "law", status: "verified", foundIn: [] }] } }],
    ["a count that is not whole", { ...whole, citations: { ...whole.citations, verified: 1.5 } }],
    ["searches that are not texts", { ...whole, searches: [1] }],
    ["a written-by-model flag that is not true or false", { ...whole, writtenByModel: "no" }],
    ["no count of model calls", { ...whole, modelCalls: undefined }],
  ])("refuses %s", (_, value) => {
    expect(readAnswerExpertise(value)).toBeNull();
  });
});
