// Judging and running a command an answer suggested, on this computer, through the host. The
// host reads the command as its shell will and says how risky it is; nothing here runs on its
// own: the command card calls `run` only after the person clicked Run.
import type { CommandResult, CommandRisk } from "@tessaline/contracts";
import { outputMessageOpening, type CommandShell } from "@tessaline/expertise";
import { host } from "../bridge/host";

export type { CommandResult, CommandRisk };

/** The host refused or could not start the command; the message is the host's own words. */
export class CommandRunFailed extends Error {
  constructor(message: string) {
    super(message);
    this.name = "CommandRunFailed";
  }
}

/** The command error's message, or the failure's text when it carries none. */
function failureText(failure: unknown): string {
  if (failure !== null && typeof failure === "object") {
    const { message } = failure as { message?: unknown };
    if (typeof message === "string" && message !== "") return message;
  }
  return String(failure);
}

export const LocalCommands = {
  /** How risky the host judges the command; fails with the host's words. */
  async assess(command: string): Promise<CommandRisk> {
    try {
      return await host.command_assess({ command });
    } catch (failure) {
      throw new CommandRunFailed(failureText(failure));
    }
  },

  async run(command: string): Promise<CommandResult> {
    try {
      return await host.command_run({ command });
    } catch (failure) {
      throw new CommandRunFailed(failureText(failure));
    }
  },

  /** The shell answers should write for: the one the host runs every command in. */
  shell(): CommandShell {
    return "zsh";
  },

  /** Whether a person's turn is a command's output they shared. */
  isOutputTurn(content: string): boolean {
    return content.startsWith(outputMessageOpening);
  },
};
