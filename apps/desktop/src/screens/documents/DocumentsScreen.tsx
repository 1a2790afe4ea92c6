// The documents screen: the stored documents and hidden words of a place, and the four-step
// flow that adds a file: choose, say where and how carefully, read and check on this computer,
// then review the sanitised preview (hiding more if wanted) and save. Nothing is stored until
// the person saves, and while the destination's hidden words cannot be read nothing is scanned
// or saved, because a scan without them could keep what they exist to hide. In the window a file
// can also be dropped onto the screen while it is choosing (step 1).
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { askForFile } from "../../clients/dialogs";
import { onHostEvent } from "../../bridge/hostEvents";
import { EngineFailure } from "../../engine/engineFailure";
import { LocalEngine } from "../../engine/localEngine";
import { scopeDisplayName, scopeKey, scopeOf } from "../../state/scope";
import type { DocumentRecord, WorkspaceRecord } from "../../clients/vaultRecords";
import { VaultStore } from "../../clients/vaultStore";
import { EngineMissing } from "../../pieces/EngineMissing";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { fileDropsOffered, useFileDrop, type DroppedFile } from "../../clients/fileDrop";
import { Icon } from "../../pieces/Icon";
import { Stepper } from "../../pieces/Stepper";
import { DocumentReview } from "./DocumentReview";
import type { Stage } from "./Stage";
import {
  checkLevels,
  documentExtensions,
  documentSteps,
  engineModeOf,
  fileNameOf,
  inheritedTermMessage,
  thousands,
  type CheckLevel,
} from "./documentWords";
import { ReadingProgress, type PagesRead } from "./ReadingProgress";
import { RecogniserNotice } from "../recogniser/RecogniserNotice";
import { TermChips } from "./TermChips";
import { useScanTerms } from "./useScanTerms";
import "../chat/chat.css";
import "./documents.css";

const stepOf: Record<Stage["kind"], string> = {
  idle: "choose",
  confirming: "confirm",
  processing: "read",
  review: "review",
};

function messageOf(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "message" in failure) return String(failure.message);
  return typeof failure === "string" ? failure : "Tessaline could not complete that.";
}

export interface DocumentsScreenProps {
  workspaces: readonly WorkspaceRecord[];
  workspace: WorkspaceRecord | null;
  onActivate: (workspace: WorkspaceRecord | null) => void;
}

export function DocumentsScreen({ workspaces, workspace, onActivate }: DocumentsScreenProps) {
  const [viewing, setViewing] = useState<string | null>(workspace?.id ?? null);
  const [destination, setDestination] = useState<string | null>(workspace?.id ?? null);
  const [stage, setStage] = useState<Stage>({ kind: "idle" });
  const [level, setLevel] = useState<CheckLevel>("balanced");
  const [documents, setDocuments] = useState<readonly DocumentRecord[]>([]);
  const [listed, setListed] = useState(false);
  const [terms, setTerms] = useState<readonly string[]>([]);
  const [ownTerms, setOwnTerms] = useState<readonly string[]>([]);
  const scanTerms = useScanTerms();
  const [typed, setTyped] = useState("");
  const [rescanning, setRescanning] = useState(false);
  const [saving, setSaving] = useState(false);
  // Placeholders of the review's findings the person chose to keep in clear, applied on save.
  const [kept, setKept] = useState<readonly string[]>([]);
  const [termsBusy, setTermsBusy] = useState(false);
  // Mirrors of the busy flags for checks made before React has drawn the last change.
  const busy = useRef({ saving: false, termsBusy: false, rescanning: false });
  const [engineProblem, setEngineProblem] = useState<EngineFailure | null>(null);
  const [listMessage, setListMessage] = useState<string | null>(null);
  const [saveMessage, setSaveMessage] = useState<string | null>(null);
  // Counts presses of save, so a refusal said again shows (and is announced) again rather than
  // leaving the same words in place as if the press did nothing.
  const [savePresses, setSavePresses] = useState(0);
  const [termsMessage, setTermsMessage] = useState<string | null>(null);
  const [deleteMessage, setDeleteMessage] = useState<string | null>(null);
  const [dropMessage, setDropMessage] = useState<string | null>(null);
  // Said in step 2 when a drop held several files and only the first was taken.
  const [dropNote, setDropNote] = useState<string | null>(null);
  const listRequest = useRef(0);
  // The read in flight: its pages, when it began, and whether the person cancelled it.
  const [pages, setPages] = useState<PagesRead | null>(null);
  const [readStartedAt, setReadStartedAt] = useState(0);
  const [cancelling, setCancelling] = useState(false);
  const cancelled = useRef(false);

  const name = (place: string | null) => scopeDisplayName(scopeOf(place), workspaces);
  const scanTermsReady = scanTerms.terms !== null && scanTerms.terms.place === destination;
  const flowWords = scanTermsReady && scanTerms.terms ? scanTerms.terms.inEffect : [];
  const flowOwn = scanTermsReady && scanTerms.terms ? scanTerms.terms.own : [];
  const stale = stage.kind === "review" && stage.termsVersion !== scanTerms.version;

  const setBusy = (flag: "saving" | "termsBusy" | "rescanning", on: boolean) => {
    busy.current[flag] = on;
    if (flag === "saving") setSaving(on);
    else if (flag === "termsBusy") setTermsBusy(on);
    else setRescanning(on);
  };

  const refresh = useCallback(async (place: string | null) => {
    const mine = ++listRequest.current;
    let read: DocumentRecord[];
    try {
      read = await VaultStore.documents(place);
    } catch {
      if (mine !== listRequest.current) return;
      setDocuments([]);
      setListed(false);
      setListMessage("Tessaline could not read the documents in this place from the vault.");
      return;
    }
    if (mine !== listRequest.current) return;
    setDocuments(read);
    setListed(true);
    setListMessage(null);
    try {
      const [inEffect, own] = await Promise.all([
        VaultStore.termsInEffect(place),
        VaultStore.protectedTerms(scopeKey(scopeOf(place))),
      ]);
      if (mine !== listRequest.current) return;
      setTerms(inEffect);
      setOwnTerms(own);
    } catch {
      if (mine !== listRequest.current) return;
      setTerms([]);
      setOwnTerms([]);
      setTermsMessage("Tessaline could not read the hidden words for this place from the vault.");
    }
  }, []);

  useEffect(() => {
    // After this render's commit, so the refresh's state changes start a render of their own.
    const timer = setTimeout(() => void refresh(viewing), 0);
    return () => clearTimeout(timer);
  }, [viewing, refresh]);

  // Leaving the screen mid-flow leaves nothing behind in the engine: a read is stopped (its scan
  // is closed when its reply comes), and a scan under review is closed.
  // Step 2 opens on the place already chosen, so the arrow keys pick another straight away.
  const confirming = useRef<HTMLElement>(null);
  useEffect(() => {
    if (stage.kind === "confirming") confirming.current?.querySelector<HTMLInputElement>('input[type="radio"]:checked')?.focus();
  }, [stage.kind]);

  const stageRef = useRef(stage);
  useEffect(() => {
    stageRef.current = stage;
  }, [stage]);
  useEffect(
    () => () => {
      const left = stageRef.current;
      if (left.kind === "processing") {
        cancelled.current = true;
        void VaultStore.cancelDocument().catch(() => undefined);
      } else if (left.kind === "review") {
        void LocalEngine.closeScan(left.scan.scanId).catch(() => undefined);
      }
    },
    [],
  );

  // Pages of the file being read, as the engine reports them.
  useEffect(() => {
    if (stage.kind !== "processing") return;
    return onHostEvent("document.progress", (p) => {
      const at = Date.now();
      const unit = p.unit === "part" ? "part" : "page";
      setPages((before) => ({ done: p.done, total: p.total, unit, at, since: before?.unit === unit ? before.since : at }));
    });
  }, [stage.kind]);

  function view(place: string | null) {
    setViewing(place);
    setDestination(place);
    onActivate(place === null ? null : (workspaces.find((w) => w.id === place) ?? null));
  }

  // A file is not taken, by the dialog or by a drop, while a hidden word is being saved.
  function refusedWhileTermsBusy(): boolean {
    if (!busy.current.termsBusy) return false;
    setTermsMessage("A hidden word is still being saved — try again in a moment.");
    return true;
  }

  async function chooseFile() {
    if (refusedWhileTermsBusy()) return;
    let path: string | null;
    try {
      path = await askForFile({
        title: "Choose a document",
        filters: [{ name: "Documents", extensions: [...documentExtensions] }],
      });
    } catch (failure) {
      setEngineProblem(EngineFailure.from(failure));
      return;
    }
    if (!path) return;
    setDropNote(null);
    confirm(path, fileNameOf(path));
  }

  function confirm(path: string, fileName: string) {
    setEngineProblem(null);
    setDropMessage(null);
    setDestination(viewing);
    void scanTerms.load(viewing);
    setStage({ kind: "confirming", path, fileName });
  }

  // Only offered while choosing, so a drop never replaces a file already under way.
  const dragging = useFileDrop(stage.kind === "idle", (file: DroppedFile) => {
    if (refusedWhileTermsBusy()) return;
    if (file.path === null) {
      setDropMessage("Only a file on this computer can be added, not a folder.");
      return;
    }
    const fileName = file.name ?? fileNameOf(file.path);
    setDropNote(
      file.items > 1 ? `Only one file is added at a time, so Tessaline took ${fileName}. Add the others after it.` : null,
    );
    confirm(file.path, fileName);
  });

  function chooseDestination(place: string | null) {
    setDestination(place);
    void scanTerms.load(place);
  }

  async function runScan() {
    if (stage.kind !== "confirming") return;
    if (busy.current.termsBusy) {
      setTermsMessage("A hidden word is still being saved — try scanning again in a moment.");
      return;
    }
    if (!scanTermsReady) {
      setTermsMessage(
        scanTerms.failed
          ? "Your hidden words could not be read, so nothing was scanned. Retry loading them before scanning."
          : "Still reading your hidden words — try scanning again in a moment.",
      );
      return;
    }
    const { path, fileName } = stage;
    const termsVersion = scanTerms.versionRef.current;
    setStage({ kind: "processing", fileName });
    setEngineProblem(null);
    setPages(null);
    setReadStartedAt(Date.now());
    setCancelling(false);
    cancelled.current = false;
    try {
      const processed = await VaultStore.beginDocument({
        path,
        workspaceId: destination,
        mode: engineModeOf(level),
        allowOcr: true,
      });
      if (cancelled.current) {
        // The read finished before the stop reached it: honour the cancel all the same.
        void LocalEngine.closeScan(processed.scan.scanId).catch(() => undefined);
        setStage({ kind: "idle" });
        return;
      }
      setKept([]);
      setStage({
        kind: "review",
        fileName,
        document: processed.document,
        scan: processed.scan,
        saved: false,
        termsVersion,
      });
    } catch (failure) {
      if (!cancelled.current) setEngineProblem(EngineFailure.from(failure));
      setStage({ kind: "idle" });
    }
  }

  async function cancelRead() {
    cancelled.current = true;
    setCancelling(true);
    try {
      await VaultStore.cancelDocument();
    } catch {
      // The read's own reply still ends the step.
    }
  }

  async function save() {
    if (stage.kind !== "review" || stage.saved) return;
    if (busy.current.saving) return;
    setSavePresses((n) => n + 1);
    if (busy.current.termsBusy) {
      setSaveMessage("A hidden word is still being saved — try saving again in a moment.");
      return;
    }
    if (busy.current.rescanning) {
      setSaveMessage("The preview is still being updated — try saving again in a moment.");
      return;
    }
    if (!scanTermsReady) {
      setSaveMessage(
        scanTerms.failed
          ? "Your hidden words could not be read, so this scan may not include them. Retry loading them and scan again before saving."
          : "Still reading your hidden words — try saving again in a moment.",
      );
      return;
    }
    if (stale) {
      setSaveMessage("Your hidden words changed after this scan. Update the preview so they are applied, then save.");
      return;
    }
    setSaveMessage(null);
    setBusy("saving", true);
    try {
      // A false finding kept in clear is filed as the text it was, so it never becomes a value
      // hidden in every question of the place.
      if (kept.length > 0) await LocalEngine.keepInClear(stage.scan.scanId, kept);
      await VaultStore.commitDocument({ scanId: stage.scan.scanId, workspaceId: destination });
      setStage({ ...stage, saved: true });
      void refresh(viewing);
    } catch (failure) {
      setSaveMessage(messageOf(failure));
    } finally {
      setBusy("saving", false);
    }
  }

  async function discard() {
    // Filing a document ends its scan in the engine; only a scan never saved is still open.
    if (stage.kind === "review" && !stage.saved) {
      try {
        await LocalEngine.closeScan(stage.scan.scanId);
      } catch (failure) {
        setEngineProblem(EngineFailure.from(failure));
      }
    }
    setStage({ kind: "idle" });
  }

  async function toggleWord(word: string) {
    setTermsMessage(null);
    if (busy.current.saving || busy.current.termsBusy) return;
    if (stage.kind === "review" && stage.saved) return;
    setBusy("termsBusy", true);
    try {
      const inFlow = stage.kind !== "idle";
      const place = inFlow ? destination : viewing;
      const own = inFlow ? flowOwn : ownTerms;
      const inEffect = inFlow ? flowWords : terms;
      if (inEffect.includes(word) && !own.includes(word)) {
        setTermsMessage(inheritedTermMessage(word));
        return;
      }
      const key = scopeKey(scopeOf(place));
      let current: string[];
      try {
        current = await VaultStore.protectedTerms(key);
      } catch {
        setTermsMessage("Tessaline could not read your hidden words, so nothing was changed. Please try again.");
        return;
      }
      const next = current.includes(word) ? current.filter((w) => w !== word) : [...current, word];
      try {
        await VaultStore.saveProtectedTerms(key, next);
      } catch {
        setTermsMessage("The hidden word could not be saved to the vault.");
        return;
      }
      if (inFlow) {
        await scanTerms.load(destination);
      } else {
        await refresh(viewing);
        await scanTerms.load(destination);
      }
    } finally {
      setBusy("termsBusy", false);
    }
  }

  function addTyped(event: FormEvent) {
    event.preventDefault();
    const word = typed.trim();
    if (word === "") return;
    setTyped("");
    void toggleWord(word);
  }

  async function updatePreview() {
    if (stage.kind !== "review" || stage.saved) return;
    if (busy.current.saving || busy.current.rescanning) return;
    if (busy.current.termsBusy) {
      setTermsMessage("A hidden word is still being saved — try updating the preview in a moment.");
      return;
    }
    if (!scanTermsReady) {
      setTermsMessage(
        scanTerms.failed
          ? "Your hidden words could not be read, so the preview cannot be updated with them. Retry loading them first."
          : "Still reading your hidden words — try updating the preview in a moment.",
      );
      return;
    }
    const termsVersion = scanTerms.versionRef.current;
    setBusy("rescanning", true);
    try {
      const scan = await VaultStore.rescanDocument({
        scanId: stage.scan.scanId,
        workspaceId: destination,
        mode: engineModeOf(level),
      });
      setStage((now) => (now.kind === "review" ? { ...now, scan, termsVersion } : now));
    } catch (failure) {
      setEngineProblem(EngineFailure.from(failure));
    } finally {
      setBusy("rescanning", false);
    }
  }

  async function removeDocument(id: string) {
    setDeleteMessage(null);
    try {
      await VaultStore.deleteDocument(id);
    } catch {
      setDeleteMessage("The document could not be removed from the vault, so it is still there.");
    }
    void refresh(viewing);
  }

  if (engineProblem?.isNotInstalled) return <EngineMissing />;

  const inFlow = stage.kind !== "idle";
  const messages = [
    { key: "list", text: listMessage },
    { key: `save-${savePresses}`, text: saveMessage },
    { key: "terms", text: termsMessage },
    { key: "delete", text: deleteMessage },
    { key: "drop", text: dropMessage },
  ].filter((m): m is { key: string; text: string } => m.text !== null);

  return (
    <div className="screen documents" data-testid="documents-screen">
      <header className="documents-head">
        <div>
          <h1>Documents</h1>
          <p className="muted">Your file is read and checked on this computer. It is never uploaded.</p>
        </div>
        {stage.kind === "idle" && (
          <label className="field showing">
            <span className="small muted">Showing</span>
            <select
              className="input"
              value={viewing ?? ""}
              onChange={(e) => view(e.target.value === "" ? null : e.target.value)}
            >
              <option value="">Global memory</option>
              {workspaces.map((w) => (
                <option key={w.id} value={w.id}>
                  {w.name}
                </option>
              ))}
            </select>
          </label>
        )}
      </header>

      <Stepper steps={documentSteps} current={stepOf[stage.kind]} />

      {engineProblem && <ErrorNotice testId="engine-problem">{engineProblem.message}</ErrorNotice>}
      {messages.map((m) => (
        <ErrorNotice key={m.key} testId="documents-message">
          {m.text}
        </ErrorNotice>
      ))}

      {inFlow && scanTerms.failed && (
        <div className="notice notice-warn" role="status">
          <p className="notice-text">
            Your hidden words for {name(destination)} could not be read, so scanning and saving are paused — a scan
            without them could miss something you asked to hide.
          </p>
          <button type="button" className="button button-quiet" onClick={() => void scanTerms.load(destination)}>
            Retry
          </button>
        </div>
      )}
      {inFlow && dragging && (
        <div className="notice notice-warn" role="status" data-testid="drop-refused">
          <p className="notice-text">Finish with {stage.fileName} first, then drop the next file.</p>
        </div>
      )}
      {stale && (
        <div className="notice notice-warn" role="status" data-testid="stale-notice">
          <p className="notice-text">
            Your hidden words changed after this scan. Update the preview below so they are applied, then save.
          </p>
        </div>
      )}

      {stage.kind === "idle" && (
        <>
          {listed && documents.length === 0 && (
            <section className="card documents-empty" data-testid="no-documents">
              <h2>No documents yet</h2>
              <p>
                Add a PDF, Word file, spreadsheet, image or code file to <strong>{name(viewing)}</strong>. Tessaline
                reads it here, shows you exactly what it found, and keeps nothing until you press save.
              </p>
              <button type="button" className="button" disabled={termsBusy} onClick={() => void chooseFile()}>
                Add your first document
              </button>
            </section>
          )}
          {listed && documents.length > 0 && (
            <section className="card" aria-labelledby="stored-title" data-testid="document-list">
              <h2 id="stored-title">
                In {name(viewing)} · {documents.length}
              </h2>
              <ul className="document-rows">
                {documents.map((d) => (
                  <li key={d.id} className="document-row">
                    <span className="document-name">{d.filename}</span>
                    <span className="small muted">{thousands(d.characterCount)} characters</span>
                    <button
                      type="button"
                      className="button button-quiet"
                      aria-label={`Remove ${d.filename}`}
                      onClick={() => void removeDocument(d.id)}
                    >
                      Remove
                    </button>
                  </li>
                ))}
              </ul>
              <button type="button" className="button" disabled={termsBusy} onClick={() => void chooseFile()}>
                Add another document
              </button>
            </section>
          )}
          {listed && fileDropsOffered() && (
            <section
              className={dragging ? "drop-zone drop-zone-active" : "drop-zone"}
              aria-labelledby="drop-title"
              data-testid="drop-zone"
            >
              <Icon name="document" size={24} />
              <div>
                <p id="drop-title" className="drop-title">
                  {dragging ? `Drop it to add it to ${name(viewing)}` : "Or drop a file onto this window"}
                </p>
                <p className="small muted">
                  One file at a time: a PDF, Word file, spreadsheet, presentation, image, text or code file.
                </p>
              </div>
            </section>
          )}
          {terms.length > 0 && (
            <section className="card" aria-labelledby="idle-terms-title" data-testid="idle-terms">
              <h2 id="idle-terms-title">Words you always hide · {terms.length}</h2>
              <p className="small muted">
                These are hidden in every document and every question here, and put back automatically in the answers
                you get.
              </p>
              <TermChips
                inEffect={terms}
                own={ownTerms}
                disabled={termsBusy}
                onRemove={(w) => void toggleWord(w)}
              />
            </section>
          )}
        </>
      )}

      {stage.kind === "confirming" && (
        <section className="card flow-card" aria-labelledby="confirm-title" data-testid="confirming" ref={confirming}>
          <p className="small muted">Step 2 of 4 · {stage.fileName}</p>
          {dropNote && (
            <p className="small" data-testid="drop-note">
              {dropNote}
            </p>
          )}
          <h2 id="confirm-title">Where should this go?</h2>
          <p className="small muted">
            A workspace keeps this file with one project, and only chats in that workspace can read it. Global memory
            is for anything not tied to a project.
          </p>
          <div className="choices" role="radiogroup" aria-labelledby="confirm-title">
            <label className="choice">
              <input
                type="radio"
                name="destination"
                checked={destination === null}
                onChange={() => chooseDestination(null)}
              />
              <span>
                <strong>Global memory</strong>
                <span className="small muted">Not tied to a project</span>
              </span>
            </label>
            {workspaces.map((w) => (
              <label key={w.id} className="choice">
                <input
                  type="radio"
                  name="destination"
                  checked={destination === w.id}
                  onChange={() => chooseDestination(w.id)}
                />
                <span>
                  <strong>{w.name}</strong>
                  <span className="small muted">Workspace</span>
                </span>
              </label>
            ))}
          </div>
          <h3 id="level-title">How carefully should it look?</h3>
          <div className="choices" role="radiogroup" aria-labelledby="level-title">
            {checkLevels.map((l) => (
              <label key={l.value} className="choice">
                <input type="radio" name="level" checked={level === l.value} onChange={() => setLevel(l.value)} />
                <span>
                  <strong>{l.title}</strong>
                  <span className="small">{l.detail}</span>
                  <span className="small muted">{l.cost}</span>
                </span>
              </label>
            ))}
          </div>
          <div className="actions">
            <button type="button" className="button button-quiet" onClick={() => void discard()}>
              Cancel
            </button>
            <button type="button" className="button" onClick={() => void runScan()}>
              Read and check the file
            </button>
          </div>
        </section>
      )}

      {stage.kind === "processing" && (
        <>
          <ReadingProgress
            fileName={stage.fileName}
            pages={pages}
            startedAt={readStartedAt}
            cancelling={cancelling}
            onCancel={() => void cancelRead()}
          />
          {/* A recogniser still arriving is shown while the file is read without it. */}
          <RecogniserNotice degraded={[]} />
        </>
      )}

      {stage.kind === "review" && (
        <DocumentReview
          stage={stage}
          destinationName={name(destination)}
          flowWords={flowWords}
          flowOwn={flowOwn}
          typed={typed}
          onType={setTyped}
          onAdd={addTyped}
          onToggle={(w) => void toggleWord(w)}
          onUpdatePreview={() => void updatePreview()}
          kept={kept}
          onKeep={(placeholder) =>
            setKept((now) =>
              now.includes(placeholder) ? now.filter((p) => p !== placeholder) : [...now, placeholder],
            )
          }
          onSave={() => void save()}
          onDiscard={() => void discard()}
          rescanning={rescanning}
          saving={saving}
          termsBusy={termsBusy}
        />
      )}
    </div>
  );
}
