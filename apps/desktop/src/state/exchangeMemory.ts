// What a conversation leaves in the engine's memory: each question kept with the answer that
// replied to it. Summarising the turns as one text let the summary join one exchange's question
// to another's answer, and carried the answers' notes and Markdown marks into the memory.
import { AnswerNotes } from "@tessaline/expertise";

export interface ExchangeTurn {
  readonly role: "user" | "assistant";
  readonly content: string;
}

export interface Exchange {
  /** The question, or null when the answer has none before it among the turns given. */
  readonly question: string | null;
  /** The answer without its notes or source markers. */
  readonly answer: string;
}

const questionLength = 300;

/** One line of text, cut at a word boundary when long. */
function oneLine(text: string, limit: number): string {
  const flat = text.replace(/\s+/g, " ").trim();
  if (flat.length <= limit) return flat;
  const cut = flat.lastIndexOf(" ", limit);
  return `${flat.slice(0, cut > 0 ? cut : limit)}…`;
}

export const ExchangeMemory = {
  /** Each answer with the question just before it; a question with no answer yet is left out. */
  exchanges(turns: readonly ExchangeTurn[]): Exchange[] {
    const found: Exchange[] = [];
    let question: string | null = null;
    for (const turn of turns) {
      if (turn.role === "user") {
        question = turn.content;
        continue;
      }
      const answer = AnswerNotes.forDocument(turn.content);
      if (answer !== "") found.push({ question, answer });
      question = null;
    }
    return found;
  },

  /**
   * The memory's Markdown: one item per exchange, the question in bold and then what its own
   * answer said (`summaries`, one per exchange, in order). Blank summaries are left out.
   */
  render(exchanges: readonly Exchange[], summaries: readonly string[]): string {
    return exchanges
      .map((exchange, index) => {
        const said = (summaries[index] ?? "").replace(/\s+/g, " ").trim();
        if (said === "") return "";
        const asked = exchange.question === null ? "" : oneLine(exchange.question, questionLength);
        // Stars in the question would end the bold early; they are marks, not words.
        return asked === "" ? `- ${said}` : `- **${asked.replaceAll("*", "")}** ${said}`;
      })
      .filter((line) => line !== "")
      .join("\n");
  },
};
