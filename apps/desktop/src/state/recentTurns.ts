// The last few turns of a conversation, written into the text a question is sent with so a
// follow-up ("make it shorter") has something to follow. The block goes in before the privacy
// scan, so the turns are hidden exactly like the question.
import { AnswerNotes } from "@tessaline/expertise";

/** What the block needs of a turn. */
export interface TurnText {
  readonly role: string;
  readonly content: string;
}

const heading = "# RECENT CONVERSATION";
const currentTask = "# CURRENT TASK";
const cutMark = " […]";

/** Cut by characters, not UTF-16 units, so no character is split in half. */
function cut(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length <= limit ? text : characters.slice(0, limit).join("") + cutMark;
}

export const RecentTurns = {
  turns: 4,
  charactersPerTurn: 1500,

  /** The block, ending with a line break; empty when there is nothing to follow up on. */
  render(turns: readonly TurnText[]): string {
    const recent = turns.filter((turn) => turn.role === "user" || turn.role === "assistant").slice(-RecentTurns.turns);
    if (recent.length === 0) return "";
    const lines = recent.map((turn) => {
      // An old answer's notes and [S1] markers would now name other sources, so neither goes.
      const text = (turn.role === "assistant" ? AnswerNotes.forDocument(turn.content) : turn.content).trim();
      return `${turn.role === "user" ? "USER" : "ASSISTANT"}: ${cut(text, RecentTurns.charactersPerTurn)}`;
    });
    return [heading, ...lines, ""].join("\n");
  },

  /** The rendered pack with the block just before its last current-task heading. */
  insert(rendered: string, turns: readonly TurnText[]): string {
    const block = RecentTurns.render(turns);
    if (block === "") return rendered;
    const at = rendered.lastIndexOf(currentTask);
    if (at < 0) return `${rendered}${rendered.endsWith("\n") ? "\n" : "\n\n"}${block}`;
    return `${rendered.slice(0, at)}${block}\n${rendered.slice(at)}`;
  },
};
