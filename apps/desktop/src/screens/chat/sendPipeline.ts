// Every question that leaves the computer passes through here: the context is gathered on this
// computer, scanned, shown in the gate when the person (or the engine's verdict) asks for it,
// then delivered. The pipeline owns the engine scan it opens and closes it exactly once: on
// cancel, after delivery, or when the screen goes away, never while an approved send still
// needs its mapping. Every failure ends as words in `problem`.
//
// One thread: each operation is a sequence of awaited calls, and the conversation id and scope
// travel with the operation instead of being read back from the screen after a wait.
import type { CommandShell } from "@tessaline/expertise";
import type { BuiltContext, ContextPack, Redaction, ScanResult, VerificationVerdict } from "../../engine/records";
import type { DocumentText } from "../../engine/localEngine";
import type { Turn } from "../../state/chatStore";
import { RecentTurns, type TurnText } from "../../state/recentTurns";
import type { DocumentRecord, ScanRequest } from "../../clients/vaultRecords";
import { failureWords } from "../../pieces/failureMessage";
import { Activities } from "./activity/Activities";
import type { Activity } from "./activity/Activity";
import type { ActivityEvent } from "./activity/LocalEvent";
import { AnswerStopped, deliver, type DeliveryEdges, type DeliveryInput } from "./answerDelivery";
import { PrivacyTally } from "./PrivacyTally";

/** What the screen tells the pipeline, read afresh at the start of every operation. */
export interface PipelineInputs {
  readonly activeId: string | null;
  /** The scope chosen for a new chat. */
  readonly nextWorkspace: string | null;
  /** The scope in use: the active conversation's, else `nextWorkspace`. */
  readonly workspaceId: string | null;
  readonly turns: readonly Turn[];
  readonly termsReady: boolean;
  readonly termsReadFailed: boolean;
  readonly checkMyQuestion: boolean;
  readonly chosenModel: string;
  readonly chosenModelLabel: string;
  readonly placeName: string;
  readonly commandShell: CommandShell | null;
}

/** The bridge and service edges, and the chat store's two operations the pipeline uses. */
export interface PipelineEdges extends DeliveryEdges {
  readonly documents: (workspaceId: string | null) => Promise<readonly DocumentRecord[]>;
  readonly scanOutbound: (request: ScanRequest) => Promise<ScanResult>;
  readonly engine: {
    buildContext(query: string, workspaceId: string | null, documents?: readonly DocumentText[]): Promise<BuiltContext>;
    keepInClear(scanId: string, placeholders: readonly string[]): Promise<void>;
    sanitise(scanId: string, text: string): Promise<string>;
    verifyOutbound(text: string): Promise<VerificationVerdict>;
    closeScan(scanId: string): Promise<void>;
  };
  readonly startNew: (workspaceId: string | null) => Promise<string>;
  /** Takes replaced turns out of a conversation; false when the vault kept them. */
  readonly dropTurns: (conversationId: string, ids: readonly string[]) => Promise<boolean>;
  /** The question has truly left the input box: the screen clears it. */
  readonly onQuestionSent: () => void;
  /** An edited question has truly been sent: the screen closes its edit box. */
  readonly onEditSent?: () => void;
  readonly now: () => number;
}

/** The review held while the gate is open. */
export interface Pending {
  readonly question: string;
  /** What the gate shows: the scan's output, then, once decided, exactly what will be sent. */
  readonly outbound: string;
  readonly scanId: string;
  readonly conversationId: string;
  /** The scope the context was gathered in, whatever the screen shows meanwhile. */
  readonly workspaceId: string | null;
  /** The question is already in the transcript and is never added twice. */
  readonly alreadyShown: boolean;
  /** The keep-in-clear decisions are applied; the next approval sends. */
  readonly decided: boolean;
  readonly workflowId: string | null;
  /** Turns this exchange replaces, taken out just before its first turn is added. */
  readonly replaces: readonly string[];
  /** The question turn being edited, or null. */
  readonly editOf: string | null;
  /** What was scanned: the pack with the recent turns in it. */
  readonly payloadText: string;
  readonly pack: ContextPack;
  readonly verification: VerificationVerdict;
  readonly automatic: readonly Redaction[];
  readonly needsReview: readonly Redaction[];
}

export interface SendPipelineState {
  readonly pending: Pending | null;
  readonly busy: boolean;
  readonly problem: string | null;
  readonly engineMissing: boolean;
  readonly activity: Activity | null;
  /** Per conversation id, how its latest answer was made. */
  readonly madeHow: Readonly<Record<string, Activity>>;
  /** What the latest scan could not do fully (its `degraded` sentences). */
  readonly scanDegraded: readonly string[];
  /** Turns on their way to being replaced (a new answer, an edited question), not shown meanwhile. */
  readonly replacing: readonly string[];
}

/** What an exchange replaces: the turns it takes out, and the question it edits (or null). */
interface Replacement {
  readonly ids: readonly string[];
  readonly editOf: string | null;
}

const replacesNothing: Replacement = { ids: [], editOf: null };

export const pipelineTexts = {
  editNotReplaced:
    "The messages after your question could not be taken out of the vault, so the edited question was not sent. Try again.",
} as const;

const engineSilent = "The local processing engine did not respond. Restart Tessaline and try again.";

/** The refusal while the scope's hidden words are not ready; `place` says where the retry is. */
export function termsRefusal(readFailed: boolean, place: string): string {
  return readFailed
    ? `Your hidden words could not be read, so nothing was sent. Retry loading them with the button ${place}.`
    : "Still reading your hidden words — try sending again in a moment.";
}

interface Gathered {
  readonly outbound: string;
  readonly payloadText: string;
  readonly scan: ScanResult;
  readonly built: BuiltContext;
  /** The stricter of the pack's verdict and the verdict on the exact outbound text. */
  readonly verification: VerificationVerdict;
}

const severity: Record<VerificationVerdict["outcome"], number> = { allowed: 0, needsReview: 1, blocked: 2 };

function stricter(a: VerificationVerdict, b: VerificationVerdict): VerificationVerdict {
  if (!a.mayTransmit) return a;
  if (!b.mayTransmit) return b;
  return (severity[b.outcome] ?? 2) > (severity[a.outcome] ?? 2) ? b : a;
}


function codeOf(failure: unknown): string | null {
  if (typeof failure === "object" && failure !== null && "code" in failure) {
    const code = (failure as { code: unknown }).code;
    return typeof code === "string" ? code : null;
  }
  return null;
}

/** A verdict that forbids sending, reported like any other failure. */
class Refused extends Error {
  override readonly name = "Refused";
}

export class SendPipeline {
  private readonly inputs: () => PipelineInputs;
  private readonly edges: PipelineEdges;
  private state: SendPipelineState = {
    pending: null,
    busy: false,
    problem: null,
    engineMissing: false,
    activity: null,
    madeHow: {},
    scanDegraded: [],
    replacing: [],
  };
  private readonly listeners = new Set<(state: SendPipelineState) => void>();
  private stopControl: AbortController | null = null;
  private lastWorkflowId: string | null = null;
  private approvalInFlight = false;
  /** An edited question that failed before it was sent: "Try again" sends it, not the old one. */
  private unsentEdit: { conversationId: string; turnId: string; text: string } | null = null;
  /** When the gate last started waiting for the person; that wait is not the answer's time. */
  private gateWaitingSince: number | null = null;
  private gone = false;

  constructor(inputs: () => PipelineInputs, edges: PipelineEdges) {
    this.inputs = inputs;
    this.edges = edges;
  }

  get current(): SendPipelineState {
    return this.state;
  }

  subscribe(listener: (state: SendPipelineState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(next: Partial<SendPipelineState>): void {
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener(this.state);
  }

  // Applied to the latest activity, in arrival order: events can outrun the screen.
  private readonly emit = (event: ActivityEvent): void => {
    const now = this.edges.now();
    this.set({ activity: Activities.apply(this.state.activity ?? Activities.start(now), event, now) });
  };

  private endActivity(conversationId: string | null): void {
    const finished = this.state.activity;
    if (conversationId !== null && finished !== null) {
      this.set({ activity: null, madeHow: { ...this.state.madeHow, [conversationId]: finished } });
    } else {
      this.set({ activity: null });
    }
  }

  private report(failure: unknown): void {
    this.endActivity(null);
    if (failure instanceof AnswerStopped) this.set({ problem: failure.message });
    else if (codeOf(failure) === "engine_not_installed") this.set({ engineMissing: true });
    else this.set({ problem: failureWords(failure) ?? engineSilent });
  }

  private closeQuietly(scanId: string): void {
    this.edges.engine.closeScan(scanId).catch(() => undefined);
  }

  private async gather(question: string, history: readonly TurnText[], workspaceId: string | null, place: string): Promise<Gathered> {
    this.emit({ kind: "local", step: "context", state: "running" });
    // A failed read fails the question: an answer that silently ignored the files is worse.
    const documents = await this.edges.documents(workspaceId);
    // Named by id and creation time: a stored document's text never changes, so the engine
    // keeps what it was given and only new documents' texts travel to it again.
    const texts = documents
      .filter((d) => d.sanitisedText.trim() !== "")
      .map((d) => ({ id: d.id, version: d.createdAt, text: d.sanitisedText }));
    const built = await this.edges.engine.buildContext(question, workspaceId, texts.length > 0 ? texts : undefined);
    // The turns go in before the scan, so a restored answer goes back out in placeholders.
    const payloadText = RecentTurns.insert(built.pack.rendered, history);
    const scan = await this.edges.scanOutbound({ text: payloadText, workspaceId, mode: "standard" });
    this.set({ scanDegraded: scan.degraded });
    try {
      this.emit({ kind: "local", step: "context", state: "done", documents: texts.length, place });
      const tally = PrivacyTally.of(scan.sanitisedText);
      this.emit({ kind: "local", step: "privacy", state: "done", sentence: tally.total === 0 ? null : PrivacyTally.sentence(tally) });
      const verification = stricter(built.verification, await this.edges.engine.verifyOutbound(scan.sanitisedText));
      return { outbound: scan.sanitisedText, payloadText, scan, built, verification };
    } catch (failure) {
      this.closeQuietly(scan.scanId);
      throw failure;
    }
  }

  private review(
    gathered: Gathered,
    question: string,
    conversationId: string,
    workspaceId: string | null,
    alreadyShown: boolean,
    replace: Replacement,
  ): Pending {
    const { scan } = gathered;
    return {
      question,
      outbound: gathered.outbound,
      scanId: scan.scanId,
      conversationId,
      workspaceId,
      alreadyShown,
      decided: false,
      workflowId: this.lastWorkflowId,
      replaces: replace.ids,
      editOf: replace.editOf,
      payloadText: gathered.payloadText,
      pack: gathered.built.pack,
      verification: gathered.verification,
      automatic: scan.redactions.filter((r) => r.disposition === "autoRedact"),
      needsReview: scan.needsReview,
    };
  }

  /**
   * The store's append for one exchange: the turns it replaces are taken out just before its
   * first turn goes in (the edited question, or the new answer), so nothing is lost before the
   * exchange truly goes ahead. An edit whose later turns the vault kept is not sent; a new
   * answer is kept beside an old one the vault kept, rather than thrown away.
   */
  private appender(conversationId: string, replace: Replacement): DeliveryEdges["append"] {
    let due = replace.ids.length > 0;
    return async (id, turn) => {
      if (due) {
        due = false;
        const dropped = await this.edges.dropTurns(conversationId, replace.ids);
        this.set({ replacing: [] });
        if (!dropped && replace.editOf !== null) throw new Error(pipelineTexts.editNotReplaced);
      }
      const made = await this.edges.append(id, turn);
      if (turn.role === "user") this.unsentEdit = null;
      return made;
    };
  }

  /**
   * The edges one exchange is delivered through. One that replaces earlier turns adds no time
   * saved: the answers it replaces were credited already, and the person still has one answer.
   */
  private exchangeEdges(append: DeliveryEdges["append"], replace: Replacement): DeliveryEdges {
    return replace.ids.length === 0
      ? { ...this.edges, append }
      : { ...this.edges, append, addMinutes: () => Promise.resolve() };
  }

  /** The question has truly left: the input box, or the edit box of an edited question, clears. */
  private sent(editOf: string | null): void {
    if (editOf === null) this.edges.onQuestionSent();
    else this.edges.onEditSent?.();
  }

  /**
   * Gathers, then either opens the gate or sends at once; on the direct path the question is
   * added to the transcript first unless it is there already (a retry).
   */
  private async send(
    question: string,
    conversationId: string,
    history: readonly TurnText[],
    inputs: PipelineInputs,
    alreadyShown: boolean,
    replace: Replacement = replacesNothing,
  ): Promise<void> {
    const gathered = await this.gather(question, history, inputs.workspaceId, inputs.placeName);
    const scanId = gathered.scan.scanId;
    if (this.gone) {
      this.closeQuietly(scanId);
      return;
    }
    // A verdict unsure of what the scan hid waits for the person, checking on or not.
    if (inputs.checkMyQuestion || gathered.verification.outcome === "needsReview") {
      this.set({ pending: this.review(gathered, question, conversationId, inputs.workspaceId, alreadyShown, replace) });
      this.gateWaitingSince = this.edges.now();
      return;
    }
    try {
      if (!gathered.verification.mayTransmit) throw new Refused(gathered.verification.message);
      const append = this.appender(conversationId, replace);
      if (!alreadyShown) {
        await append(conversationId, { role: "user", content: question, model: null });
        this.sent(replace.editOf);
      }
      await deliver(
        this.deliveryInput(question, gathered.outbound, scanId, conversationId, inputs.workspaceId),
        this.exchangeEdges(append, replace),
        this.deliveryContext(inputs),
      );
    } finally {
      // A retry scans afresh, so the mapping has no further reader.
      this.closeQuietly(scanId);
    }
  }

  private deliveryInput(
    question: string,
    outbound: string,
    scanId: string,
    conversationId: string,
    workspaceId: string | null,
    workflowId: string | null = this.lastWorkflowId,
  ): DeliveryInput {
    return { conversationId, question, outbound, scanId, workspaceId, workflowId };
  }

  private deliveryContext(inputs: PipelineInputs) {
    return {
      chosenModel: inputs.chosenModel,
      chosenModelLabel: inputs.chosenModelLabel,
      commandShell: inputs.commandShell,
      emit: this.emit,
      holdStop: (control: AbortController | null) => {
        this.stopControl = control;
      },
      finish: (conversationId: string) => this.endActivity(conversationId),
    };
  }

  private begin(replacing: readonly string[] = []): void {
    this.set({ busy: true, problem: null, activity: Activities.start(this.edges.now()), replacing });
  }

  /** Busy ends; turns held back for a replacement show again unless a review still holds them. */
  private settle(): void {
    this.set(this.state.pending === null ? { busy: false, replacing: [] } : { busy: false });
  }

  async ask(text: string, workflowId: string | null = null): Promise<void> {
    const question = text.trim();
    if (question === "" || this.state.busy || this.state.pending !== null) return;
    const inputs = this.inputs();
    if (!inputs.termsReady) {
      this.set({ problem: termsRefusal(inputs.termsReadFailed, "above the conversation") });
      return;
    }
    this.unsentEdit = null;
    this.begin();
    try {
      // From here the conversation id travels with the question: the first message of a new
      // chat must not be lost after its answer was fetched and charged for.
      const conversationId = inputs.activeId ?? (await this.edges.startNew(inputs.nextWorkspace));
      this.lastWorkflowId = workflowId;
      await this.send(question, conversationId, inputs.activeId === null ? [] : inputs.turns, inputs, false);
    } catch (failure) {
      this.report(failure);
    } finally {
      this.settle();
    }
  }

  /**
   * Sends the conversation's last question again, without adding it a second time. When it was
   * answered already, the new answer takes the old one's place (regenerating); an edited question
   * that failed before it was sent is sent again instead.
   */
  async retry(): Promise<void> {
    if (this.state.busy || this.state.pending !== null) return;
    const inputs = this.inputs();
    if (inputs.activeId === null) return;
    const edit = this.unsentEdit;
    if (edit !== null && edit.conversationId === inputs.activeId) return this.resend(edit.turnId, edit.text);
    const at = inputs.turns.findLastIndex((turn) => turn.role === "user");
    const last = inputs.turns[at];
    if (last === undefined) return;
    if (!inputs.termsReady) {
      this.set({ problem: termsRefusal(inputs.termsReadFailed, "above the transcript") });
      return;
    }
    const replaced = inputs.turns.slice(at + 1).map((turn) => turn.id);
    this.begin(replaced);
    try {
      await this.send(last.content, inputs.activeId, inputs.turns.slice(0, at), inputs, true, { ids: replaced, editOf: null });
    } catch (failure) {
      this.report(failure);
    } finally {
      this.settle();
    }
  }

  /**
   * Sends an edited question of the conversation on screen in place of the question it edits:
   * the turns from that question on are replaced, and the history is what came before it. It
   * goes through the same scan and gate as any question.
   */
  async resend(turnId: string, text: string): Promise<void> {
    const question = text.trim();
    if (question === "" || this.state.busy || this.state.pending !== null) return;
    const inputs = this.inputs();
    const conversationId = inputs.activeId;
    const at = inputs.turns.findIndex((turn) => turn.id === turnId && turn.role === "user");
    if (conversationId === null || at < 0) return;
    if (!inputs.termsReady) {
      this.set({ problem: termsRefusal(inputs.termsReadFailed, "above the conversation") });
      return;
    }
    const replaced = inputs.turns.slice(at).map((turn) => turn.id);
    this.unsentEdit = { conversationId, turnId, text: question };
    this.begin(replaced);
    try {
      await this.send(question, conversationId, inputs.turns.slice(0, at), inputs, false, { ids: replaced, editOf: turnId });
    } catch (failure) {
      this.report(failure);
    } finally {
      this.settle();
    }
  }

  /**
   * The gate's approval. The first applies the keep-in-clear choices and shows exactly what
   * would leave; the second checks that text again and sends it.
   */
  async approve(keepInClear: readonly string[]): Promise<void> {
    const held = this.state.pending;
    if (held === null || this.state.busy) return;
    this.set({ busy: true, problem: null });
    this.approvalInFlight = true;
    try {
      if (!held.decided) {
        if (keepInClear.length > 0) await this.edges.engine.keepInClear(held.scanId, keepInClear);
        // Only the engine knows the kept values, so it says what would actually leave.
        const outbound = await this.edges.engine.sanitise(held.scanId, held.payloadText);
        const verification = await this.edges.engine.verifyOutbound(outbound);
        this.set({ pending: { ...held, outbound, verification, decided: true } });
        return;
      }
      const verification = await this.edges.engine.verifyOutbound(held.outbound);
      if (!verification.mayTransmit) {
        this.set({ pending: { ...held, verification }, problem: verification.message });
        return;
      }
      this.sent(held.editOf);
      let review = held;
      const replace = { ids: review.replaces, editOf: review.editOf };
      const append = this.appender(review.conversationId, replace);
      if (!review.alreadyShown) {
        // Appended once, before anything can fail, so approving again never writes it twice.
        await append(review.conversationId, { role: "user", content: review.question, model: null });
        review = { ...review, alreadyShown: true, replaces: [] };
        this.set({ pending: review });
      }
      const sentAt = this.edges.now();
      const activity = this.state.activity;
      this.set({
        activity:
          activity === null
            ? Activities.start(sentAt)
            : Activities.leaveOut(activity, this.gateWaitingSince ?? sentAt, sentAt),
      });
      this.gateWaitingSince = null;
      await deliver(
        this.deliveryInput(review.question, review.outbound, review.scanId, review.conversationId, review.workspaceId, review.workflowId),
        this.exchangeEdges(append, replace),
        this.deliveryContext(this.inputs()),
      );
      this.set({ pending: null });
      this.closeQuietly(review.scanId);
    } catch (failure) {
      // The gate stays open with the problem and its scan, so the person can approve again.
      this.gateWaitingSince ??= this.edges.now();
      this.report(failure);
    } finally {
      this.approvalInFlight = false;
      this.settle();
      const left = this.state.pending;
      if (this.gone && left !== null) {
        this.set({ pending: null });
        this.closeQuietly(left.scanId);
      }
    }
  }

  /** Closes the gate; the question was never taken from the input box. */
  async cancel(): Promise<void> {
    const held = this.state.pending;
    if (held === null || this.approvalInFlight) return;
    this.set({ pending: null, replacing: [] });
    this.endActivity(null);
    try {
      await this.edges.engine.closeScan(held.scanId);
    } catch (failure) {
      this.report(failure);
    }
  }

  /** Stops the answer being delivered; after it has arrived, nothing is stopped. */
  stop(): void {
    this.stopControl?.abort();
  }

  clearProblem(): void {
    this.unsentEdit = null;
    this.set({ problem: null });
  }

  /** The screen went away: a held review is closed now, an approval in flight when it settles. */
  detach(): void {
    this.gone = true;
    const held = this.state.pending;
    if (held !== null && !this.approvalInFlight) {
      this.set({ pending: null });
      this.closeQuietly(held.scanId);
    }
  }
}
