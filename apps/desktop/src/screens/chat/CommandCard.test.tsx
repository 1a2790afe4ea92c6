import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The host: its judgement of each command comes from `risks` (the host's own table is tested
// with the host); every other call is recorded and answers from `reply` (a plain stub; see
// LocalCommands.test.ts).
const calls: unknown[][] = [];
let reply: () => Promise<unknown>;
let judge: (command: string) => Promise<unknown>;
const risks: Record<string, { level: string; reason: string | null }> = {
  "mkdir ~/Invoices": { level: "change", reason: "changes files or installed software" },
  "rm -rf ~/old": { level: "danger", reason: "deletes files and folders" },
  "sudo ls /root": { level: "danger", reason: "needs administrator rights" },
};
vi.mock("../../bridge/invoke", () => ({
  invoke: (name: string, args: { command: string }) => {
    if (name === "command_assess") return judge(args.command);
    calls.push([name, args]);
    return reply();
  },
}));

import { CommandCard } from "./CommandCard";
import type { CommandResult } from "../../clients/localCommands";

const ok: CommandResult = { exitCode: 0, output: "a.txt\nb.txt", truncated: false, timedOut: false };

function card(command: string, options: { actionable?: boolean; disabled?: boolean } = {}) {
  const onShare = vi.fn();
  const view = render(
    <CommandCard
      command={command}
      actionable={options.actionable ?? true}
      disabled={options.disabled ?? false}
      onShare={onShare}
      shell="zsh"
    />,
  );
  return { onShare, view, region: screen.getByTestId("command-card") };
}

beforeEach(() => {
  calls.length = 0;
  reply = () => Promise.resolve(ok);
  judge = (command) => Promise.resolve(risks[command] ?? { level: "read", reason: null });
});
afterEach(cleanup);

describe("CommandCard", () => {
  it.each([
    ["ls -la ~/Documents", "Terminal command", "command-card-read"],
    ["mkdir ~/Invoices", "Terminal command · changes files", "command-card-change"],
    ["rm -rf ~/old", "Terminal command · deletes files and folders", "command-card-danger"],
  ])("heads %s with its risk", async (command, title, level) => {
    const { region } = card(command);
    await screen.findByRole("button", { name: "Run" });
    expect(region.textContent).toContain(title);
    expect(region.className).toContain(level);
    expect(screen.getByText(command).tagName).toBe("PRE");
    expect(screen.getByText("Runs in your home folder, as you, for up to two minutes.")).toBeTruthy();
  });

  it("runs on Run, shows the output, and shares it on the person's click", async () => {
    const { onShare } = card("ls");
    expect(calls).toEqual([]);
    fireEvent.click(await screen.findByRole("button", { name: "Run" }));
    expect(screen.getByText("Running…")).toBeTruthy();
    expect(calls).toEqual([["command_run", { command: "ls" }]]);
    expect(await screen.findByText("Finished.")).toBeTruthy();
    expect(screen.getByTestId("command-output").textContent).toBe("a.txt\nb.txt");
    expect(onShare).not.toHaveBeenCalled();
    const share = screen.getByRole("button", { name: "Share the output with Tessaline" });
    // The focus moves in an effect after the stage's text is in the page.
    await waitFor(() => expect(document.activeElement).toBe(share));
    expect(screen.getByText("Checked for personal details first, like a question.")).toBeTruthy();
    fireEvent.click(share);
    expect(onShare).toHaveBeenCalledWith("ls", ok);
    expect(screen.getByText("Output shared.")).toBeTruthy();
  });

  it.each([
    [{ exitCode: 3, output: "", truncated: false, timedOut: false }, "Ended with exit code 3.", "(no output)"],
    [{ exitCode: null, output: "x", truncated: false, timedOut: false }, "Ended with exit code unknown.", "x"],
    [
      { exitCode: null, output: "partial", truncated: true, timedOut: true },
      "Stopped after two minutes. The output was long and has been cut.",
      "partial",
    ],
  ])("states how a run ended: %j", async (result, status, output) => {
    reply = () => Promise.resolve(result);
    card("ls");
    fireEvent.click(await screen.findByRole("button", { name: "Run" }));
    expect(await screen.findByText(status)).toBeTruthy();
    expect(screen.getByTestId("command-output").textContent).toBe(output);
  });

  it("asks a second time for a dangerous command, and Cancel goes back", async () => {
    card("sudo ls /root");
    const run = await screen.findByRole("button", { name: "Run" });
    expect(run.className).toContain("button-danger");
    fireEvent.click(run);
    expect(screen.getByText("This command needs administrator rights. Run it anyway?")).toBeTruthy();
    expect(calls).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Run" })));
    fireEvent.click(screen.getByRole("button", { name: "Run" }));
    fireEvent.click(screen.getByRole("button", { name: "Yes, run it" }));
    expect(calls).toEqual([["command_run", { command: "sudo ls /root" }]]);
    expect(await screen.findByText("Finished.")).toBeTruthy();
  });

  it.each([
    [{ code: "vault_error", message: "the command could not be started: No such file or directory" }, "The command could not be run: the command could not be started: No such file or directory"],
    ["a plain failure", "The command could not be run: a plain failure"],
  ])("shows a failure in the card: %j", async (failure, message) => {
    reply = () => Promise.reject(failure);
    card("ls");
    fireEvent.click(await screen.findByRole("button", { name: "Run" }));
    expect((await screen.findByRole("alert")).textContent).toBe(message);
  });

  it("skips without running anything", async () => {
    card("ls");
    fireEvent.click(await screen.findByRole("button", { name: "Skip" }));
    expect(screen.getByText("Skipped. Nothing was run.")).toBeTruthy();
    expect(screen.queryByRole("button")).toBeNull();
    expect(calls).toEqual([]);
  });

  it("offers nothing under an older answer, and disables its buttons while busy", async () => {
    const { view } = card("ls", { actionable: false });
    await screen.findByText("Terminal command");
    expect(screen.queryByRole("button")).toBeNull();
    expect(screen.queryByText("Runs in your home folder, as you, for up to two minutes.")).toBeNull();
    view.unmount();
    const { region } = card("ls", { disabled: true });
    await screen.findByRole("button", { name: "Run" });
    for (const button of within(region).getAllByRole("button")) expect((button as HTMLButtonElement).disabled).toBe(true);
  });

  it("offers Run only once the host has judged the command, and says so when it could not", async () => {
    let answer: (risk: unknown) => void = () => undefined;
    judge = () => new Promise((resolve) => (answer = resolve));
    const { region, view } = card("rm -rf ~/old");
    expect(screen.getByText("Checking what this command does…")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Run" })).toBeNull();
    expect(region.className).toContain("command-card-checking");
    answer(risks["rm -rf ~/old"]);
    expect((await screen.findByRole("button", { name: "Run" })).className).toContain("button-danger");
    view.unmount();

    judge = () => Promise.reject({ code: "vault_error", message: "the vault is busy" });
    card("ls");
    expect((await screen.findByRole("alert")).textContent).toBe("The command could not be checked: the vault is busy");
    expect(screen.queryByRole("button", { name: "Run" })).toBeNull();
  });

  it("writes out the characters that would show differently from what runs", async () => {
    const command = "ls \u202Etxt.exe\u200B; echo a\u0000b";
    card(command);
    await screen.findByRole("button", { name: "Run" });
    expect(screen.getByTestId("command-card").querySelector("pre")?.textContent).toBe(
      "ls \\u202Etxt.exe\\u200B; echo a\\u0000b",
    );
  });

  it("names PowerShell for that shell", async () => {
    render(<CommandCard command="Get-ChildItem" actionable disabled={false} onShare={() => undefined} shell="powershell" />);
    expect(await screen.findByText("PowerShell command")).toBeTruthy();
  });
});
