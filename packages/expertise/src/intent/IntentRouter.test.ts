import { describe, expect, it } from "vitest";
import type { Intent } from "./Intent";
import { IntentRouter } from "./IntentRouter";

const cases: readonly (readonly [string, Intent])[] = [
  // One question per rule, as a person would ask it.
  ["Draft a bail application for my client [PERSON_001]", "draft"],
  ["Please review the lease in this workspace", "review"],
  ["How much stamp duty applies on this conveyance?", "calculate"],
  ["What is section 138 of the NI Act?", "research"],
  ["Why do courts grant bail?", "explain"],
  ["Hello there", "general"],
  // Order between rules: the earlier rule wins when two match.
  ["Write a reply to this notice under section 73", "draft"],
  ["Check the interest calculation", "review"],
  ["Calculate the penalty for late filing under the Act", "calculate"],
  ["Explain the latest amendment", "research"],
  ["What are the rules on gifts?", "explain"],
  ["Give me a template of an NDA", "draft"],
  ["format for a rent receipt", "draft"],
  ["What's wrong with this clause?", "review"],
  ["Summarize this judgment", "review"],
  ["§ 1983 claims", "research"],
  ["HOW DOES A TRUST WORK", "explain"],
  // The draft rule allows up to 80 characters between the verb and the document.
  [`Prepare ${"x".repeat(70)} letter`, "draft"],
  [`Prepare ${"x ".repeat(45)}letter`, "general"],
  // Near misses: words that contain a cue but are not the cue.
  ["The actor was redrafted", "general"],
  ["Rules of the game", "general"],
  ["articles of clothing", "general"],
  ["checked baggage allowances", "general"],
  ["whyever not", "general"],
  ["a draftsman's notes", "general"],
];

describe("IntentRouter", () => {
  it.each(cases)("routes %j to %s", (question, intent) => {
    expect(IntentRouter.route(question)).toBe(intent);
  });
});
