// Searching the saved chats in the vault as the person types: a pause in typing starts one
// search, and an answer for text that has since changed is dropped.
import { useEffect, useState } from "react";
import type { ConversationMatch } from "../../clients/vaultRecords";

export const conversationSearchTexts = {
  failed: "Tessaline could not search your chats in the vault. Try again.",
} as const;

/** How long typing must pause before the vault is searched: each search reads every turn. */
export const searchPauseMs = 200;

export interface ConversationSearchState {
  /** The trimmed text searched for; empty when nothing is. */
  readonly query: string;
  /** The vault's answer for `query`, or null before the first answer (or after a failure). */
  readonly matches: readonly ConversationMatch[] | null;
  readonly searching: boolean;
  readonly problem: string | null;
}

const idle: ConversationSearchState = { query: "", matches: null, searching: false, problem: null };

interface Answer {
  readonly query: string;
  readonly matches: readonly ConversationMatch[] | null;
  readonly problem: string | null;
}

/**
 * `revision` changes whenever the list does (a new chat, a new name), so the answer is asked
 * again for what the vault now holds; the last answer stays on screen meanwhile.
 */
export function useConversationSearch(
  text: string,
  search: (text: string) => Promise<ConversationMatch[]>,
  revision: unknown,
  pauseMs: number = searchPauseMs,
): ConversationSearchState {
  const [answer, setAnswer] = useState<Answer | null>(null);
  const query = text.trim();

  useEffect(() => {
    if (query === "") return;
    let live = true;
    const timer = setTimeout(() => {
      search(query).then(
        (matches) => {
          if (live) setAnswer({ query, matches, problem: null });
        },
        () => {
          if (live) setAnswer({ query, matches: null, problem: conversationSearchTexts.failed });
        },
      );
    }, pauseMs);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [query, search, revision, pauseMs]);

  if (query === "") return idle;
  // An answer for other text is never shown for this one.
  if (answer === null || answer.query !== query) return { query, matches: null, searching: true, problem: null };
  return { query, matches: answer.matches, searching: false, problem: answer.problem };
}
