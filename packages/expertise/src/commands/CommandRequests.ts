import type { CommandResult } from "@tessaline/contracts";

/** A command an answer proposes, with the answer's text around its run block. */
export interface ProposedCommand {
  /** The answer before the run block, trailing whitespace removed. */
  readonly before: string;
  readonly command: string;
  /** The answer after the run block, leading whitespace removed. */
  readonly after: string;
}

/** The longest command offered, in characters; the host refuses longer ones too. */
export const maxCommandCharacters = 2000;

/** How a shared output begins; the transcript folds turns that begin this way. */
export const outputMessageOpening = "I ran the command you suggested";

const runBlock = /<run>\s*([\s\S]*?)\s*<\/run>/i;
const openingFence = /^```[A-Za-z]*\r?\n/;
const closingFence = /\r?\n```\s*$/;

function status(result: CommandResult): string {
  if (result.timedOut) return "It was stopped after the time limit.";
  if (result.exitCode === 0) return "It finished successfully.";
  return `It ended with exit code ${result.exitCode === null ? "unknown" : String(result.exitCode)}.`;
}

export const CommandRequests = {
  /** The first run block's command (one per answer: the next waits for this one's output). */
  parse(answer: string): ProposedCommand | null {
    const match = runBlock.exec(answer);
    if (match === null) return null;
    const command = CommandRequests.unfence(match[1] ?? "");
    // Characters, not UTF-16 units, as the host counts them.
    if (command === "" || [...command].length > maxCommandCharacters) return null;
    return {
      before: answer.slice(0, match.index).trimEnd(),
      command,
      after: answer.slice(match.index + match[0].length).trimStart(),
    };
  },

  /** The text without a code fence around it: models sometimes fence the command in the block. */
  unfence(text: string): string {
    return text.trim().replace(openingFence, "").replace(closingFence, "").trim();
  },

  /** The person's next turn carrying the output back, kept plain so the model reads it as data. */
  outputMessage(command: string, result: CommandResult): string {
    return [
      `${outputMessageOpening}. ${status(result)}`,
      "",
      "```",
      `$ ${command}`,
      result.output === "" ? "(no output)" : result.output,
      "```",
      result.truncated ? "(The output was longer and has been cut.)" : "",
      "Continue from this output. If another command is needed, propose the next one.",
    ].join("\n");
  },
};
