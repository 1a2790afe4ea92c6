import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import type { Memory } from "../../engine/records";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { MemoryScreen, memoryTexts } from "./MemoryScreen";
import { globalSectionNote, workspaceSectionNote } from "./memorySections";

const acme: WorkspaceRecord = { id: "w1", name: "Acme", description: "", createdAt: "c", updatedAt: "u" };

function memory(id: string, content: string, workspaceId: string | null, extra: Partial<Memory> = {}): Memory {
  return { id, content, workspaceId, pinned: false, observationCount: 1, source: "chat", ...extra };
}

// The engine's memory as the screen reaches it through the host; methods can be made to fail.
let stored: Memory[];
let failing: Set<string>;
let calls: [string, Record<string, unknown>][];

beforeEach(() => {
  stored = [
    memory("m1", "Acme pays invoices quarterly.", "w1", { pinned: true, observationCount: 3 }),
    memory("m2", "Prefers plain English summaries.", null, { source: "" }),
    memory("m3", "The Fenwick matter is closed.", "gone"),
    memory("m4", "Acme's landlord is Harbour Estates.", "w1"),
  ];
  failing = new Set();
  calls = [];
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    if (command === "dialog_confirm") return true;
    const method = String(args.method);
    const params = args.params as Record<string, unknown>;
    calls.push([method, params]);
    if (failing.has(method) || failing.has(`${method}:${String(params.memoryId)}`)) {
      throw { code: "engine_error", message: "The engine could not do that." };
    }
    switch (method) {
      case "memory.search":
        return { memories: stored };
      case "memory.pin":
        stored = stored.map((m) => (m.id === params.memoryId ? { ...m, pinned: params.pinned as boolean } : m));
        return {};
      case "memory.edit":
        stored = stored.map((m) => (m.id === params.memoryId ? { ...m, content: params.content as string } : m));
        return {};
      case "memory.forget":
        stored = stored.filter((m) => m.id !== params.memoryId);
        return { forgotten: 1 };
      default:
        throw new Error(`unexpected ${method}`);
    }
  });
});
afterEach(cleanup);

async function open() {
  render(<MemoryScreen workspaces={[acme]} />);
  expect(screen.getByText("Reading what is remembered…")).toBeTruthy();
  await waitFor(() => expect(screen.queryByText("Reading what is remembered…")).toBeNull());
}

const problem = () => screen.queryByTestId("memory-problem")?.textContent ?? null;
const sections = () =>
  screen.queryAllByTestId("memory-section").map((s) => ({
    title: within(s).getByRole("heading", { level: 2 }).textContent,
    contents: within(s)
      .queryAllByTestId("memory-card")
      .map((c) => c.querySelector(".place-content")?.textContent),
  }));
const cardOf = (content: string) => screen.getByText(content).closest("li") as HTMLElement;
const reads = () => calls.filter(([m]) => m === "memory.search").length;

describe("the memory screen", () => {
  it("groups what is remembered by place, in the order places first appear, with a deleted workspace named as such", async () => {
    await open();
    expect(calls[0]).toEqual(["memory.search", { text: "", limit: 200 }]);
    expect(sections()).toEqual([
      { title: "Acme", contents: ["Acme pays invoices quarterly.", "Acme's landlord is Harbour Estates."] },
      { title: "Global memory", contents: ["Prefers plain English summaries."] },
      { title: "A deleted workspace", contents: ["The Fenwick matter is closed."] },
    ]);
    expect(screen.getAllByText(workspaceSectionNote)).toHaveLength(2);
    expect(screen.getByText(globalSectionNote)).toBeTruthy();
    const kept = cardOf("Acme pays invoices quarterly.");
    expect(within(kept).getByText("Kept")).toBeTruthy();
    expect(within(kept).getByText("Seen 3 times")).toBeTruthy();
    expect(within(kept).getByRole("button", { name: "Unpin" })).toBeTruthy();
    expect(within(cardOf("Prefers plain English summaries.")).getByText("no source recorded")).toBeTruthy();
    expect(within(cardOf("Acme's landlord is Harbour Estates.")).queryByText(/^Seen/)).toBeNull();
    expect(screen.getByRole("button", { name: "Forget all 2" })).toBeTruthy();
  });

  it("shows a memory made from a conversation as Markdown, its questions in bold, never raw stars", async () => {
    stored = [memory("m5", "- **When is rent due?** On the first of the month.\n- **Who pays?** The tenant.", null)];
    await open();
    const card = (await screen.findAllByTestId("memory-card"))[0]!;
    expect(card.textContent).not.toContain("**");
    expect(Array.from(card.querySelectorAll(".place-content li strong"), (b) => b.textContent)).toEqual([
      "When is rent due?",
      "Who pays?",
    ]);
  });

  it("searches what was read, ignoring case, without asking the engine again", async () => {
    await open();
    const search = screen.getByLabelText("Search what Tessaline remembers");
    fireEvent.change(search, { target: { value: "  ACME " } });
    expect(sections().map((s) => s.title)).toEqual(["Acme"]);
    fireEvent.change(search, { target: { value: "nothing like this" } });
    expect(screen.getByRole("heading", { name: "Nothing matches that" })).toBeTruthy();
    expect(reads()).toBe(1);
  });

  it("tells an empty memory from a failed read", async () => {
    stored = [];
    await open();
    expect(screen.getByRole("heading", { name: "Nothing remembered yet" })).toBeTruthy();
    cleanup();

    failing.add("memory.search");
    await open();
    expect(problem()).toBe(memoryTexts.readFailed);
    expect(screen.queryByTestId("memory-empty")).toBeNull();
  });

  it("pins, edits and forgets, reading again after each; a failed edit keeps the text open", async () => {
    await open();
    fireEvent.click(within(cardOf("Acme's landlord is Harbour Estates.")).getByRole("button", { name: "Pin" }));
    await waitFor(() => expect(within(cardOf("Acme's landlord is Harbour Estates.")).getByText("Kept")).toBeTruthy());
    expect(calls).toContainEqual(["memory.pin", { memoryId: "m4", pinned: true }]);

    fireEvent.click(within(cardOf("Prefers plain English summaries.")).getByRole("button", { name: "Edit" }));
    const text = screen.getByLabelText("What Tessaline remembers");
    fireEvent.change(text, { target: { value: "Prefers British English summaries." } });
    failing.add("memory.edit");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(problem()).toBe(memoryTexts.editFailed));
    expect((screen.getByLabelText("What Tessaline remembers") as HTMLTextAreaElement).value).toBe(
      "Prefers British English summaries.",
    );

    failing.delete("memory.edit");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    // The open editor's textarea carries the same words, so the card is looked for once it is closed.
    await waitFor(() => {
      expect(screen.queryByLabelText("What Tessaline remembers")).toBeNull();
      expect(screen.getByText("Prefers British English summaries.")).toBeTruthy();
    });
    // The read after the change succeeded, which clears the earlier failure.
    expect(problem()).toBeNull();

    failing.add("memory.forget");
    fireEvent.click(within(cardOf("The Fenwick matter is closed.")).getByRole("button", { name: "Forget" }));
    await waitFor(() => expect(problem()).toBe(memoryTexts.forgetFailed));
    failing.delete("memory.forget");
    fireEvent.click(within(cardOf("The Fenwick matter is closed.")).getByRole("button", { name: "Forget" }));
    await waitFor(() => expect(screen.queryByText("The Fenwick matter is closed.")).toBeNull());
    expect(sections().map((s) => s.title)).toEqual(["Acme", "Global memory"]);
  });

  it("forgets a whole section at once, and shows what is left read again when one forget fails", async () => {
    await open();
    failing.add("memory.forget:m4");
    fireEvent.click(screen.getByRole("button", { name: "Forget all 2" }));
    await waitFor(() => expect(problem()).toBe(memoryTexts.forgetAllFailed("Acme")));
    expect(invoke).toHaveBeenCalledWith("dialog_confirm", {
      message: memoryTexts.forgetAllQuestion("Acme"),
    });
    expect(reads()).toBe(2);
    // Acme's one memory left is now read last, and its section moves with it.
    expect(sections().map((s) => s.title)).toEqual(["Global memory", "A deleted workspace", "Acme"]);
    expect(sections()[2]?.contents).toEqual(["Acme's landlord is Harbour Estates."]);
  });
});
