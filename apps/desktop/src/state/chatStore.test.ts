import { describe, expect, it, vi } from "vitest";
import { ChatStore, chatStoreTexts } from "./chatStore";
import type { ConversationRecord, ConversationTurnRecord } from "../clients/vaultRecords";

type Operation = "conversations" | "turns" | "saveConversation" | "deleteConversation" | "appendTurn" | "deleteTurns";

/** An in-memory vault whose commands can be made to fail one by one. */
function fakeVault(listed: ConversationRecord[] = []) {
  const conversations = new Map(listed.map((c) => [c.id, c]));
  const turns: ConversationTurnRecord[] = [];
  const failing = new Set<Operation>();
  const check = (operation: Operation) => {
    if (failing.has(operation)) return Promise.reject({ code: "vault_error", message: "the vault is busy" });
    return Promise.resolve();
  };
  return {
    failing,
    conversations: conversations,
    storedTurns: turns,
    client: {
      conversations: async () => (await check("conversations"), [...conversations.values()]),
      turns: async (id: string) => (await check("turns"), turns.filter((t) => t.conversationId === id)),
      saveConversation: async (record: ConversationRecord) => {
        await check("saveConversation");
        conversations.set(record.id, record);
      },
      deleteConversation: async (id: string) => {
        await check("deleteConversation");
        conversations.delete(id);
      },
      appendTurn: async (record: ConversationTurnRecord) => {
        await check("appendTurn");
        turns.push(record);
      },
      deleteTurns: async (conversationId: string, ids: readonly string[]) => {
        await check("deleteTurns");
        const kept = turns.filter((t) => t.conversationId !== conversationId || !ids.includes(t.id));
        turns.splice(0, turns.length, ...kept);
      },
    },
  };
}

function fakeMemory(summary = "They discussed the cheque.") {
  return { summarise: vi.fn().mockResolvedValue(summary), remember: vi.fn().mockResolvedValue(undefined) };
}

function makeStore(vault = fakeVault(), memory = fakeMemory()) {
  let n = 0;
  const store = new ChatStore({
    vault: vault.client,
    memory,
    newId: () => `id-${++n}`,
    now: () => new Date("2026-03-01T10:00:00Z"),
  });
  return { store, vault, memory };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const older: ConversationRecord = { id: "old", workspaceId: "ws-1", title: "Lease review", startedAt: "2026-01-01T00:00:00Z" };

describe("ChatStore", () => {
  it("lists the vault's conversations, with those started in this run at the front", async () => {
    const { store } = makeStore(fakeVault([older]));
    expect(store.current.loading).toBe(true);
    const id = await store.startNew(null);
    await store.start();
    expect(store.current.conversations.map((c) => c.id)).toEqual([id, "old"]);
    expect(store.current.loading).toBe(false);
  });

  it("names a conversation after its first question only, cut to 60 characters", async () => {
    const { store, vault } = makeStore();
    await store.start();
    const id = await store.startNew("ws-1");
    expect(store.current.activeId).toBe(id);
    await store.append(id, { role: "user", content: `   ${"Q".repeat(70)}  `, model: null });
    await flush();
    await store.append(id, { role: "user", content: "A later question", model: null });
    await flush();
    expect(store.current.conversations[0]?.title).toBe("Q".repeat(60));
    expect(vault.conversations.get(id)?.title).toBe("Q".repeat(60));
    expect(store.current.turns.map((t) => t.role)).toEqual(["user", "user"]);
    expect(vault.storedTurns.map((t) => t.conversationId)).toEqual([id, id]);
  });

  it("files a turn in a conversation off screen without touching the visible transcript", async () => {
    const vault = fakeVault([older]);
    const { store } = makeStore(vault);
    await store.start();
    const shown = await store.startNew(null);
    await store.append("old", { role: "assistant", content: "Filed elsewhere.", model: "Tessaline Large" });
    expect(store.current.activeId).toBe(shown);
    expect(store.current.turns).toEqual([]);
    expect(vault.storedTurns).toMatchObject([{ conversationId: "old", content: "Filed elsewhere.", model: "Tessaline Large" }]);
  });

  it("keeps a turn appended while the conversation's stored turns are still being read", async () => {
    const vault = fakeVault([older]);
    vault.storedTurns.push({ id: "t0", conversationId: "old", role: "user", content: "Earlier", model: null, occurredAt: "x" });
    const { store } = makeStore(vault);
    store.select("old");
    await store.append("old", { role: "user", content: "Now", model: null });
    await flush();
    expect(store.current.turns.map((t) => t.content)).toEqual(["Earlier", "Now"]);
  });

  it("drops a turn read that finishes after another conversation was selected", async () => {
    const vault = fakeVault([older]);
    vault.storedTurns.push({ id: "t0", conversationId: "old", role: "user", content: "Earlier", model: null, occurredAt: "x" });
    const { store } = makeStore(vault);
    store.select("old");
    store.select(null);
    await flush();
    expect(store.current.turns).toEqual([]);
  });

  it.each<[string, Operation, (store: ChatStore) => Promise<unknown>, string, (store: ChatStore) => void]>([
    ["the list", "conversations", (s) => s.start(), chatStoreTexts.listFailed, (s) => expect(s.current.loading).toBe(false)],
    [
      "a conversation's turns",
      "turns",
      async (s) => (s.select("old"), await flush()),
      chatStoreTexts.turnsFailed,
      (s) => expect(s.current.turns).toEqual([]),
    ],
    ["a new conversation", "saveConversation", (s) => s.startNew(null), chatStoreTexts.saveFailed, (s) => expect(s.current.activeId).toBe("id-1")],
    [
      "a deletion",
      "deleteConversation",
      (s) => s.remove("old"),
      chatStoreTexts.deleteFailed,
      (s) => expect(s.current.conversations.map((c) => c.id)).toContain("old"),
    ],
    ["a rename", "saveConversation", (s) => s.rename("old", "New name"), chatStoreTexts.renameFailed, (s) => expect(s.current.conversations[0]?.title).toBe("New name")],
    [
      "a turn",
      "appendTurn",
      async (s) => (s.select("old"), await flush(), await s.append("old", { role: "user", content: "Hi", model: null })),
      chatStoreTexts.turnFailed,
      (s) => expect(s.current.turns.map((t) => t.content)).toEqual(["Hi"]),
    ],
  ])("a failed save or read of %s is told in words and not thrown", async (_name, operation, act, text, after) => {
    const vault = fakeVault([older]);
    const { store } = makeStore(vault);
    if (operation !== "conversations") await store.start();
    vault.failing.add(operation);
    await act(store);
    expect(store.current.vaultProblem).toBe(text);
    after(store);
    store.dismissVaultProblem();
    expect(store.current.vaultProblem).toBeNull();
  });

  it("takes replaced turns out of the vault and the screen, and keeps them both when the vault refuses", async () => {
    const { store, vault } = makeStore(fakeVault([older]));
    await store.start();
    store.select("old");
    await flush();
    for (const content of ["Q1", "A1", "Q2", "A2"]) {
      await store.append("old", { role: content.startsWith("Q") ? "user" : "assistant", content, model: null });
    }
    const [, , q2, a2] = store.current.turns;
    vault.failing.add("deleteTurns");
    expect(await store.dropTurns("old", [q2?.id ?? "", a2?.id ?? ""])).toBe(false);
    expect(store.current.vaultProblem).toBe(chatStoreTexts.dropFailed);
    expect(store.current.turns).toHaveLength(4);
    vault.failing.delete("deleteTurns");
    expect(await store.dropTurns("old", [q2?.id ?? "", a2?.id ?? ""])).toBe(true);
    expect(store.current.turns.map((t) => t.content)).toEqual(["Q1", "A1"]);
    expect(vault.storedTurns.map((t) => t.content)).toEqual(["Q1", "A1"]);
  });

  it("deleting the conversation on screen returns to a new, unsaved chat", async () => {
    const { store, vault } = makeStore(fakeVault([older]));
    await store.start();
    store.select("old");
    await store.remove("old");
    expect(store.current).toMatchObject({ activeId: null, turns: [], conversations: [] });
    expect(vault.conversations.size).toBe(0);
  });

  it("lets go of a deleted workspace's conversations, off screen and on, and never summarises one of them again", async () => {
    const globalOne: ConversationRecord = { id: "g", workspaceId: null, title: "Tax", startedAt: "2026-01-02T00:00:00Z" };
    const other: ConversationRecord = { id: "o", workspaceId: "ws-2", title: "Audit", startedAt: "2026-01-03T00:00:00Z" };
    const memory = fakeMemory();
    const { store } = makeStore(fakeVault([older, globalOne, other]), memory);
    await store.start();
    store.select("old");
    for (let i = 0; i < 4; i += 1) await store.append("old", { role: "assistant", content: `Answer ${i}`, model: "m" });

    store.dropWorkspace("ws-1");
    expect(store.current).toMatchObject({ activeId: null, turns: [] });
    expect(store.current.conversations.map((c) => c.id)).toEqual(["g", "o"]);

    // A late fifth reply of the dropped conversation is not folded into the workspace's memory.
    await store.append("old", { role: "assistant", content: "Late answer", model: "m" });
    await flush();
    expect(memory.remember).not.toHaveBeenCalled();

    store.select("g");
    store.dropWorkspace("ws-2");
    expect(store.current.activeId).toBe("g");
    expect(store.current.conversations.map((c) => c.id)).toEqual(["g"]);
  });

  it("keeps the conversation on screen when the place in use is its own, and shows a new chat when it is another", async () => {
    const globalOne: ConversationRecord = { id: "g", workspaceId: null, title: "Tax", startedAt: "2026-01-02T00:00:00Z" };
    const { store } = makeStore(fakeVault([older, globalOne]));
    await store.start();
    const cases: [string, string | null, string | null][] = [
      ["old", "ws-1", "old"],
      ["old", null, null],
      ["old", "ws-2", null],
      ["g", null, "g"],
      ["g", "ws-1", null],
    ];
    for (const [shown, place, after] of cases) {
      store.select(shown);
      store.followScope(place);
      expect(store.current.activeId, `${shown} in ${place}`).toBe(after);
    }
    store.select(null);
    store.followScope("ws-1");
    expect(store.current.activeId).toBeNull();
  });

  it("folds every fifth reply of a conversation into memory under its scope, counting each conversation apart", async () => {
    const vault = fakeVault([older]);
    const memory = fakeMemory();
    const { store } = makeStore(vault, memory);
    await store.start();
    const shown = await store.startNew(null);
    for (let i = 1; i <= 6; i += 1) {
      await store.append(shown, { role: "user", content: `Question ${i}`, model: null });
      await store.append(shown, { role: "assistant", content: `Answer ${i}`, model: "m" });
      // Replies elsewhere never count towards this conversation's summary.
      if (i <= 4) await store.append("old", { role: "assistant", content: `Other ${i}`, model: "m" });
    }
    await flush();
    // Each answer is summarised on its own and kept beside its own question.
    expect(memory.summarise.mock.calls).toEqual([1, 2, 3, 4, 5].map((i) => [`Answer ${i}`, 1]));
    expect(memory.remember).toHaveBeenCalledWith(
      [1, 2, 3, 4, 5].map((i) => `- **Question ${i}** They discussed the cheque.`).join("\n"),
      null,
      "chat",
    );

    // The fifth reply of a conversation off screen is summarised from its own stored turns.
    memory.summarise.mockClear();
    await store.append("old", { role: "assistant", content: "Other 5", model: "m" });
    await flush();
    expect(memory.summarise.mock.calls.map(([text]) => text)).toContain("Other 5");
    expect(memory.summarise.mock.calls.map(([text]) => text).join()).not.toContain("Answer");
    expect(memory.remember).toHaveBeenLastCalledWith(expect.any(String), "ws-1", "chat");
  });

  it("remembers no blank summary, and a failed summary costs the reply nothing", async () => {
    for (const memory of [fakeMemory("   "), { summarise: vi.fn().mockRejectedValue(new Error("down")), remember: vi.fn() }]) {
      const { store } = makeStore(fakeVault(), memory);
      await store.start();
      const id = await store.startNew(null);
      for (let i = 0; i < 5; i += 1) await store.append(id, { role: "assistant", content: "A", model: "m" });
      await flush();
      expect(memory.summarise).toHaveBeenCalled();
      expect(memory.remember).not.toHaveBeenCalled();
      expect(store.current.vaultProblem).toBeNull();
    }
  });
});
