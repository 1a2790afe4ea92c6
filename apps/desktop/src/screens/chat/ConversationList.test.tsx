import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ConversationMatch, ConversationRecord, WorkspaceRecord } from "../../clients/vaultRecords";
import { ConversationList, type ConversationListProps } from "./ConversationList";

afterEach(cleanup);

const acme: WorkspaceRecord = { id: "w1", name: "Acme", description: "", createdAt: "c", updatedAt: "u" };
const lease: ConversationRecord = { id: "lease", workspaceId: "w1", title: "Lease for Unit 4", startedAt: "3" };
const untitled: ConversationRecord = { id: "fresh", workspaceId: "w1", title: "", startedAt: "2" };
const tax: ConversationRecord = { id: "tax", workspaceId: null, title: "Steuererklärung 2026", startedAt: "1" };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function showList(overrides: Partial<ConversationListProps> = {}) {
  const props: ConversationListProps = {
    open: true,
    toggle: vi.fn(),
    conversations: [lease, untitled, tax],
    activeId: null,
    workspaces: [acme],
    scope: "w1",
    setNextWorkspace: vi.fn(),
    onNewChat: vi.fn(),
    onSelect: vi.fn(),
    onDelete: vi.fn(),
    onRename: vi.fn(),
    search: vi.fn().mockResolvedValue([]),
    locked: false,
    scopeFixed: false,
    searchPauseMs: 0,
    ...overrides,
  };
  render(<ConversationList {...props} />);
  return props;
}

const titles = () => screen.queryAllByTestId("conversation-row").map((row) => row.querySelector(".rail-title")?.textContent);
const searchBox = () => screen.getByRole("searchbox", { name: "Search your chats" });

describe("the list of chats", () => {
  it("shows the chats of the place in use, and all of them on request", () => {
    showList();
    expect(titles()).toEqual(["Lease for Unit 4", "New chat"]);
    expect(screen.getByRole("list", { name: "Your chats in Acme" })).toBeTruthy();
    expect(screen.getByText(/1 more chat in other places\./)).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Show all chats" }));
    expect(titles()).toEqual(["Lease for Unit 4", "New chat", "Steuererklärung 2026"]);
    expect(screen.getByRole("button", { name: "All places" }).getAttribute("aria-pressed")).toBe("true");

    fireEvent.click(screen.getByRole("button", { name: "This place" }));
    expect(titles()).toHaveLength(2);
  });

  it("says when a place has no chats yet, apart from having none at all", () => {
    showList({ scope: null, conversations: [lease] });
    expect(screen.getByTestId("chat-list-empty").textContent).toBe("No chats in Global memory yet.");
    cleanup();
    showList({ conversations: [] });
    expect(screen.getByTestId("chat-list-empty").textContent).toBe("Your chats appear here and are kept between visits.");
  });

  it("says why the place cannot change once a chat has turns", () => {
    showList({ activeId: "lease", scopeFixed: true });
    const picker = screen.getByTestId("scope-picker");
    expect(picker).toHaveProperty("disabled", true);
    const note = document.getElementById(picker.getAttribute("aria-describedby") ?? "");
    expect(note?.textContent).toBe("This chat stays in Acme, where it was started. Start a new chat to ask somewhere else.");
  });
});

describe("searching the chats", () => {
  it("shows what the vault found, with where the words are, in the place in use or everywhere", async () => {
    const found: ConversationMatch[] = [
      { conversationId: "tax", inTitle: false, excerpt: "…die **Belege** für das Büro…" },
      { conversationId: "lease", inTitle: true, excerpt: null },
    ];
    const props = showList({ search: vi.fn().mockResolvedValue(found) });
    fireEvent.change(searchBox(), { target: { value: "  büro  " } });
    await waitFor(() => expect(titles()).toEqual(["Lease for Unit 4"]));
    expect(props.search).toHaveBeenLastCalledWith("büro");
    expect(screen.getByText(/1 more found in other places\./)).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "All places" }));
    expect(titles()).toEqual(["Lease for Unit 4", "Steuererklärung 2026"]);
    expect(screen.getByTestId("conversation-excerpt").textContent).toBe("…die Belege für das Büro…");

    fireEvent.keyDown(searchBox(), { key: "Escape" });
    expect(searchBox()).toHaveProperty("value", "");
    expect(titles()).toHaveLength(3);
  });

  it("never shows an answer for text that has since changed", async () => {
    const first = deferred<ConversationMatch[]>();
    const second = deferred<ConversationMatch[]>();
    const search = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    showList({ search });
    fireEvent.change(searchBox(), { target: { value: "lease" } });
    await waitFor(() => expect(search).toHaveBeenCalledTimes(1));
    fireEvent.change(searchBox(), { target: { value: "unit" } });
    await waitFor(() => expect(search).toHaveBeenCalledTimes(2));
    await act(async () => first.resolve([{ conversationId: "lease", inTitle: true, excerpt: null }]));
    expect(screen.getByRole("status").textContent).toBe("Searching your chats…");
    expect(titles()).toEqual([]);
    await act(async () => second.resolve([]));
    expect(screen.getByTestId("chat-list-empty").textContent).toBe("No chat in Acme matches that.");
  });

  it("says so when the vault cannot be searched, and a later search clears it", async () => {
    const search = vi
      .fn()
      .mockRejectedValueOnce({ code: "vault_error", message: "a stored value could not be unsealed" })
      .mockResolvedValue([]);
    showList({ search });
    fireEvent.change(searchBox(), { target: { value: "lease" } });
    expect((await screen.findByTestId("chat-search-problem")).textContent).toBe(
      "Tessaline could not search your chats in the vault. Try again.",
    );
    expect(screen.queryByTestId("chat-list-empty")).toBeNull();
    fireEvent.change(searchBox(), { target: { value: "leases" } });
    await screen.findByTestId("chat-list-empty");
    expect(screen.queryByTestId("chat-search-problem")).toBeNull();
  });
});

describe("renaming a chat", () => {
  it("renames from the keyboard, trimmed, and gives the focus back to Rename", () => {
    const props = showList();
    const rename = screen.getByRole("button", { name: "Rename Lease for Unit 4" });
    fireEvent.click(rename);
    const field = screen.getByRole("textbox", { name: "New name for Lease for Unit 4" });
    expect(document.activeElement).toBe(field);
    expect(field).toHaveProperty("value", "Lease for Unit 4");

    fireEvent.change(field, { target: { value: "   " } });
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", true);
    fireEvent.submit(field);
    expect(props.onRename).not.toHaveBeenCalled();

    fireEvent.change(field, { target: { value: "  Unit 4 notice period " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(props.onRename).toHaveBeenCalledWith("lease", "Unit 4 notice period");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Rename Lease for Unit 4" }));
  });

  it("leaves the name alone on Escape, and names an unnamed chat from an empty field", () => {
    const props = showList();
    fireEvent.click(screen.getByRole("button", { name: "Rename Lease for Unit 4" }));
    fireEvent.keyDown(screen.getByRole("textbox", { name: "New name for Lease for Unit 4" }), { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: /New name/ })).toBeNull();
    expect(props.onRename).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Rename New chat" }));
    const field = screen.getByRole("textbox", { name: "New name for New chat" });
    expect(field).toHaveProperty("value", "");
    fireEvent.change(field, { target: { value: "Deposit" } });
    fireEvent.click(within(field.closest("form")!).getByRole("button", { name: "Save" }));
    expect(props.onRename).toHaveBeenCalledWith("fresh", "Deposit");
  });
});
