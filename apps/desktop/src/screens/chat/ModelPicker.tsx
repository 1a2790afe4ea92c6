// The model chooser under the input box: Tessaline's own models and the person's own keys, in
// two groups, so it is always clear who pays for an answer.
import { useEffect, useId, useRef, useState } from "react";
import type { AvailableModel } from "../../clients/apiTypes";
import { OwnKeyChoice } from "../../state/ownKeyChoice";
import { ownKeyProviders } from "../../clients/ownKeys";
import { Icon } from "../../pieces/Icon";

export interface ModelPickerProps {
  readonly models: readonly AvailableModel[];
  readonly chosen: string;
  readonly onChoose: (id: string) => void;
}

function providerLabel(provider: string): string {
  return ownKeyProviders.find((p) => p.id === provider)?.label ?? provider;
}

export function ModelPicker({ models, chosen, onChoose }: ModelPickerProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menuId = useId();
  const current = models.find((m) => m.id === chosen);
  const managed = models.filter((m) => OwnKeyChoice.providerOf(m.id) === null);
  const own = models.filter((m) => OwnKeyChoice.providerOf(m.id) !== null);

  useEffect(() => {
    if (!open) return;
    const away = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        setOpen(false);
        button.current?.focus();
      }
    };
    document.addEventListener("mousedown", away);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", away);
      document.removeEventListener("keydown", escape);
    };
  }, [open]);

  function choose(id: string) {
    onChoose(id);
    setOpen(false);
    button.current?.focus();
  }

  function entry(model: AvailableModel, label: string) {
    const selected = model.id === chosen;
    return (
      <li key={model.id} role="none">
        <button
          type="button"
          role="menuitemradio"
          aria-checked={selected}
          className={selected ? "model-entry model-entry-chosen" : "model-entry"}
          onClick={() => choose(model.id)}
        >
          <span className="model-entry-mark">{selected && <Icon name="check" size={14} />}</span>
          <span>{label}</span>
        </button>
      </li>
    );
  }

  return (
    <div className="model-picker" ref={root}>
      <button
        ref={button}
        type="button"
        className="button button-quiet model-picker-button"
        title="Choose which model answers"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        disabled={models.length === 0}
        onClick={() => setOpen((o) => !o)}
        data-testid="model-picker"
      >
        <Icon name="models" size={15} />
        <span>{current?.label ?? "Tessaline AI"}</span>
        <Icon name="chevron" size={14} />
      </button>
      {open && (
        <div className="model-menu" id={menuId} role="menu" aria-label="Models">
          {managed.length > 0 && (
            <div className="model-group" role="group" aria-label="Tessaline AI">
              <div className="model-group-title" aria-hidden="true">
                <strong>Tessaline AI</strong>
                <span className="small muted">Paid from your free AI credit</span>
              </div>
              <ul role="none">{managed.map((m) => entry(m, m.label))}</ul>
            </div>
          )}
          {own.length > 0 && (
            <div className="model-group" role="group" aria-label="Your own keys">
              <div className="model-group-title" aria-hidden="true">
                <strong>Your own keys</strong>
                <span className="small muted">Billed to you by the provider</span>
              </div>
              <ul role="none">{own.map((m) => entry(m, `${m.label} · ${providerLabel(m.provider)}`))}</ul>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
