import { useState, type FormEvent } from "react";
import { LocalEngine } from "../../engine/localEngine";
import { useOptionalChatStore } from "../../state/ChatStoreProvider";
import { VaultStore } from "../../clients/vaultStore";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { confirmed } from "../../clients/dialogs";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Icon } from "../../pieces/Icon";
import { useDocumentCounts, type DocumentCounts } from "./useDocumentCounts";
import "../places.css";
import { LocalDates } from "../../pieces/localDates";

export const workspaceTexts = {
  countFailed: "Tessaline could not count the documents in each workspace.",
  saveFailed: "The workspace could not be saved to the vault.",
  renameFailed: "The workspace could not be renamed in the vault.",
  deleteQuestion: (name: string) =>
    `Delete ${name}? Its documents and everything Tessaline remembers about it are deleted too, and this cannot be undone.`,
  forgetFailed: (name: string) =>
    `Tessaline could not remove what it remembers about ${name}, so nothing was deleted. Try again.`,
  deleteFailed: (name: string) =>
    `The workspace ${name} could not be deleted from the vault, so it is still there. Its memory has been removed.`,
};

type Operation = "create" | "rename" | "delete";

export interface WorkspacesScreenProps {
  readonly workspaces: readonly WorkspaceRecord[];
  readonly active: WorkspaceRecord | null;
  /** Asks the shell to read the workspace list again. */
  readonly onChanged: () => void | Promise<void>;
  /** Points the app at a workspace, or at Global memory with null. */
  readonly onActivate: (workspace: WorkspaceRecord | null) => void;
}

function countText(counts: DocumentCounts, id: string): string {
  if (counts.kind === "unknown") return "document count unavailable";
  if (counts.kind === "counting") return "Counting documents…";
  const n = counts.counts.get(id) ?? 0;
  return `${n} ${n === 1 ? "document" : "documents"}`;
}

/** The creation day in the person's own date format; a time that does not read as one is shown as stored. */
function startedOn(createdAt: string): string {
  return LocalDates.date(createdAt) ?? createdAt;
}

/**
 * Creates, renames, selects and deletes workspaces. Deleting asks the engine to forget the
 * workspace before the vault row goes, so a screen never says a workspace was destroyed while
 * its memories live on.
 */
export function WorkspacesScreen({ workspaces, active, onChanged, onActivate }: WorkspacesScreenProps) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const [renaming, setRenaming] = useState<{ id: string; name: string } | null>(null);
  const [problem, setProblem] = useState<{ of: Operation; text: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const counts = useDocumentCounts(workspaces);
  const chats = useOptionalChatStore();

  // The one problem slot: the latest failed change, else a count that could not be read.
  const shown = problem?.text ?? (counts.kind === "unknown" ? workspaceTexts.countFailed : null);

  /** A success clears the failure of the same operation, never another's. */
  function succeeded(of: Operation) {
    setProblem((p) => (p?.of === of ? null : p));
  }

  async function run(of: Operation, work: () => Promise<void>, failure: string): Promise<boolean> {
    setBusy(true);
    try {
      await work();
      succeeded(of);
      return true;
    } catch {
      setProblem({ of, text: failure });
      return false;
    } finally {
      setBusy(false);
    }
  }

  async function create(event: FormEvent) {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === "") return;
    const now = new Date().toISOString();
    const record: WorkspaceRecord = {
      id: crypto.randomUUID(),
      name: trimmed,
      description: description.trim(),
      createdAt: now,
      updatedAt: now,
    };
    if (await run("create", () => VaultStore.saveWorkspace(record), workspaceTexts.saveFailed)) {
      setName("");
      setDescription("");
      await onChanged();
    }
  }

  async function rename(event: FormEvent, workspace: WorkspaceRecord) {
    event.preventDefault();
    const trimmed = renaming?.name.trim() ?? "";
    if (trimmed === "") return;
    const record = { ...workspace, name: trimmed, updatedAt: new Date().toISOString() };
    if (await run("rename", () => VaultStore.saveWorkspace(record), workspaceTexts.renameFailed)) {
      setRenaming(null);
      await onChanged();
    }
  }

  async function remove(workspace: WorkspaceRecord) {
    if (!(await confirmed(workspaceTexts.deleteQuestion(workspace.name)))) return;
    // The engine first: a vault row gone while its memories stay would leave private content
    // behind a screen that says it was destroyed.
    const forgot = await run(
      "delete",
      () => LocalEngine.forgetWorkspace(workspace.id),
      workspaceTexts.forgetFailed(workspace.name),
    );
    if (!forgot) return;
    const deleted = await run(
      "delete",
      () => VaultStore.deleteWorkspace(workspace.id),
      workspaceTexts.deleteFailed(workspace.name),
    );
    if (!deleted) return;
    // The open conversations of the workspace went with it in the vault; none may stay on screen.
    chats?.dropWorkspace(workspace.id);
    if (active?.id === workspace.id) onActivate(null);
    await onChanged();
  }

  return (
    <div className="place-page" data-testid="workspaces-screen">
      <header className="place-head">
        <h1>Workspaces</h1>
        <p className="muted">Keep separate pieces of work apart. Each one has its own documents and its own memory.</p>
      </header>

      {shown !== null && <ErrorNotice testId="workspaces-problem">{shown}</ErrorNotice>}

      <section className="card" aria-labelledby="new-workspace-title">
        <h2 id="new-workspace-title">Start a new one</h2>
        <form className="place-new" onSubmit={(e) => void create(e)}>
          <input
            className="input"
            aria-label="Name, such as a client or project"
            placeholder="Name, such as a client or project"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <input
            className="input"
            aria-label="What it is for (optional)"
            placeholder="What it is for (optional)"
            value={description}
            onChange={(e) => setDescription(e.target.value)}
          />
          <button type="submit" className="button" disabled={busy || name.trim() === ""}>
            <Icon name="plus" />
            Create
          </button>
        </form>
      </section>

      {workspaces.length === 0 ? (
        <section className="card place-empty" data-testid="workspaces-empty">
          <h2>No workspaces yet</h2>
          <p className="muted">
            Until you make one, everything you add goes to Global memory, which every Global chat can read. A workspace is
            how you keep the files and memory for one project to itself.
          </p>
        </section>
      ) : (
        <ul className="place-list" aria-label="Your workspaces">
          {workspaces.map((workspace) => {
            const current = active?.id === workspace.id;
            // The buttons name their workspace to assistive technology through its heading.
            const titleId = `workspace-${workspace.id}`;
            return (
              <li
                key={workspace.id}
                className={current ? "card place-card place-card-current" : "card place-card"}
                data-testid="workspace-card"
              >
                <p className="place-marks">
                  {current && <span className="place-mark place-mark-current">Current</span>}
                  <span className="muted small" data-testid="document-count">
                    {countText(counts, workspace.id)}
                  </span>
                </p>
                {renaming?.id === workspace.id ? (
                  <form
                    className="place-edit place-edit-row"
                    onSubmit={(e) => void rename(e, workspace)}
                    onKeyDown={(e) => {
                      if (e.key === "Escape") setRenaming(null);
                    }}
                  >
                    <input
                      className="input"
                      aria-label={`New name for ${workspace.name}`}
                      value={renaming.name}
                      autoFocus
                      onChange={(e) => setRenaming({ id: workspace.id, name: e.target.value })}
                    />
                    <button type="button" className="button button-quiet" onClick={() => setRenaming(null)}>
                      Cancel
                    </button>
                    <button type="submit" className="button" disabled={busy || renaming.name.trim() === ""}>
                      Save
                    </button>
                  </form>
                ) : (
                  <>
                    <h2 className="place-title" id={titleId}>
                      {workspace.name}
                    </h2>
                    {workspace.description.trim() !== "" && <p className="place-text">{workspace.description}</p>}
                    <p className="muted small">started {startedOn(workspace.createdAt)}</p>
                    <div className="place-buttons">
                      {!current && (
                        <button
                          type="button"
                          className="button button-quiet"
                          disabled={busy}
                          aria-describedby={titleId}
                          onClick={() => onActivate(workspace)}
                        >
                          <Icon name="check" />
                          Use this
                        </button>
                      )}
                      <button
                        type="button"
                        className="button button-quiet"
                        disabled={busy}
                        aria-describedby={titleId}
                        onClick={() => setRenaming({ id: workspace.id, name: workspace.name })}
                      >
                        <Icon name="edit" />
                        Rename
                      </button>
                      <button
                        type="button"
                        className="button button-quiet place-danger"
                        disabled={busy}
                        aria-describedby={titleId}
                        onClick={() => void remove(workspace)}
                      >
                        <Icon name="trash" />
                        Delete
                      </button>
                    </div>
                  </>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
