import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { ChatStore } from "../../state/chatStore";
import { ChatStoreProvider } from "../../state/ChatStoreProvider";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { WorkspacesScreen, workspaceTexts } from "./WorkspacesScreen";

const acme: WorkspaceRecord = { id: "w1", name: "Acme", description: "Lease dispute", createdAt: "2026-02-01T09:00:00Z", updatedAt: "u" };
const birch: WorkspaceRecord = { id: "w2", name: "Birch", description: " ", createdAt: "2026-02-02T09:00:00Z", updatedAt: "u" };
const refusal = { code: "vault_error", message: "the vault is busy" };

// The host as the screen sees it: a command (or engine method) answered from a table, or refused.
let host: Record<string, (args: Record<string, unknown>) => unknown>;
let calls: [string, Record<string, unknown>][];

beforeEach(() => {
  calls = [];
  host = {
    document_list: (args) => (args.workspaceId === "w1" ? [{ id: "d1" }] : [{ id: "d2" }, { id: "d3" }]),
    workspace_save: () => null,
    workspace_delete: () => null,
    dialog_confirm: () => true,
    "memory.forgetWorkspace": () => ({ forgotten: 2 }),
  };
  invoke.mockReset();
  invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const name = command === "engine_request" ? String(args.method) : command;
    calls.push([name, command === "engine_request" ? (args.params as Record<string, unknown>) : args]);
    const answer = host[name];
    if (!answer) throw refusal;
    return answer(args);
  });
});
afterEach(cleanup);

function show(props: Partial<Parameters<typeof WorkspacesScreen>[0]> = {}) {
  const handlers = { onChanged: vi.fn(), onActivate: vi.fn() };
  render(<WorkspacesScreen workspaces={[acme, birch]} active={null} {...handlers} {...props} />);
  return handlers;
}

const problem = () => screen.queryByTestId("workspaces-problem")?.textContent ?? null;
const card = (name: string) => screen.getByRole("heading", { name }).closest("li") as HTMLElement;
const called = (name: string) => calls.filter(([n]) => n === name).map(([, args]) => args);

describe("the workspaces screen", () => {
  it("shows each workspace's document count, and no count at all on any card when one read fails", async () => {
    show();
    await waitFor(() => expect(within(card("Acme")).getByTestId("document-count").textContent).toBe("1 document"));
    expect(within(card("Birch")).getByTestId("document-count").textContent).toBe("2 documents");
    expect(within(card("Acme")).getByText("Lease dispute")).toBeTruthy();
    expect(problem()).toBeNull();
    cleanup();

    host.document_list = (args) => {
      if (args.workspaceId === "w2") throw refusal;
      return [];
    };
    show();
    await waitFor(() => expect(problem()).toBe(workspaceTexts.countFailed));
    expect(screen.getAllByTestId("document-count").map((c) => c.textContent)).toEqual([
      "document count unavailable",
      "document count unavailable",
    ]);
  });

  it.each([
    ["en-IN", "started 1 Feb 2026"],
    ["en-US", "started Feb 1, 2026"],
    ["de-DE", "started 1. Feb. 2026"],
  ])("writes the day a workspace was started as %s does, the month in words", (locale, started) => {
    const language = vi.spyOn(window.navigator, "language", "get").mockReturnValue(locale);
    onTestFinished(() => language.mockRestore());
    show();
    expect(within(card("Acme")).getByText(started)).toBeTruthy();
  });

  it("says what a workspace is for when there are none yet", () => {
    show({ workspaces: [] });
    expect(screen.getByRole("heading", { name: "No workspaces yet" })).toBeTruthy();
  });

  it("creates a workspace from the trimmed name and description, and keeps the form when the vault refuses", async () => {
    const { onChanged } = show();
    const create = screen.getByRole("button", { name: "Create" }) as HTMLButtonElement;
    const nameField = screen.getByLabelText("Name, such as a client or project") as HTMLInputElement;
    fireEvent.change(nameField, { target: { value: "   " } });
    expect(create.disabled).toBe(true);

    host.workspace_save = () => {
      throw refusal;
    };
    fireEvent.change(nameField, { target: { value: "  Cedar Holdings " } });
    fireEvent.change(screen.getByLabelText("What it is for (optional)"), { target: { value: " Audit 2026 " } });
    fireEvent.click(create);
    await waitFor(() => expect(problem()).toBe(workspaceTexts.saveFailed));
    expect(nameField.value).toBe("  Cedar Holdings ");
    expect(onChanged).not.toHaveBeenCalled();

    host.workspace_save = () => null;
    fireEvent.click(create);
    await waitFor(() => expect(onChanged).toHaveBeenCalledOnce());
    const saved = called("workspace_save").at(-1)?.record as WorkspaceRecord;
    expect(saved).toMatchObject({ name: "Cedar Holdings", description: "Audit 2026" });
    expect(saved.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(saved.updatedAt).toBe(saved.createdAt);
    expect(new Date(saved.createdAt).toISOString()).toBe(saved.createdAt);
    expect(nameField.value).toBe("");
    expect(problem()).toBeNull();
  });

  it("renames with the trimmed name, and stays in rename mode when the vault refuses", async () => {
    const { onChanged } = show();
    fireEvent.click(within(card("Acme")).getByRole("button", { name: "Rename" }));
    const field = screen.getByLabelText("New name for Acme");
    host.workspace_save = () => {
      throw refusal;
    };
    fireEvent.change(field, { target: { value: " Acme Ltd " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(problem()).toBe(workspaceTexts.renameFailed));
    expect(screen.getByLabelText("New name for Acme")).toBeTruthy();

    host.workspace_save = () => null;
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledOnce());
    expect(called("workspace_save").at(-1)?.record).toMatchObject({ id: "w1", name: "Acme Ltd", createdAt: acme.createdAt });
    expect(screen.queryByLabelText("New name for Acme")).toBeNull();
  });

  it("points the app at a workspace, and marks the current one without offering it again", () => {
    const { onActivate } = show({ active: birch });
    expect(within(card("Birch")).getByText("Current")).toBeTruthy();
    expect(within(card("Birch")).queryByRole("button", { name: "Use this" })).toBeNull();
    fireEvent.click(within(card("Acme")).getByRole("button", { name: "Use this" }));
    expect(onActivate).toHaveBeenCalledWith(acme);
  });

  it.each([
    {
      name: "not confirmed: nothing is asked of the engine or the vault",
      confirm: false,
      failing: null,
      problem: null,
      asked: [] as string[],
    },
    {
      name: "the engine cannot forget: the vault keeps the workspace",
      confirm: true,
      failing: "memory.forgetWorkspace",
      problem: workspaceTexts.forgetFailed("Acme"),
      asked: ["memory.forgetWorkspace"],
    },
    {
      name: "the vault refuses after the engine forgot",
      confirm: true,
      failing: "workspace_delete",
      problem: workspaceTexts.deleteFailed("Acme"),
      asked: ["memory.forgetWorkspace", "workspace_delete"],
    },
  ])("deleting, $name", async ({ confirm, failing, problem: words, asked }) => {
    host.dialog_confirm = () => confirm;
    if (failing) delete host[failing];
    const { onChanged, onActivate } = show({ active: acme });
    fireEvent.click(within(card("Acme")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(called("dialog_confirm")).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));
    await waitFor(() => expect(problem()).toBe(words));
    expect(called("dialog_confirm")[0]?.message).toBe(workspaceTexts.deleteQuestion("Acme"));
    expect(calls.map(([n]) => n).filter((n) => n === "memory.forgetWorkspace" || n === "workspace_delete")).toEqual(asked);
    expect(onChanged).not.toHaveBeenCalled();
    expect(onActivate).not.toHaveBeenCalled();
  });

  it("deletes the active workspace engine first, points the app at Global memory and drops its open conversations", async () => {
    const store = new ChatStore({
      vault: {
        conversations: async () => [
          { id: "c1", workspaceId: "w1", title: "Rent", startedAt: "t" },
          { id: "c2", workspaceId: null, title: "Tax", startedAt: "t" },
        ],
      } as never,
      memory: {} as never,
    });
    await store.start();
    const handlers = { onChanged: vi.fn(), onActivate: vi.fn() };
    render(
      <ChatStoreProvider store={store}>
        <WorkspacesScreen workspaces={[acme, birch]} active={acme} {...handlers} />
      </ChatStoreProvider>,
    );
    fireEvent.click(within(card("Acme")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(handlers.onChanged).toHaveBeenCalledOnce());
    expect(calls.map(([n]) => n).filter((n) => n !== "document_list")).toEqual([
      "dialog_confirm",
      "memory.forgetWorkspace",
      "workspace_delete",
    ]);
    expect(called("memory.forgetWorkspace")[0]).toEqual({ workspaceId: "w1" });
    expect(called("workspace_delete")[0]).toEqual({ id: "w1" });
    expect(handlers.onActivate).toHaveBeenCalledWith(null);
    expect(store.current.conversations.map((c) => c.id)).toEqual(["c2"]);
  });
});
