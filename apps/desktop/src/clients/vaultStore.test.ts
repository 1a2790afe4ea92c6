import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { VaultStore } from "./vaultStore";
import type { ConversationRecord, ConversationTurnRecord, WorkspaceRecord } from "./vaultRecords";

const workspace: WorkspaceRecord = {
  id: "w1",
  name: "Acme",
  description: "",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
};
const conversation: ConversationRecord = { id: "c1", workspaceId: null, title: "T", startedAt: "s" };
const turn: ConversationTurnRecord = {
  id: "t1",
  conversationId: "c1",
  role: "user",
  content: "hello",
  model: null,
  occurredAt: "o",
};

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue(null);
});

describe("VaultStore", () => {
  // Every method, the one command it calls and the argument object it sends.
  const calls: [string, () => Promise<unknown>, string, Record<string, unknown> | undefined][] = [
    ["workspaces", () => VaultStore.workspaces(), "workspace_list", undefined],
    ["saveWorkspace", () => VaultStore.saveWorkspace(workspace), "workspace_save", { record: workspace }],
    ["deleteWorkspace", () => VaultStore.deleteWorkspace("w1"), "workspace_delete", { id: "w1" }],
    ["documents", () => VaultStore.documents(null), "document_list", { workspaceId: null }],
    [
      "beginDocument",
      () => VaultStore.beginDocument({ path: "/tmp/a.pdf", workspaceId: "w1", allowOcr: false }),
      "document_begin",
      { path: "/tmp/a.pdf", workspaceId: "w1", allowOcr: false },
    ],
    [
      "rescanDocument",
      () => VaultStore.rescanDocument({ scanId: "s1", workspaceId: null, mode: "fast" }),
      "document_rescan",
      { scanId: "s1", workspaceId: null, mode: "fast" },
    ],
    [
      "commitDocument",
      () => VaultStore.commitDocument({ scanId: "s1", workspaceId: "w1" }),
      "document_commit",
      { scanId: "s1", workspaceId: "w1" },
    ],
    ["deleteDocument", () => VaultStore.deleteDocument("doc-s1"), "document_delete", { id: "doc-s1" }],
    [
      "scanOutbound",
      () => VaultStore.scanOutbound({ text: "hi", workspaceId: "w1", mode: null }),
      "chat_scan",
      { text: "hi", workspaceId: "w1", mode: null },
    ],
    ["conversations", () => VaultStore.conversations(), "conversation_list", undefined],
    ["saveConversation", () => VaultStore.saveConversation(conversation), "conversation_save", { record: conversation }],
    ["deleteConversation", () => VaultStore.deleteConversation("c1"), "conversation_delete", { id: "c1" }],
    ["appendTurn", () => VaultStore.appendTurn(turn), "conversation_append_turn", { record: turn }],
    ["turns", () => VaultStore.turns("c1"), "conversation_turns", { conversationId: "c1" }],
    [
      "saveProtectedTerms",
      () => VaultStore.saveProtectedTerms("global", ["Acme"]),
      "protected_terms_save",
      { scope: "global", terms: ["Acme"] },
    ],
    ["protectedTerms", () => VaultStore.protectedTerms("w1"), "protected_terms_load", { scope: "w1" }],
    ["termsInEffect", () => VaultStore.termsInEffect("w1"), "protected_terms_in_effect", { workspaceId: "w1" }],
    ["writeSetting", () => VaultStore.writeSetting("ui.threads_open", "open"), "setting_write", { key: "ui.threads_open", value: "open" }],
    ["readSetting", () => VaultStore.readSetting("chat.commands"), "setting_read", { key: "chat.commands" }],
  ];

  it.each(calls)("%s calls its one command with its arguments", async (_name, run, command, args) => {
    await run();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke.mock.calls[0]).toEqual(args === undefined ? [command] : [command, args]);
  });

  it.each(calls)("%s lets the host's failure through unchanged", async (_name, run) => {
    const failure = { code: "vault_error", message: "the vault is busy" };
    invoke.mockRejectedValue(failure);
    await expect(run()).rejects.toBe(failure);
  });

  it("passes an argument error's plain string through as it came", async () => {
    invoke.mockRejectedValue("invalid args `record` for command `workspace_save`: missing field `name`");
    await expect(VaultStore.saveWorkspace(workspace)).rejects.toBe(
      "invalid args `record` for command `workspace_save`: missing field `name`",
    );
  });

  it("answers what the host answered", async () => {
    invoke.mockResolvedValueOnce([workspace]);
    expect(await VaultStore.workspaces()).toEqual([workspace]);
    invoke.mockResolvedValueOnce(null);
    expect(await VaultStore.readSetting("chat.preferred_model")).toBeNull();
    invoke.mockResolvedValueOnce(null);
    expect(await VaultStore.saveWorkspace(workspace)).toBeUndefined();
  });

  it("sends a restore request wrapped in `request` and answers its text", async () => {
    invoke.mockResolvedValue({ text: "Jane Doe signed." });
    const request = { scanId: "s1", conversationId: "c1", text: "[PERSON_001] signed." };
    expect(await VaultStore.restoreAnswer(request)).toBe("Jane Doe signed.");
    expect(invoke).toHaveBeenCalledWith("chat_restore", { request });
  });

  it("sends a copy of the hidden words, so later changes to the list do not travel", async () => {
    const terms = ["Acme"];
    await VaultStore.saveProtectedTerms("global", terms);
    const sent = (invoke.mock.calls[0]?.[1] as { terms: string[] }).terms;
    expect(sent).toEqual(["Acme"]);
    expect(sent).not.toBe(terms);
  });
});
