// One saved chat in the list: open it, rename it in place, or delete it. Renaming keeps the hand
// where it was: the name field takes the focus, and Save or Cancel gives it back to "Rename".
import { memo, useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import type { ConversationRecord } from "../../clients/vaultRecords";
import { Icon } from "../../pieces/Icon";

export interface ConversationRowProps {
  readonly record: ConversationRecord;
  readonly placeName: string;
  /** A piece of a turn that holds the searched words. */
  readonly excerpt: string | null;
  readonly active: boolean;
  readonly locked: boolean;
  readonly onSelect: (id: string) => void;
  readonly onRename: (id: string, title: string) => void;
  readonly onDelete: (id: string) => void;
}

/** The name a chat is listed under; an unnamed one has not been asked anything yet. */
export function chatName(record: ConversationRecord): string {
  return record.title.trim() === "" ? "New chat" : record.title;
}

// Excerpts come from turns as written, Markdown and all; its marks mean nothing on one line.
function plainExcerpt(excerpt: string): string {
  return excerpt
    .replace(/(\*\*|__|`+)/g, "")
    .replace(/(^|\s)#{1,6}\s/g, "$1")
    .replace(/\s+/g, " ");
}

export const ConversationRow = memo(function ConversationRow(props: ConversationRowProps) {
  const { record, active, locked } = props;
  const name = chatName(record);
  const [draft, setDraft] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const renameButton = useRef<HTMLButtonElement>(null);
  const wasRenaming = useRef(false);

  useEffect(() => {
    if (draft !== null && !wasRenaming.current) {
      field.current?.focus();
      field.current?.select();
    }
    if (draft === null && wasRenaming.current) renameButton.current?.focus();
    wasRenaming.current = draft !== null;
  }, [draft]);

  if (draft !== null) {
    const title = draft.trim();
    const save = (event: FormEvent | KeyboardEvent<HTMLInputElement>) => {
      event.preventDefault();
      if (title === "" || locked) return;
      if (title !== record.title) props.onRename(record.id, title);
      setDraft(null);
    };
    return (
      <li className="rail-item rail-item-renaming">
        <form className="rail-rename" onSubmit={save}>
          <input
            ref={field}
            className="input"
            aria-label={`New name for ${name}`}
            value={draft}
            maxLength={200}
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                e.preventDefault();
                setDraft(null);
              } else if (e.key === "Enter") save(e);
            }}
          />
          <div className="rail-rename-actions">
            <button type="submit" className="button" disabled={title === "" || locked}>
              Save
            </button>
            <button type="button" className="button button-quiet" onClick={() => setDraft(null)}>
              Cancel
            </button>
          </div>
        </form>
      </li>
    );
  }

  return (
    <li className={active ? "rail-item rail-item-active" : "rail-item"} data-testid="conversation-row">
      <button
        type="button"
        className="rail-open"
        disabled={locked}
        aria-current={active ? "true" : undefined}
        onClick={() => props.onSelect(record.id)}
      >
        <span className="rail-title">{name}</span>
        <span className="small muted rail-place">{props.placeName}</span>
        {props.excerpt !== null && (
          <span className="small rail-excerpt" data-testid="conversation-excerpt">
            {plainExcerpt(props.excerpt)}
          </span>
        )}
      </button>
      <button
        ref={renameButton}
        type="button"
        className="button-quiet rail-action"
        title="Rename this chat"
        aria-label={`Rename ${name}`}
        disabled={locked}
        onClick={() => setDraft(record.title.trim() === "" ? "" : record.title)}
      >
        <Icon name="edit" size={15} />
      </button>
      <button
        type="button"
        className="button-quiet rail-action rail-delete"
        title="Delete this chat"
        aria-label="Delete this chat"
        disabled={locked}
        onClick={() => props.onDelete(record.id)}
      >
        <Icon name="trash" size={15} />
      </button>
    </li>
  );
});
