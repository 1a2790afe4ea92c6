import type { Jurisdiction } from "@tessaline/contracts";
import { useEffect, useId, useMemo, useState, type KeyboardEvent } from "react";
import { ProfessionChoices, professionOptions, type ProfessionChoice, type ProfessionOption } from "./profileChoices";
import { Occupations } from "@tessaline/contracts";
import "./profile.css";

function choiceOf(row: ProfessionOption): ProfessionChoice {
  return row.kind === "listed" ? { kind: "listed", occupation: row.occupation } : { kind: "typed", text: row.text };
}

/**
 * A searchable occupation list with combobox semantics: the field keeps the focus and the
 * highlighted row is its active descendant. A row is chosen on the mouse press, before the
 * field loses focus and closes the list, so a click on a row always counts.
 */
export function ProfessionPicker({
  value,
  jurisdiction,
  onChange,
  label = "What kind of work do you do?",
}: {
  value: ProfessionChoice;
  jurisdiction: Jurisdiction | null;
  onChange: (choice: ProfessionChoice) => void;
  label?: string;
}) {
  const id = useId();
  const listId = `${id}-list`;
  const rowId = (index: number) => `${id}-row-${index}`;
  // null: nothing is being typed, and the field shows the current choice.
  const [typing, setTyping] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  const rows = useMemo(() => professionOptions(typing ?? "", jurisdiction), [typing, jurisdiction]);

  useEffect(() => {
    if (open && highlighted >= 0) document.getElementById(rowId(highlighted))?.scrollIntoView?.({ block: "nearest" });
    // rowId is derived from id, which never changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, highlighted]);

  function close() {
    setOpen(false);
    setTyping(null);
    setHighlighted(-1);
  }

  function choose(row: ProfessionOption) {
    onChange(choiceOf(row));
    close();
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        if (!open) {
          setOpen(true);
          setHighlighted(rows.length > 0 ? 0 : -1);
        } else {
          setHighlighted((h) => Math.min(h + 1, rows.length - 1));
        }
        break;
      case "ArrowUp":
        event.preventDefault();
        if (open) setHighlighted((h) => Math.max(h - 1, 0));
        break;
      case "Enter": {
        const row = rows[highlighted];
        if (open && row) {
          event.preventDefault();
          choose(row);
        }
        break;
      }
      case "Escape":
        if (open || typing !== null) {
          event.preventDefault();
          close();
        }
        break;
    }
  }

  const shown = typing ?? ProfessionChoices.label(value, jurisdiction);
  const active = open && highlighted >= 0 && highlighted < rows.length ? rowId(highlighted) : undefined;

  return (
    <div className="picker">
      <label className="field-label" htmlFor={id}>
        {label}
      </label>
      <div className="picker-field">
        <input
          id={id}
          className="input"
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={active}
          autoComplete="off"
          spellCheck={false}
          value={shown}
          placeholder="Search: lawyer, doctor, data analyst, CA, student…"
          onFocus={() => setOpen(true)}
          onClick={() => setOpen(true)}
          onBlur={close}
          onKeyDown={onKeyDown}
          onChange={(event) => {
            setTyping(event.target.value);
            setOpen(true);
            setHighlighted(0);
          }}
        />
        {value.kind !== "none" && (
          <button
            type="button"
            className="picker-clear"
            aria-label="Clear occupation"
            title="Clear occupation"
            onClick={() => onChange({ kind: "none" })}
          >
            ×
          </button>
        )}
      </div>
      {open && (
        <ul className="picker-list" id={listId} role="listbox" aria-label="Occupations">
          {rows.length === 0 && (
            <li role="presentation" className="picker-empty muted">
              No match. Keep typing to use your own words.
            </li>
          )}
          {rows.map((row, index) => (
            <PickerRow
              key={row.kind === "listed" ? row.occupation.id : "typed"}
              row={row}
              id={rowId(index)}
              jurisdiction={jurisdiction}
              highlighted={index === highlighted}
              onHover={() => setHighlighted(index)}
              onChoose={() => choose(row)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

function PickerRow({
  row,
  id,
  jurisdiction,
  highlighted,
  onHover,
  onChoose,
}: {
  row: ProfessionOption;
  id: string;
  jurisdiction: Jurisdiction | null;
  highlighted: boolean;
  onHover: () => void;
  onChoose: () => void;
}) {
  const option = (
    <li
      id={id}
      role="option"
      aria-selected={highlighted}
      className={highlighted ? "picker-row picker-row-highlighted" : "picker-row"}
      onMouseEnter={onHover}
      onMouseDown={(event) => {
        event.preventDefault();
        onChoose();
      }}
    >
      {row.kind === "listed" ? (
        <>
          <span>{Occupations.titleIn(row.occupation, jurisdiction)}</span>
          <span className="small muted">{row.occupation.group}</span>
        </>
      ) : (
        <>
          <span>{"Use “" + row.text + "”"}</span>
          <span className="small muted">(general answers, not a specialist set)</span>
        </>
      )}
    </li>
  );
  if (row.kind !== "listed" || !row.startsGroup) return option;
  // The group's name is in every row already; the heading is for the eye.
  return (
    <>
      <li role="presentation" aria-hidden="true" className="picker-group">
        {row.occupation.group}
      </li>
      {option}
    </>
  );
}
