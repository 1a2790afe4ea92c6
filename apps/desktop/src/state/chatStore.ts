// Every conversation for the life of the signed-in shell: the list, the one on screen and its
// turns, saved through the vault's commands. Pure state and operations on one thread;
// ChatStoreProvider puts it into React.
//
// Storage failures never reach the caller: they become `vaultProblem` in words, and the
// in-memory state says what this run still has. Background work (naming a conversation after
// its first question, folding replies into the engine's memory) never delays `append`, and its
// failures are silent.
import { ExchangeMemory } from "./exchangeMemory";
import type { ConversationRecord, ConversationTurnRecord } from "../clients/vaultRecords";
import type { VaultStoreClient } from "../clients/vaultStore";

export type TurnRole = "user" | "assistant";

/** One message of a conversation. */
export interface Turn {
  readonly id: string;
  readonly role: TurnRole;
  /** For an answer: the restored text followed by its notes. */
  readonly content: string;
  /** What answered; null for the person's own turns. */
  readonly model: string | null;
  readonly occurredAt: string;
}

export interface NewTurn {
  readonly role: TurnRole;
  readonly content: string;
  readonly model: string | null;
}

export interface ChatStoreSnapshot {
  /** Newest first, with conversations started in this run at the front. */
  readonly conversations: readonly ConversationRecord[];
  /** The conversation on screen, or null for a new chat not started yet. */
  readonly activeId: string | null;
  /** The active conversation's turns, oldest first. */
  readonly turns: readonly Turn[];
  readonly loading: boolean;
  readonly vaultProblem: string | null;
}

/** The two edges the store talks to: the vault's commands and the engine's memory. */
export interface ChatStoreDeps {
  readonly vault: Pick<
    VaultStoreClient,
    "conversations" | "turns" | "saveConversation" | "deleteConversation" | "appendTurn" | "deleteTurns"
  >;
  readonly memory: {
    summarise(text: string, sentences: number): Promise<string>;
    remember(content: string, workspaceId: string | null, source: string): Promise<void>;
  };
  readonly now: () => Date;
  readonly newId: () => string;
}

export const chatStoreTexts = {
  listFailed: "Tessaline could not read your saved chats from the vault.",
  turnsFailed: "Tessaline could not read the messages in this chat from the vault.",
  saveFailed: "This chat could not be saved to the vault, so it will be lost when Tessaline closes.",
  deleteFailed: "The chat could not be deleted from the vault, so it is still there.",
  renameFailed: "The chat could not be renamed in the vault, so the old name will come back.",
  turnFailed: "The last message could not be saved to the vault, so it will be lost when Tessaline closes.",
  dropFailed: "The earlier messages could not be taken out of the vault, so they are still there.",
} as const;

/** Every fifth reply folds the recent exchange into the engine's memory. */
export const summariseEvery = 5;
const summaryTurns = 10;
const sentencesPerAnswer = 1;
const memorySource = "chat";
const titleLength = 60;

function asTurn(record: ConversationTurnRecord): Turn {
  return {
    id: record.id,
    role: record.role === "assistant" ? "assistant" : "user",
    content: record.content,
    model: record.model,
    occurredAt: record.occurredAt,
  };
}

/** A new conversation's title: the opening of its first question. */
export function titleFrom(question: string): string {
  return Array.from(question.trim()).slice(0, titleLength).join("");
}

export class ChatStore {
  private readonly deps: ChatStoreDeps;
  private snapshot: ChatStoreSnapshot = {
    conversations: [],
    activeId: null,
    turns: [],
    loading: true,
    vaultProblem: null,
  };
  private readonly listeners = new Set<(snapshot: ChatStoreSnapshot) => void>();
  // Replies since the last summary, per conversation; memory only, so a restart starts again.
  private readonly replies = new Map<string, number>();
  // Turns appended to the active conversation while its stored turns are being read.
  private appendedDuringRead: Turn[] = [];
  private reading: string | null = null;
  private started = false;

  constructor(deps: Partial<ChatStoreDeps> & Pick<ChatStoreDeps, "vault" | "memory">) {
    this.deps = {
      vault: deps.vault,
      memory: deps.memory,
      now: deps.now ?? (() => new Date()),
      newId: deps.newId ?? (() => crypto.randomUUID()),
    };
  }

  get current(): ChatStoreSnapshot {
    return this.snapshot;
  }

  subscribe(listener: (snapshot: ChatStoreSnapshot) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(next: Partial<ChatStoreSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...next };
    for (const listener of this.listeners) listener(this.snapshot);
  }

  private problem(text: string): void {
    this.set({ vaultProblem: text });
  }

  /** Reads the list; called when the shell mounts the store, and only the first call reads. */
  async start(): Promise<void> {
    if (this.started) return;
    this.started = true;
    try {
      const listed = await this.deps.vault.conversations();
      // Conversations started in this run stay at the front, as this run knows them.
      const started = this.snapshot.conversations;
      const rest = listed.filter((l) => !started.some((c) => c.id === l.id));
      this.set({ conversations: [...started, ...rest], loading: false });
    } catch {
      this.set({ loading: false, vaultProblem: chatStoreTexts.listFailed });
    }
  }

  /** Shows a conversation, or a new unsaved chat for null. The active id changes at once. */
  select(id: string | null): void {
    if (id === this.snapshot.activeId) return;
    this.appendedDuringRead = [];
    this.reading = id;
    this.set({ activeId: id, turns: [] });
    if (id !== null) void this.readTurns(id);
  }

  private async readTurns(id: string): Promise<void> {
    let stored: ConversationTurnRecord[];
    try {
      stored = await this.deps.vault.turns(id);
    } catch {
      if (this.snapshot.activeId !== id) return;
      // Emptied, so another conversation's messages never show through a broken read.
      this.appendedDuringRead = [];
      this.reading = null;
      this.set({ turns: [], vaultProblem: chatStoreTexts.turnsFailed });
      return;
    }
    if (this.snapshot.activeId !== id) return;
    const turns = stored.map(asTurn);
    const missing = this.appendedDuringRead.filter((turn) => !turns.some((t) => t.id === turn.id));
    this.appendedDuringRead = [];
    this.reading = null;
    this.set({ turns: [...turns, ...missing] });
  }

  /** Creates, saves and shows a new conversation in a scope; answers its id. */
  async startNew(workspaceId: string | null): Promise<string> {
    const record: ConversationRecord = {
      id: this.deps.newId(),
      workspaceId,
      title: "",
      startedAt: this.deps.now().toISOString(),
    };
    // Active before the save is awaited: a question sent in the same moment must find it.
    this.appendedDuringRead = [];
    this.reading = null;
    this.set({ activeId: record.id, turns: [], conversations: [record, ...this.snapshot.conversations] });
    try {
      await this.deps.vault.saveConversation(record);
    } catch {
      this.problem(chatStoreTexts.saveFailed);
    }
    return record.id;
  }

  async remove(id: string): Promise<void> {
    try {
      await this.deps.vault.deleteConversation(id);
    } catch {
      this.problem(chatStoreTexts.deleteFailed);
      return;
    }
    this.letGo([id]);
  }

  /** Takes conversations off the list, and off the screen when one of them is showing. */
  private letGo(ids: readonly string[]): void {
    for (const id of ids) this.replies.delete(id);
    const conversations = this.snapshot.conversations.filter((c) => !ids.includes(c.id));
    if (this.snapshot.activeId !== null && ids.includes(this.snapshot.activeId)) {
      this.appendedDuringRead = [];
      this.reading = null;
      this.set({ conversations, activeId: null, turns: [] });
    } else {
      this.set({ conversations });
    }
  }

  async rename(id: string, title: string): Promise<void> {
    const record = this.snapshot.conversations.find((c) => c.id === id);
    if (!record) return;
    const renamed = { ...record, title };
    this.set({ conversations: this.snapshot.conversations.map((c) => (c.id === id ? renamed : c)) });
    try {
      await this.deps.vault.saveConversation(renamed);
    } catch {
      this.problem(chatStoreTexts.renameFailed);
    }
  }

  /** Adds a turn to a named conversation, on screen or not; a failed save is told as a problem. */
  async append(conversationId: string, turn: NewTurn): Promise<Turn> {
    const made: Turn = { ...turn, id: this.deps.newId(), occurredAt: this.deps.now().toISOString() };
    if (this.snapshot.activeId === conversationId) {
      if (this.reading === conversationId) this.appendedDuringRead.push(made);
      this.set({ turns: [...this.snapshot.turns, made] });
    }
    let saved = true;
    try {
      await this.deps.vault.appendTurn({ ...made, conversationId });
    } catch {
      saved = false;
      this.problem(chatStoreTexts.turnFailed);
    }

    const record = this.snapshot.conversations.find((c) => c.id === conversationId);
    if (made.role === "user" && record !== undefined && record.title.trim() === "") {
      void this.rename(conversationId, titleFrom(made.content));
    }
    if (made.role === "assistant") {
      const count = ((this.replies.get(conversationId) ?? 0) + 1) % summariseEvery;
      this.replies.set(conversationId, count);
      if (count === 0 && record !== undefined) void this.condense(record, made, saved);
    }
    return made;
  }

  /**
   * Takes these turns out of a conversation, in the vault first: a new answer or an edited
   * question replaces them. False (with the problem told) when the vault kept them, and then
   * the screen keeps them too.
   */
  async dropTurns(conversationId: string, ids: readonly string[]): Promise<boolean> {
    if (ids.length === 0) return true;
    try {
      await this.deps.vault.deleteTurns(conversationId, ids);
    } catch {
      this.problem(chatStoreTexts.dropFailed);
      return false;
    }
    if (this.snapshot.activeId === conversationId) {
      this.appendedDuringRead = this.appendedDuringRead.filter((turn) => !ids.includes(turn.id));
      this.set({ turns: this.snapshot.turns.filter((turn) => !ids.includes(turn.id)) });
    }
    return true;
  }

  /**
   * The place in use changed elsewhere (the workspaces or documents screen): a conversation of
   * another place cannot move with it, so a new chat in the new place is shown instead.
   */
  followScope(workspaceId: string | null): void {
    const shown = this.snapshot.conversations.find((c) => c.id === this.snapshot.activeId);
    if (shown !== undefined && shown.workspaceId !== workspaceId) this.select(null);
  }

  dismissVaultProblem(): void {
    this.set({ vaultProblem: null });
  }

  /**
   * Lets go of a deleted workspace's conversations, which the vault deleted with it: none stays
   * listed or on screen, and no later reply of one is summarised into memory.
   */
  dropWorkspace(workspaceId: string): void {
    const gone = this.snapshot.conversations.filter((c) => c.workspaceId === workspaceId).map((c) => c.id);
    if (gone.length > 0) this.letGo(gone);
  }

  /** The conversation's last turns, the new one included, folded into the engine's memory. */
  private async condense(record: ConversationRecord, latest: Turn, saved: boolean): Promise<void> {
    try {
      // A conversation off screen is read back from the vault: the turns on screen belong to
      // another conversation, whose scope may differ.
      let turns: readonly Turn[] =
        this.snapshot.activeId === record.id
          ? this.snapshot.turns
          : (await this.deps.vault.turns(record.id)).map(asTurn);
      if (!saved && !turns.some((t) => t.id === latest.id)) turns = [...turns, latest];
      // Each answer is summarised on its own and kept beside its question, so the memory never
      // pairs one exchange's question with another's answer.
      const exchanges = ExchangeMemory.exchanges(turns.slice(-summaryTurns));
      const summaries: string[] = [];
      for (const exchange of exchanges) summaries.push(await this.deps.memory.summarise(exchange.answer, sentencesPerAnswer));
      const memory = ExchangeMemory.render(exchanges, summaries);
      if (memory.trim() === "") return;
      await this.deps.memory.remember(memory, record.workspaceId, memorySource);
    } catch {
      // A summary is a convenience made locally; it never costs the reply.
    }
  }
}
