import { AnswerNotes } from "@tessaline/expertise";
import { describe, expect, it } from "vitest";
import { RecentTurns } from "./recentTurns";

const user = (content: string) => ({ role: "user", content });
const assistant = (content: string) => ({ role: "assistant", content });

const pack = "# SYSTEM INSTRUCTIONS\nBe brief.\n\n# CURRENT TASK\nShorter, please.";

describe("RecentTurns", () => {
  it("keeps the last four turns, without an answer's notes or source markers", () => {
    const stored = `Section 138 applies [S1] within 30 days [S2, S3].${AnswerNotes.separator}- [S1] NI Act (cited)`;
    const turns = [user("one"), assistant("two"), { role: "system", content: "never" }, user("three"), assistant(stored), user("  five  "), assistant("six")];
    expect(RecentTurns.render(turns)).toBe(
      [
        "# RECENT CONVERSATION",
        "USER: three",
        "ASSISTANT: Section 138 applies within 30 days.",
        "USER: five",
        "ASSISTANT: six",
        "",
      ].join("\n"),
    );
  });

  it("cuts a long turn at 1,500 characters, never inside a character", () => {
    const long = "😀".repeat(2000);
    const line = RecentTurns.render([user(long)]).split("\n")[1] ?? "";
    expect(line).toBe(`USER: ${"😀".repeat(1500)} […]`);
    expect(RecentTurns.render([user("a".repeat(1500))])).not.toContain("[…]");
  });

  it.each([
    ["no history leaves the pack unchanged", pack, [], pack],
    [
      "the block goes before the last current-task heading, with a blank line",
      "# CURRENT TASK\nold\n\n# CURRENT TASK\nnew",
      [user("hi")],
      "# CURRENT TASK\nold\n\n# RECENT CONVERSATION\nUSER: hi\n\n# CURRENT TASK\nnew",
    ],
    ["a pack without the heading gets the block at its end", "Notes only.", [user("hi")], "Notes only.\n\n# RECENT CONVERSATION\nUSER: hi\n"],
  ])("insert: %s", (_name, rendered, turns, expected) => {
    expect(RecentTurns.insert(rendered, turns)).toBe(expected);
  });
});
