import { AnswerNotes } from "@tessaline/expertise";
import { describe, expect, it } from "vitest";
import { ExchangeMemory } from "./exchangeMemory";

const notes = AnswerNotes.render(
  {
    intent: "general",
    packTitle: "Indian law",
    workflowId: null,
    sources: [{ label: "S1", title: "NI Act", url: null, citation: null, origin: "knowledge", cited: true }],
    citations: { verified: 1, unverified: 0, citations: [] },
    searches: [],
    searchNote: null,
    modelCalls: 1,
  },
  { privacy: "Nothing was hidden.", minutesSaved: 4 },
);

describe("ExchangeMemory", () => {
  it("keeps each answer with its own question, without notes or source markers", () => {
    const exchanges = ExchangeMemory.exchanges([
      { role: "user", content: "When must the cheque notice go out?" },
      { role: "assistant", content: `Within **30 days** of the bank's memo [S1].${notes}` },
      { role: "user", content: "And who signs it?" },
      { role: "assistant", content: "The payee or their advocate." },
      { role: "user", content: "Thanks, one more thing" },
    ]);
    expect(exchanges).toEqual([
      { question: "When must the cheque notice go out?", answer: "Within **30 days** of the bank's memo." },
      { question: "And who signs it?", answer: "The payee or their advocate." },
    ]);
    expect(ExchangeMemory.render(exchanges, ["Within **30 days** of the memo.", "The payee signs."])).toBe(
      "- **When must the cheque notice go out?** Within **30 days** of the memo.\n- **And who signs it?** The payee signs.",
    );
  });

  it.each([
    ["an answer with no question before it", [{ role: "assistant", content: "Filed." }], ["Filed."], "- Filed."],
    ["a blank summary", [{ role: "user", content: "Q" }, { role: "assistant", content: "A" }], ["  "], ""],
    [
      "a long question with stars, cut at a word",
      [{ role: "user", content: `${"word ".repeat(80)}**now**` }, { role: "assistant", content: "A" }],
      ["Said."],
      `- **${"word ".repeat(59)}word…** Said.`,
    ],
  ] as const)("renders %s", (_, turns, summaries, memory) => {
    expect(ExchangeMemory.render(ExchangeMemory.exchanges(turns), summaries)).toBe(memory);
  });
});
