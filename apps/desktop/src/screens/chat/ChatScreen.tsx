// Where a person asks and reads: the conversations with the scope picker, the transcript (or the
// privacy gate while a question waits for approval), and the input row. Every operation that can
// fail has its own slot for its words, so one broken read never passes for another's success.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { CommandRequests, SanitisedQuestion } from "@tessaline/expertise";
import { LocalEngine } from "../../engine/localEngine";
import { useChatStore } from "../../state/ChatStoreProvider";
import { OwnKeys } from "../../clients/ownKeys";
import { scopeDisplayName, scopeKey, scopeOf } from "../../state/scope";
import { useSignedInSession } from "../../state/SessionProvider";
import type { WorkspaceRecord } from "../../clients/vaultRecords";
import { VaultStore } from "../../clients/vaultStore";
import { EngineMissing } from "../../pieces/EngineMissing";
import { RecogniserNotice } from "../recogniser/RecogniserNotice";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { Composer } from "./Composer";
import { ownKeyDeliveryOf } from "./ownKeyAnswer";
import { ConversationList } from "./ConversationList";
import { HeaderReceiptSlot } from "./HeaderReceiptSlot";
import { LocalCommands, type CommandResult } from "../../clients/localCommands";
import { PrivacyGate } from "./PrivacyGate";
import { SendPipeline, type PipelineEdges, type PipelineInputs, type SendPipelineState } from "./sendPipeline";
import { Transcript, type EditDraft } from "./Transcript";
import { useChatPreferences, type PreferenceStore } from "./useChatPreferences";
import { useProtectedTerms } from "./useProtectedTerms";
import { ValueMeter } from "./ValueMeter";
import { WordPicker } from "./WordPicker";
import { WorkflowSlot, type ArmedWorkflow } from "./WorkflowSlot";
import "./chat.css";

export const chatScreenTexts = {
  termsFailed:
    "Your hidden words could not be read, so asking is paused — a question sent without them could leak what you asked to hide.",
  wordNotSaved: "That word could not be saved to your hidden words, so nothing changed. Try again.",
  pickerTitle: "Hide more words",
  pickerNote: "A word you hide here is kept as a hidden word of this place, and your question is checked again.",
} as const;

const idle: SendPipelineState = {
  pending: null,
  busy: false,
  problem: null,
  engineMissing: false,
  activity: null,
  madeHow: {},
  scanDegraded: [],
  replacing: [],
};

/** A question waiting to be checked again once the scope's hidden words are read afresh. */
interface Recheck {
  readonly question: string;
  readonly workflowId: string | null;
  /** The question is already in the transcript: ask again without adding it twice. */
  readonly alreadyShown: boolean;
  /** The question turn an edited question replaces, or null. */
  readonly editOf: string | null;
}

export interface ChatScreenProps {
  readonly workspaces: readonly WorkspaceRecord[];
  /** The place in use, which a new chat starts in; the sidebar shows the same one. */
  readonly activeWorkspace: WorkspaceRecord | null;
  readonly onActivate: (workspace: WorkspaceRecord | null) => void;
}

export function ChatScreen({ workspaces, activeWorkspace, onActivate }: ChatScreenProps) {
  const { session } = useSignedInSession();
  const { store, conversations, activeId, turns } = useChatStore();
  const [question, setQuestion] = useState("");
  const [armed, setArmed] = useState<ArmedWorkflow>(null);
  const [checkMyQuestion, setCheckMyQuestion] = useState(false);
  const nextWorkspace = activeWorkspace?.id ?? null;
  const [answeringFor, setAnsweringFor] = useState<string | null>(null);
  const recheck = useRef<Recheck | null>(null);
  const [wordProblem, setWordProblem] = useState<string | null>(null);
  const [savingWord, setSavingWord] = useState(false);

  const active = conversations.find((c) => c.id === activeId) ?? null;
  // A conversation keeps the scope it was started in, Global included.
  const scope = active !== null ? active.workspaceId : nextWorkspace;
  const placeName = scopeDisplayName(scopeOf(scope), workspaces);
  const terms = useProtectedTerms(scope);

  const preferenceStore = useMemo<PreferenceStore>(
    () => ({
      catalogue: () => session.withIdentityToken((token) => session.api.models(token)),
      ownKeys: () => OwnKeys.list(),
      readSetting: (key) => VaultStore.readSetting(key),
      writeSetting: (key, value) => VaultStore.writeSetting(key, value),
    }),
    [session],
  );
  const preferences = useChatPreferences(preferenceStore);
  const chosenModel = preferences.models.find((m) => m.id === preferences.chosenModel);
  const chosenLabel = chosenModel?.label ?? "the model";
  // Said for as long as it is in force, so nobody asks thinking placeholders are on.
  const inClearServer = chosenModel?.sendsInClear === true ? (chosenModel.serverName ?? "your model server") : null;

  // What the pipeline reads at the start of each operation: the store's state as it is now, and
  // the screen's choices as of the latest render.
  const screen = useRef({ nextWorkspace, terms, checkMyQuestion, preferences, chosenLabel, placeName });
  useLayoutEffect(() => {
    screen.current = { nextWorkspace, terms, checkMyQuestion, preferences, chosenLabel, placeName };
  });
  // Set only while a question is checked again after a word was hidden: it must come back to the
  // gate, whatever the check box says, since the person was in the middle of approving it.
  const forceReview = useRef(false);
  // Set while a command's output is on its way as a question (see onQuestionSent).
  const sharingOutput = useRef(false);

  // An edited question stays in its box until it has truly been sent, as a typed one does; it
  // names its turn, so it shows only in the conversation it was started in.
  const [editing, setEditing] = useState<EditDraft | null>(null);
  const [pipeline, setPipeline] = useState<SendPipeline | null>(null);
  const [state, setState] = useState<SendPipelineState>(idle);
  useEffect(() => {
    const inputs = (): PipelineInputs => {
      const now = store.current;
      const s = screen.current;
      const conversation = now.conversations.find((c) => c.id === now.activeId);
      return {
        activeId: now.activeId,
        nextWorkspace: s.nextWorkspace,
        workspaceId: conversation !== undefined ? conversation.workspaceId : s.nextWorkspace,
        turns: now.turns,
        termsReady: s.terms.termsReady,
        termsReadFailed: s.terms.termsReadFailed,
        checkMyQuestion: s.checkMyQuestion || forceReview.current,
        chosenModel: s.preferences.chosenModel,
        chosenModelLabel: s.chosenLabel,
        placeName: s.placeName,
        commandShell: s.preferences.commandsOn ? LocalCommands.shell() : null,
      };
    };
    const edges: PipelineEdges = {
      documents: (workspaceId) => VaultStore.documents(workspaceId),
      scanOutbound: (request) => VaultStore.scanOutbound(request),
      engine: LocalEngine,
      completeStream: (request, onProgress, signal) =>
        session.withIdentityToken((token) => session.api.completeStream(token, request, onProgress, signal)),
      ownKeyAnswer: ownKeyDeliveryOf(session),
      restoreAnswer: (request) => VaultStore.restoreAnswer(request),
      append: (conversationId, turn) => store.append(conversationId, turn),
      dropTurns: (conversationId, ids) => store.dropTurns(conversationId, ids),
      addMinutes: (minutes) => ValueMeter.add(minutes),
      startNew: (workspaceId) => {
        const made = store.startNew(workspaceId);
        // The new conversation is on screen at once; the answer is shown under it.
        setAnsweringFor(store.current.activeId);
        return made;
      },
      onQuestionSent: () => {
        // A shared output is not what the person typed: their draft and workflow stay.
        if (sharingOutput.current) {
          sharingOutput.current = false;
          return;
        }
        setQuestion("");
        setArmed(null);
      },
      onEditSent: () => setEditing(null),
      now: () => Date.now(),
    };
    const made = new SendPipeline(inputs, edges);
    setPipeline(made);
    setState(made.current);
    const unsubscribe = made.subscribe(setState);
    return () => {
      unsubscribe();
      made.detach();
    };
  }, [session, store]);

  const { pending, busy, problem, activity } = state;
  const gateOpen = pending !== null;
  // The answer in progress belongs to the conversation it was asked in, wherever the person looks.
  const answering = busy && !gateOpen && answeringFor === activeId;

  const send = useCallback(() => {
    if (pipeline === null) return;
    sharingOutput.current = false;
    setAnsweringFor(activeId);
    void pipeline.ask(question, armed);
  }, [pipeline, activeId, question, armed]);

  // A command's output goes back as a question of its own, through the same scan (and the gate,
  // when the person checks questions first) as anything they type.
  const shareOutput = useCallback(
    (command: string, result: CommandResult) => {
      if (pipeline === null) return;
      sharingOutput.current = true;
      setAnsweringFor(activeId);
      void pipeline.ask(CommandRequests.outputMessage(command, result), null);
    },
    [pipeline, activeId],
  );

  const retry = useCallback(() => {
    if (pipeline === null) return;
    setAnsweringFor(activeId);
    void pipeline.retry();
  }, [pipeline, activeId]);

  const stop = useCallback(() => pipeline?.stop(), [pipeline]);

  const resend = useCallback(
    (turnId: string, text: string) => {
      if (pipeline === null) return;
      setAnsweringFor(activeId);
      void pipeline.resend(turnId, text);
    },
    [pipeline, activeId],
  );

  const newChat = useCallback(() => {
    store.select(null);
    setQuestion("");
    setArmed(null);
    pipeline?.clearProblem();
  }, [store, pipeline]);

  // Opening a conversation makes its place the one in use, so the sidebar and "Answers use"
  // never disagree.
  const select = useCallback(
    (id: string) => {
      const chosen = store.current.conversations.find((c) => c.id === id);
      store.select(id);
      if (chosen === undefined) return;
      const place = chosen.workspaceId === null ? null : workspaces.find((w) => w.id === chosen.workspaceId);
      if (place !== undefined) onActivate(place);
    },
    [store, workspaces, onActivate],
  );
  const remove = useCallback((id: string) => void store.remove(id), [store]);
  const rename = useCallback((id: string, title: string) => void store.rename(id, title), [store]);

  const chooseScope = useCallback(
    (workspaceId: string | null) => {
      // An empty conversation has nothing to keep its place for: it gives way to a new chat.
      onActivate(workspaceId === null ? null : (workspaces.find((w) => w.id === workspaceId) ?? null));
    },
    [workspaces, onActivate],
  );

  // A word pointed at in the gate becomes a hidden word of the question's scope; the question is
  // then scanned again, so the gate shows the text that would really leave.
  const toggleWord = useCallback(
    async (word: string) => {
      const held = pipeline?.current.pending ?? null;
      if (pipeline === null || held === null) return;
      const key = scopeKey(scopeOf(held.workspaceId));
      setWordProblem(null);
      setSavingWord(true);
      try {
        const own = await VaultStore.protectedTerms(key);
        const lower = word.toLowerCase();
        const hidden = own.some((t) => t.toLowerCase() === lower);
        await VaultStore.saveProtectedTerms(key, hidden ? own.filter((t) => t.toLowerCase() !== lower) : [...own, word]);
      } catch {
        setWordProblem(chatScreenTexts.wordNotSaved);
        return;
      } finally {
        setSavingWord(false);
      }
      await pipeline.cancel();
      if (pipeline.current.pending !== null) return;
      recheck.current = { question: held.question, workflowId: held.workflowId, alreadyShown: held.alreadyShown, editOf: held.editOf };
      terms.retry();
    },
    [pipeline, terms],
  );

  // The question goes back through the scan once the scope's words are read afresh; it stays on
  // its conversation, since the list is locked while the gate is open.
  useEffect(() => {
    const waiting = recheck.current;
    if (waiting === null || pipeline === null || busy) return;
    if (terms.termsReadFailed) {
      // The notice says why; the question is still in the input box.
      recheck.current = null;
      return;
    }
    if (!terms.termsReady) return;
    recheck.current = null;
    forceReview.current = true;
    try {
      void (waiting.editOf !== null
        ? pipeline.resend(waiting.editOf, waiting.question)
        : waiting.alreadyShown
          ? pipeline.retry()
          : pipeline.ask(waiting.question, waiting.workflowId));
    } finally {
      forceReview.current = false;
    }
  }, [pipeline, busy, terms.termsReady, terms.termsReadFailed]);

  // A failure shown below the fold has not been shown at all.
  const body = useRef<HTMLDivElement>(null);
  const steps = activity?.steps.length ?? 0;
  const draft = activity?.draft.length ?? 0;
  useLayoutEffect(() => {
    const element = body.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [turns.length, busy, pending, problem, steps, draft, activeId]);

  // Back from the gate, the hand returns to the question box: cancelled, the question is there to
  // change; sent, the next one is typed there.
  const questionBox = useRef<HTMLTextAreaElement>(null);
  const wasOpen = useRef(false);
  useEffect(() => {
    if (wasOpen.current && !gateOpen) questionBox.current?.focus();
    wasOpen.current = gateOpen;
  }, [gateOpen]);

  const hasAnswer = turns.some((t) => t.role === "assistant");
  const madeHow = activeId !== null ? (state.madeHow[activeId] ?? null) : null;

  if (state.engineMissing) return <EngineMissing />;

  return (
    <div className="chat-screen" data-testid="chat-screen">
      <ConversationList
        open={preferences.railOpen}
        toggle={preferences.toggleRail}
        conversations={conversations}
        activeId={activeId}
        workspaces={workspaces}
        scope={scope}
        setNextWorkspace={chooseScope}
        onNewChat={newChat}
        onSelect={select}
        onDelete={remove}
        onRename={rename}
        search={VaultStore.searchConversations}
        locked={gateOpen}
        scopeFixed={active !== null && turns.length > 0}
      />
      <section className="chat-main" aria-labelledby="chat-title">
        <header className="chat-header">
          <div className="chat-heading">
            <h1 id="chat-title">{active !== null && active.title.trim() !== "" ? active.title : "Chat"}</h1>
            <p className="small muted" data-testid="chat-place">
              Using {placeName}. Hidden words are put back on this computer.
            </p>
            {inClearServer !== null && (
              <p className="small chat-in-clear" role="status" data-testid="chat-in-clear">
                Placeholders are off: questions go as they stand to your model server at {inClearServer}, on this
                computer. Change this in Settings.
              </p>
            )}
          </div>
          {active !== null && hasAnswer && <HeaderReceiptSlot conversation={active} turns={turns} placeName={placeName} />}
        </header>
        <RecogniserNotice degraded={state.scanDegraded} />
        {(terms.termsReadFailed || preferences.loadProblem !== null || preferences.preferenceProblem !== null) && (
          <div className="chat-notices">
            {terms.termsReadFailed && (
              <ErrorNotice
                testId="terms-problem"
                action={
                  <button type="button" className="button button-quiet" onClick={terms.retry}>
                    Retry
                  </button>
                }
              >
                {chatScreenTexts.termsFailed}
              </ErrorNotice>
            )}
            {preferences.loadProblem !== null && <ErrorNotice testId="load-problem">{preferences.loadProblem}</ErrorNotice>}
            {preferences.preferenceProblem !== null && (
              <ErrorNotice testId="preference-problem">{preferences.preferenceProblem}</ErrorNotice>
            )}
          </div>
        )}
        <div className="chat-body" ref={body} data-testid="chat-body">
          {pending !== null ? (
            <div className="gate-area">
              <PrivacyGate
                key={pending.scanId}
                outbound={pending.outbound}
                verification={pending.verification}
                automatic={pending.automatic}
                needsReview={pending.needsReview}
                busy={busy}
                decided={pending.decided}
                problem={problem}
                onApprove={(keep) => void pipeline?.approve(keep)}
                onCancel={() => void pipeline?.cancel()}
                scanned={pending.payloadText}
                restore={(text) => VaultStore.restoreAnswer({ scanId: pending.scanId, conversationId: pending.conversationId, text })}
                inClearServer={inClearServer}
              />
              {!pending.decided && (
                <section className="card word-picker-card" aria-labelledby="picker-title">
                  <h2 id="picker-title">{chatScreenTexts.pickerTitle}</h2>
                  <p className="small muted">{chatScreenTexts.pickerNote}</p>
                  {wordProblem !== null && <ErrorNotice testId="word-problem">{wordProblem}</ErrorNotice>}
                  <WordPicker
                    text={SanitisedQuestion.extract(pending.outbound)}
                    protectedTerms={terms.terms}
                    onToggle={(word) => void toggleWord(word)}
                    disabled={busy || savingWord}
                  />
                </section>
              )}
            </div>
          ) : (
            <Transcript
              turns={turns}
              title={active?.title ?? ""}
              placeName={placeName}
              isGlobal={scope === null}
              busy={busy}
              live={answering ? activity : null}
              answering={answering}
              madeHow={madeHow}
              problem={problem}
              onRetry={retry}
              onStop={stop}
              onExample={setQuestion}
              onShareOutput={shareOutput}
              replacing={state.replacing}
              onRegenerate={retry}
              editing={editing}
              onEditChange={setEditing}
              onResend={resend}
            />
          )}
        </div>
        {!gateOpen && (
          <div className="chat-input">
            <WorkflowSlot disabled={busy} question={question} setQuestion={setQuestion} armed={armed} setArmed={setArmed} />
            <Composer
              boxRef={questionBox}
              question={question}
              setQuestion={setQuestion}
              placeName={placeName}
              busy={busy}
              onSend={send}
              onStop={stop}
              models={preferences.models}
              chosenModel={preferences.chosenModel}
              chooseModel={preferences.chooseModel}
              checkMyQuestion={checkMyQuestion}
              setCheckMyQuestion={setCheckMyQuestion}
              hiddenWords={terms.terms.length}
              commandsOn={preferences.commandsOn}
              setCommandsOn={preferences.setCommandsOn}
            />
          </div>
        )}
      </section>
    </div>
  );
}
