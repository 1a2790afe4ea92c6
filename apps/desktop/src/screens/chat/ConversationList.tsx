// The conversations beside the transcript, with the place answers use. Locked while the gate is
// open: a conversation switched mid-review would file the answer under the wrong one. The list
// shows the chats of the place in use unless the person asks for all of them, and a search
// reads the vault for words in titles and turns.
import { memo, useId, useState } from "react";
import { scopeDisplayName, scopeOf } from "../../state/scope";
import type { ConversationMatch, ConversationRecord, WorkspaceRecord } from "../../clients/vaultRecords";
import { Icon } from "../../pieces/Icon";
import { ConversationRow } from "./ConversationRow";
import { shownConversations } from "./shownConversations";
import { useConversationSearch } from "./useConversationSearch";

export interface ConversationListProps {
  readonly open: boolean;
  readonly toggle: () => void;
  readonly conversations: readonly ConversationRecord[];
  readonly activeId: string | null;
  readonly workspaces: readonly WorkspaceRecord[];
  /** The place in use: the active conversation's, else the one the next new chat uses. */
  readonly scope: string | null;
  readonly setNextWorkspace: (workspaceId: string | null) => void;
  readonly onNewChat: () => void;
  readonly onSelect: (id: string) => void;
  readonly onDelete: (id: string) => void;
  readonly onRename: (id: string, title: string) => void;
  readonly search: (text: string) => Promise<ConversationMatch[]>;
  /** The gate is open. */
  readonly locked: boolean;
  /** The active conversation has turns, so it keeps the place it was started in. */
  readonly scopeFixed: boolean;
  /** How long typing pauses before a search; tests need none. */
  readonly searchPauseMs?: number;
}

export const conversationListTexts = {
  fixed: (place: string) => `This chat stays in ${place}, where it was started. Start a new chat to ask somewhere else.`,
  globalNote: "Your general picture, and any files kept outside a workspace.",
  workspaceNote: "Reads the documents in this workspace.",
  none: "Your chats appear here and are kept between visits.",
  noneHere: (place: string) => `No chats in ${place} yet.`,
  noMatch: "No chat matches that.",
  noMatchHere: (place: string) => `No chat in ${place} matches that.`,
  searching: "Searching your chats…",
  elsewhere: (n: number, searching: boolean) =>
    searching ? `${n} more found in other places.` : `${n} more ${n === 1 ? "chat" : "chats"} in other places.`,
} as const;

const globalValue = "";

export const ConversationList = memo(function ConversationList(props: ConversationListProps) {
  const { open, toggle, conversations, activeId, workspaces, scope, locked } = props;
  const pickerId = useId();
  const noteId = useId();
  const [searchText, setSearchText] = useState("");
  const [everywhere, setEverywhere] = useState(false);
  const found = useConversationSearch(searchText, props.search, conversations, props.searchPauseMs);
  const toggleName = open ? "Hide your chats" : "Show your chats";
  const toggleButton = (
    <button type="button" className="button button-quiet rail-toggle" title={toggleName} aria-label={toggleName} onClick={toggle}>
      <span className={open ? "rail-arrow rail-arrow-left" : "rail-arrow rail-arrow-right"} aria-hidden="true">
        <Icon name="chevron" size={16} />
      </span>
    </button>
  );
  if (!open) return <aside className="chat-rail chat-rail-closed" aria-label="Your chats">{toggleButton}</aside>;

  const placeName = scopeDisplayName(scopeOf(scope), workspaces);
  const placeOf = (c: ConversationRecord) => scopeDisplayName(scopeOf(c.workspaceId), workspaces);
  const searching = found.query !== "";
  const { shown, elsewhere } = shownConversations(conversations, scope, everywhere, searching ? (found.matches ?? []) : null);
  const waiting = searching && found.matches === null && found.problem === null;

  function emptyText(): string {
    if (searching) return everywhere ? conversationListTexts.noMatch : conversationListTexts.noMatchHere(placeName);
    if (conversations.length === 0) return conversationListTexts.none;
    return conversationListTexts.noneHere(placeName);
  }

  return (
    <aside className="chat-rail" aria-label="Your chats" data-testid="conversation-list">
      <div className="rail-top">
        {toggleButton}
        <button type="button" className="button rail-new" disabled={locked} onClick={props.onNewChat}>
          <Icon name="plus" size={15} />
          New chat
        </button>
      </div>
      <div className="rail-scope">
        <label htmlFor={pickerId} className="small rail-scope-title">
          Answers use
        </label>
        <select
          id={pickerId}
          className="input"
          value={scope ?? globalValue}
          disabled={locked || props.scopeFixed}
          aria-describedby={noteId}
          onChange={(e) => props.setNextWorkspace(e.target.value === globalValue ? null : e.target.value)}
          data-testid="scope-picker"
        >
          <option value={globalValue}>Global memory</option>
          {scope !== null && !workspaces.some((w) => w.id === scope) && <option value={scope}>A deleted workspace</option>}
          {workspaces.map((w) => (
            <option key={w.id} value={w.id}>
              {w.name}
            </option>
          ))}
        </select>
        <p id={noteId} className="small muted" data-testid="scope-note">
          {props.scopeFixed
            ? conversationListTexts.fixed(placeName)
            : scope === null
              ? conversationListTexts.globalNote
              : conversationListTexts.workspaceNote}
        </p>
      </div>
      <div className="rail-find">
        <input
          type="search"
          className="input"
          aria-label="Search your chats"
          placeholder="Search your chats"
          value={searchText}
          onChange={(e) => setSearchText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape" && searchText !== "") {
              e.preventDefault();
              setSearchText("");
            }
          }}
          data-testid="chat-search"
        />
        <div className="rail-filter" role="group" aria-label="Which chats to show">
          <button type="button" className="rail-filter-choice" aria-pressed={!everywhere} onClick={() => setEverywhere(false)}>
            This place
          </button>
          <button type="button" className="rail-filter-choice" aria-pressed={everywhere} onClick={() => setEverywhere(true)}>
            All places
          </button>
        </div>
      </div>
      {found.problem !== null && (
        <p className="small rail-problem" role="alert" data-testid="chat-search-problem">
          {found.problem}
        </p>
      )}
      {waiting ? (
        <p className="small muted rail-empty" role="status">
          {conversationListTexts.searching}
        </p>
      ) : (
        found.problem === null &&
        shown.length === 0 && (
          <p className="small muted rail-empty" role={searching ? "status" : undefined} data-testid="chat-list-empty">
            {emptyText()}
          </p>
        )
      )}
      {shown.length > 0 && (
        <ul className="rail-list" aria-label={everywhere ? "All your chats" : `Your chats in ${placeName}`}>
          {shown.map(({ record, excerpt }) => (
            <ConversationRow
              key={record.id}
              record={record}
              placeName={placeOf(record)}
              excerpt={excerpt}
              active={record.id === activeId}
              locked={locked}
              onSelect={props.onSelect}
              onRename={props.onRename}
              onDelete={props.onDelete}
            />
          ))}
        </ul>
      )}
      {!everywhere && elsewhere > 0 && !waiting && (
        <p className="small muted rail-elsewhere">
          {conversationListTexts.elsewhere(elsewhere, searching)}{" "}
          <button type="button" className="rail-link" onClick={() => setEverywhere(true)}>
            Show all chats
          </button>
        </p>
      )}
    </aside>
  );
});
