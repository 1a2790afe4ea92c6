// The conversations beside the transcript, with the scope a new chat will read. Locked while
// the gate is open: a conversation switched mid-review would file the answer under the wrong one.
import { memo, useId } from "react";
import { scopeDisplayName, scopeOf } from "../../state/scope";
import type { ConversationRecord, WorkspaceRecord } from "../../clients/vaultRecords";
import { Icon } from "../../pieces/Icon";

export interface ConversationListProps {
  readonly open: boolean;
  readonly toggle: () => void;
  readonly conversations: readonly ConversationRecord[];
  readonly activeId: string | null;
  readonly workspaces: readonly WorkspaceRecord[];
  /** The scope in use: the active conversation's, else the one the next new chat uses. */
  readonly scope: string | null;
  readonly setNextWorkspace: (workspaceId: string | null) => void;
  readonly onNewChat: () => void;
  readonly onSelect: (id: string) => void;
  readonly onDelete: (id: string) => void;
  /** The gate is open. */
  readonly locked: boolean;
  /** The scope picker is also fixed while an active conversation has turns. */
  readonly scopeFixed: boolean;
}

const globalValue = "";

export const ConversationList = memo(function ConversationList(props: ConversationListProps) {
  const { open, toggle, conversations, activeId, workspaces, scope, locked } = props;
  const pickerId = useId();
  const toggleName = open ? "Hide your chats" : "Show your chats";
  const toggleButton = (
    <button type="button" className="button button-quiet rail-toggle" title={toggleName} aria-label={toggleName} onClick={toggle}>
      <span className={open ? "rail-arrow rail-arrow-left" : "rail-arrow rail-arrow-right"} aria-hidden="true">
        <Icon name="chevron" size={16} />
      </span>
    </button>
  );
  if (!open) return <aside className="chat-rail chat-rail-closed" aria-label="Your chats">{toggleButton}</aside>;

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
        <p className="small muted">
          {scope === null ? "Your general picture, and any files kept outside a workspace." : "Reads the documents in this workspace."}
        </p>
      </div>
      {conversations.length === 0 ? (
        <p className="small muted rail-empty">Your chats appear here and are kept between visits.</p>
      ) : (
        <ul className="rail-list">
          {conversations.map((c) => (
            <li key={c.id} className={c.id === activeId ? "rail-item rail-item-active" : "rail-item"}>
              <button
                type="button"
                className="rail-open"
                disabled={locked}
                aria-current={c.id === activeId ? "true" : undefined}
                onClick={() => props.onSelect(c.id)}
              >
                <span className="rail-title">{c.title.trim() === "" ? "New chat" : c.title}</span>
                <span className="small muted rail-place">{scopeDisplayName(scopeOf(c.workspaceId), workspaces)}</span>
              </button>
              <button
                type="button"
                className="button-quiet rail-delete"
                title="Delete this chat"
                aria-label="Delete this chat"
                disabled={locked}
                onClick={() => props.onDelete(c.id)}
              >
                <Icon name="trash" size={15} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </aside>
  );
});
