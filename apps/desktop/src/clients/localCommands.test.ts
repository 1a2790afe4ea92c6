import { beforeEach, describe, expect, it, vi } from "vitest";

const calls: unknown[][] = [];
let answer: () => Promise<unknown> = () => Promise.resolve(null);
vi.mock("../bridge/invoke", () => ({
  invoke: (...a: unknown[]) => {
    calls.push(a);
    return answer();
  },
}));

import { CommandRunFailed, LocalCommands } from "./localCommands";

beforeEach(() => {
  calls.length = 0;
});

describe("LocalCommands.run", () => {
  it("asks the host to run the command and answers its result", async () => {
    const result = { exitCode: 0, output: "a", truncated: false, timedOut: false };
    answer = () => Promise.resolve(result);
    expect(await LocalCommands.run("ls")).toEqual(result);
    expect(calls).toEqual([["command_run", { command: "ls" }]]);
  });

  it.each([
    [{ code: "vault_error", message: "that command is too long to run" }, "that command is too long to run"],
    ["invalid args `command` for command `command_run`: bad", "invalid args `command` for command `command_run`: bad"],
  ])("fails with the host's words: %j", async (failure, message) => {
    answer = () => Promise.reject(failure);
    const error = await LocalCommands.run("x").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandRunFailed);
    expect((error as Error).message).toBe(message);
  });
});

describe("LocalCommands", () => {
  it("writes for zsh, the shell the host runs every command in", () => {
    expect(LocalCommands.shell()).toBe("zsh");
  });

  it.each([
    ["I ran the command you suggested. It finished successfully.\n\n```", true],
    ["i ran the command you suggested.", false],
    ["Please: I ran the command you suggested", false],
  ])("knows a shared output: %s", (content, expected) => {
    expect(LocalCommands.isOutputTurn(content)).toBe(expected);
  });
});
