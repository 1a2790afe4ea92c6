// Which conversations the list shows: those of the place in use, or all of them, and while a
// search is under way only those the vault found, each with where the words were found.
import type { ConversationMatch, ConversationRecord } from "../../clients/vaultRecords";

export interface ShownConversation {
  readonly record: ConversationRecord;
  /** A piece of a turn holding the words, when a search found it there. */
  readonly excerpt: string | null;
}

export interface ShownConversations {
  readonly shown: readonly ShownConversation[];
  /** Conversations of other places left out: all of them, or those a search found. */
  readonly elsewhere: number;
}

/**
 * `scope` is the place in use (a workspace id, or null for Global memory); with `everywhere`
 * every place is shown. `matches` is null when nothing is being searched for. The list keeps
 * its own order (newest first, those started in this run at the front).
 */
export function shownConversations(
  conversations: readonly ConversationRecord[],
  scope: string | null,
  everywhere: boolean,
  matches: readonly ConversationMatch[] | null,
): ShownConversations {
  const found = matches === null ? null : new Map(matches.map((m) => [m.conversationId, m]));
  const shown: ShownConversation[] = [];
  let elsewhere = 0;
  for (const record of conversations) {
    const match = found === null ? undefined : found.get(record.id);
    if (found !== null && match === undefined) continue;
    if (!everywhere && record.workspaceId !== scope) {
      elsewhere += 1;
      continue;
    }
    shown.push({ record, excerpt: match?.excerpt ?? null });
  }
  return { shown, elsewhere };
}
