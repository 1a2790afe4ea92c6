import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

// The host judges every command as reading; nothing else is called here.
vi.mock("../../bridge/invoke", () => ({
  invoke: (name: string) =>
    name === "command_assess" ? Promise.resolve({ level: "read", reason: null }) : Promise.reject(new Error("not in this test")),
}));

import { answerForSaving } from "./answerForSaving";
import { AssistantContent } from "./AssistantContent";

afterEach(cleanup);

const answer = "This lists your documents.\n\n<run>\n```zsh\nls -la ~/Documents\n```\n</run>\n\nTell me what you see.";

function show(content: string, isLast = true) {
  return render(<AssistantContent content={content} isLast={isLast} busy={false} onShareOutput={() => undefined} />);
}

describe("AssistantContent", () => {
  it("shows the text before, the card, and the text after in place of the run block", async () => {
    const { container } = show(answer);
    expect(container.textContent).not.toContain("<run>");
    const text = container.textContent ?? "";
    expect(text.indexOf("This lists your documents.")).toBeLessThan(text.indexOf("Terminal command"));
    expect(text.indexOf("Terminal command")).toBeLessThan(text.indexOf("Tell me what you see."));
    expect(screen.getByText("ls -la ~/Documents").tagName).toBe("PRE");
    expect(await screen.findByRole("button", { name: "Run" })).toBeTruthy();
  });

  it("offers no Run under an older answer", () => {
    show(answer, false);
    expect(screen.getByTestId("command-card")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Run" })).toBeNull();
  });

  it.each([
    ["an empty block", "Look: <run> </run> done."],
    ["a command of 2,001 characters", `Look: <run>${"x".repeat(2001)}</run>`],
  ])("shows %s as the answer, without a card", (_case, content) => {
    show(content);
    expect(screen.queryByTestId("command-card")).toBeNull();
  });
});

describe("answerForSaving", () => {
  it("saves the command as a fenced code block between the texts", () => {
    expect(answerForSaving(answer)).toBe(
      "This lists your documents.\n\n```\nls -la ~/Documents\n```\n\nTell me what you see.",
    );
    expect(answerForSaving("No command here.")).toBe("No command here.");
  });
});
