import { describe, expect, it } from "vitest";
import { CommandRequests, maxCommandCharacters } from "./CommandRequests";

describe("CommandRequests.parse", () => {
  it("splits the answer around the first run block", () => {
    expect(CommandRequests.parse("This lists your documents.  \n\n<run>\nls -la ~/Documents\n</run>\n\nThen tell me.")).toEqual({
      before: "This lists your documents.",
      command: "ls -la ~/Documents",
      after: "Then tell me.",
    });
  });

  it("offers only the first of two blocks, the rest is text after it", () => {
    expect(CommandRequests.parse("One.<RUN>pwd</Run> Between. <run>whoami</run> End.")).toEqual({
      before: "One.",
      command: "pwd",
      after: "Between. <run>whoami</run> End.",
    });
  });

  it.each([
    ["a fence with a language word", "<run>\n```bash\ndu -sh ~/Downloads\n```\n</run>", "du -sh ~/Downloads"],
    ["a fence without one", "<run>```\nls\n```  </run>", "ls"],
    ["a multi-line command", "<run>cd ~/x &&\n  ls</run>", "cd ~/x &&\n  ls"],
  ])("reads %s", (_case, answer, command) => {
    expect(CommandRequests.parse(answer)?.command).toBe(command);
  });

  it.each([
    ["no block", "Just an answer."],
    ["an unclosed block", "<run>ls"],
    ["an empty block", "Before <run>  \n </run> after"],
    ["a command one character too long", `<run>${"x".repeat(maxCommandCharacters + 1)}</run>`],
  ])("finds no command in %s", (_case, answer) => {
    expect(CommandRequests.parse(answer)).toBeNull();
  });

  it("counts characters, not UTF-16 units", () => {
    const longest = "😀".repeat(maxCommandCharacters);
    expect(CommandRequests.parse(`<run>${longest}</run>`)?.command).toBe(longest);
  });
});

describe("CommandRequests.outputMessage", () => {
  const tail = "Continue from this output. If another command is needed, propose the next one.";

  it("carries a successful run's output", () => {
    expect(CommandRequests.outputMessage("ls", { exitCode: 0, output: "a\nb", truncated: false, timedOut: false })).toBe(
      ["I ran the command you suggested. It finished successfully.", "", "```", "$ ls", "a\nb", "```", "", tail].join("\n"),
    );
  });

  it.each([
    [{ exitCode: 2, output: "", truncated: false, timedOut: false }, "It ended with exit code 2.", "(no output)", ""],
    [{ exitCode: null, output: "x", truncated: false, timedOut: false }, "It ended with exit code unknown.", "x", ""],
    [
      { exitCode: null, output: "y", truncated: true, timedOut: true },
      "It was stopped after the time limit.",
      "y",
      "(The output was longer and has been cut.)",
    ],
  ])("states how it ended: %j", (result, status, output, cut) => {
    expect(CommandRequests.outputMessage("cmd", result)).toBe(
      [`I ran the command you suggested. ${status}`, "", "```", "$ cmd", output, "```", cut, tail].join("\n"),
    );
  });
});
