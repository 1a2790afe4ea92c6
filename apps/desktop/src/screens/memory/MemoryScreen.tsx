import { useCallback, useEffect, useRef, useState } from "react";
import { LocalEngine } from "../../engine/localEngine";
import type { Memory } from "../../engine/records";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { confirmed } from "../../clients/dialogs";
import { Markdown } from "../document/Markdown";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Icon } from "../../pieces/Icon";
import { MemorySections, type MemorySection } from "./memorySections";
import "../places.css";

export const memoryTexts = {
  readFailed: "Tessaline could not read what it remembers. The engine may not be running.",
  pinFailed: "The memory could not be pinned or unpinned.",
  editFailed: "The memory could not be changed in the engine.",
  forgetFailed: "The memory could not be forgotten.",
  forgetAllFailed: (title: string) =>
    `Tessaline could not forget everything under ${title}. What is still remembered is shown below.`,
  forgetAllQuestion: (title: string) => `Forget everything under ${title}? This cannot be undone.`,
};

// Far more than a person reviews at once, and bounded so one read stays quick.
const readLimit = 200;

/**
 * What the local engine remembers, grouped by place, with a search over what was read and the
 * means to pin, edit or forget any of it. Every change is followed by a fresh read, so the list
 * shown is always the engine's own.
 */
export function MemoryScreen({ workspaces }: { workspaces: readonly WorkspaceRecord[] }) {
  const [memories, setMemories] = useState<readonly Memory[]>([]);
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<{ id: string; content: string } | null>(null);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const live = useRef(true);

  const apply = useCallback((read: Memory[]) => {
    if (!live.current) return;
    setMemories(read);
    setFailed(false);
    setProblem(null);
    setLoading(false);
  }, []);
  const fail = useCallback(() => {
    if (!live.current) return;
    setMemories([]);
    setFailed(true);
    setProblem(memoryTexts.readFailed);
    setLoading(false);
  }, []);
  const read = useCallback(() => LocalEngine.searchMemories("", readLimit).then(apply, fail), [apply, fail]);

  useEffect(() => {
    live.current = true;
    void read();
    return () => {
      live.current = false;
    };
  }, [read]);

  /** Runs one change; on success reads again, on failure shows its words. */
  async function change(work: () => Promise<void>, failure: string, after?: () => void): Promise<void> {
    setBusy(true);
    try {
      await work();
    } catch {
      if (live.current) setProblem(failure);
      return;
    } finally {
      if (live.current) setBusy(false);
    }
    after?.();
    await read();
  }

  async function forgetSection(section: MemorySection): Promise<void> {
    if (!(await confirmed(memoryTexts.forgetAllQuestion(section.title)))) return;
    setBusy(true);
    const results = await Promise.allSettled(section.memories.map((m) => LocalEngine.forget(m.id)));
    await read();
    if (!live.current) return;
    setBusy(false);
    if (results.some((r) => r.status === "rejected")) setProblem(memoryTexts.forgetAllFailed(section.title));
  }

  const visible = MemorySections.visible(memories, search);
  const sections = MemorySections.of(visible, workspaces);

  function body() {
    if (loading) {
      return (
        <p className="muted" role="status" aria-busy="true">
          Reading what is remembered…
        </p>
      );
    }
    if (failed) return null;
    if (visible.length === 0) {
      const none = memories.length === 0;
      return (
        <section className="card place-empty" data-testid="memory-empty">
          <h2>{none ? "Nothing remembered yet" : "Nothing matches that"}</h2>
          <p className="muted">
            {none
              ? "Add a document or have a conversation, and what Tessaline learns will appear here for you to keep or delete."
              : "No memory matches what you searched for."}
          </p>
        </section>
      );
    }
    return sections.map((section) => (
      <section
        key={section.key}
        className="place-section"
        aria-labelledby={`memory-section-${section.key}`}
        data-testid="memory-section"
      >
        <header className="place-section-head">
          <div>
            <h2 id={`memory-section-${section.key}`}>{section.title}</h2>
            <p className="muted small">{section.note}</p>
          </div>
          <button
            type="button"
            className="button button-quiet"
            disabled={busy}
            onClick={() => void forgetSection(section)}
          >
            <Icon name="trash" />
            Forget all {section.memories.length}
          </button>
        </header>
        <ul className="place-list">
          {section.memories.map((memory) => (
            <li key={memory.id} className="card place-card" data-testid="memory-card">
              {editing?.id === memory.id ? (
                <form
                  className="place-edit"
                  onSubmit={(e) => {
                    e.preventDefault();
                    const content = editing.content;
                    if (content.trim() === "") return;
                    void change(
                      () => LocalEngine.editMemory(memory.id, content),
                      memoryTexts.editFailed,
                      () => setEditing(null),
                    );
                  }}
                  onKeyDown={(e) => {
                    if (e.key === "Escape") setEditing(null);
                  }}
                >
                  <textarea
                    className="input place-textarea"
                    aria-label="What Tessaline remembers"
                    value={editing.content}
                    rows={3}
                    autoFocus
                    onChange={(e) => setEditing({ id: memory.id, content: e.target.value })}
                  />
                  <div className="actions">
                    <button type="button" className="button button-quiet" onClick={() => setEditing(null)}>
                      Cancel
                    </button>
                    <button type="submit" className="button" disabled={busy || editing.content.trim() === ""}>
                      Save
                    </button>
                  </div>
                </form>
              ) : (
                <>
                  {(memory.pinned || memory.observationCount > 1) && (
                    <p className="place-marks">
                      {memory.pinned && <span className="place-mark place-mark-kept">Kept</span>}
                      {memory.observationCount > 1 && (
                        <span className="muted small">Seen {memory.observationCount} times</span>
                      )}
                    </p>
                  )}
                  <div className="place-content">
                    <Markdown source={memory.content} />
                  </div>
                  <p className="muted small">{memory.source === "" ? "no source recorded" : memory.source}</p>
                  <div className="place-buttons">
                    <button
                      type="button"
                      className="button button-quiet"
                      disabled={busy}
                      onClick={() =>
                        void change(() => LocalEngine.pinMemory(memory.id, !memory.pinned), memoryTexts.pinFailed)
                      }
                    >
                      <Icon name="pin" />
                      {memory.pinned ? "Unpin" : "Pin"}
                    </button>
                    <button
                      type="button"
                      className="button button-quiet"
                      disabled={busy}
                      onClick={() => setEditing({ id: memory.id, content: memory.content })}
                    >
                      <Icon name="edit" />
                      Edit
                    </button>
                    <button
                      type="button"
                      className="button button-quiet place-danger"
                      disabled={busy}
                      onClick={() => void change(() => LocalEngine.forget(memory.id), memoryTexts.forgetFailed)}
                    >
                      <Icon name="trash" />
                      Forget
                    </button>
                  </div>
                </>
              )}
            </li>
          ))}
        </ul>
      </section>
    ));
  }

  return (
    <div className="place-page" data-testid="memory-screen">
      <header className="place-head">
        <h1>Memory</h1>
        <p className="muted">What Tessaline has learned, and anything you want removed. All of it stays on this computer.</p>
      </header>
      <section className="card place-find" aria-labelledby="find-title">
        <h2 id="find-title">Find something</h2>
        <input
          className="input"
          type="search"
          aria-label="Search what Tessaline remembers"
          placeholder="Search what Tessaline remembers"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </section>
      {problem !== null && <ErrorNotice testId="memory-problem">{problem}</ErrorNotice>}
      {body()}
    </div>
  );
}
