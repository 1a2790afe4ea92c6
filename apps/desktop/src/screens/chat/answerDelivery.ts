// The delivery step of a question: have the sanitised text answered, put the hidden values back
// on this computer, write the notes under the answer, file it in its conversation and credit
// the time saved. Nothing is filed until the answer is restored and annotated, so a failure at
// any step leaves the conversation as it was.
import { AnswerNotes, EmptyAnswer, type AnswerExpertise, type CommandShell, type ProgressEvent } from "@tessaline/expertise";
import type { CompletionRequest, CompletionResult } from "../../clients/apiTypes";
import type { NewTurn } from "../../state/chatStore";
import { OwnKeyChoice } from "../../state/ownKeyChoice";
import type { OwnKeyProvider } from "../../clients/ownKeys";
import type { RestoreRequest } from "../../clients/vaultRecords";
import type { ActivityEvent } from "./activity/LocalEvent";
import { PrivacyTally } from "./PrivacyTally";
import { ValueMeter } from "./ValueMeter";

/** The person pressed Stop: not a failure of anything, and it reads as what happened. */
export class AnswerStopped extends Error {
  override readonly name = "AnswerStopped";
  constructor() {
    super("You stopped this answer, so nothing was added. Ask again when you are ready.");
  }
}

export { EmptyAnswer };

/** One question on its way out; the scope travels with it, never read back from the screen. */
export interface DeliveryInput {
  readonly conversationId: string;
  readonly question: string;
  readonly outbound: string;
  readonly scanId: string;
  /** The scope the context was gathered in; null for Global memory. */
  readonly workspaceId: string | null;
  readonly workflowId: string | null;
}

/** How an own-key answer is to be made, beyond the question itself. */
export interface OwnKeyAnswerChoice {
  readonly provider: OwnKeyProvider;
  readonly commands: CommandShell | null;
  readonly maxOutputTokens: number;
}

/** An answer as delivery files it, still in placeholders. */
export interface Answer {
  readonly text: string;
  readonly answeredBy: string;
  readonly expertise: AnswerExpertise;
}

/** The edges delivery talks to, and what the pipeline lends it for the one question. */
export interface DeliveryEdges {
  /** The service's streamed completion, already run with a valid identity token. */
  readonly completeStream: (
    request: CompletionRequest,
    onProgress: (event: ProgressEvent) => void,
    signal: AbortSignal,
  ) => Promise<CompletionResult>;
  /** An answer with the person's own key; absent where that path is not offered. */
  readonly ownKeyAnswer?: (input: DeliveryInput, choice: OwnKeyAnswerChoice, emit: (event: ProgressEvent) => void) => Promise<Answer>;
  readonly restoreAnswer: (request: RestoreRequest) => Promise<string>;
  readonly append: (conversationId: string, turn: NewTurn) => Promise<unknown>;
  readonly addMinutes: (minutes: number) => Promise<unknown>;
}

export interface DeliveryContext {
  readonly chosenModel: string;
  readonly chosenModelLabel: string;
  readonly commandShell: CommandShell | null;
  readonly emit: (event: ActivityEvent) => void;
  /** Holds the stop control `stop` signals, or null once the answer is in. */
  readonly holdStop: (control: AbortController | null) => void;
  /** The answer is filed: the live activity becomes the conversation's finished one. */
  readonly finish: (conversationId: string) => void;
}

const maxOutputTokens = 2048;

const ownKeyUnavailable = "Answers with your own key are not available in this version. Choose a Tessaline model.";

/** The request for a managed answer: exactly the outbound text, with its scope. */
export function managedRequest(input: DeliveryInput, commands: CommandShell | null): CompletionRequest {
  const request: CompletionRequest = {
    messages: [{ role: "user", content: input.outbound }],
    maxOutputTokens,
    globalMemory: input.workspaceId === null,
    workflowId: input.workflowId,
    commands,
  };
  return input.workspaceId === null ? request : { ...request, workspaceId: input.workspaceId };
}

/**
 * Settles with the work, or fails with AnswerStopped the moment the stop control fires (at
 * once when it already has). For work that cannot itself be cancelled: its result is ignored.
 */
export function untilStopped<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) {
    work.catch(() => undefined);
    return Promise.reject(new AnswerStopped());
  }
  return new Promise<T>((resolve, reject) => {
    const stopped = () => reject(new AnswerStopped());
    signal.addEventListener("abort", stopped, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener("abort", stopped);
        resolve(value);
      },
      (failure: unknown) => {
        signal.removeEventListener("abort", stopped);
        reject(failure instanceof Error ? failure : new Error(String(failure)));
      },
    );
  });
}

async function managedAnswer(
  input: DeliveryInput,
  edges: DeliveryEdges,
  context: DeliveryContext,
  control: AbortController,
): Promise<Answer> {
  try {
    const result = await edges.completeStream(
      managedRequest(input, context.commandShell),
      (event) => context.emit(event),
      control.signal,
    );
    return { text: result.text, answeredBy: result.modelLabel, expertise: result.expertise };
  } catch (failure) {
    // Stopping only stops listening; whatever the stream says after that is not a failure.
    if (control.signal.aborted) throw new AnswerStopped();
    throw failure;
  }
}

/** Completes when the answer is filed in its conversation, or fails with words. */
export async function deliver(input: DeliveryInput, edges: DeliveryEdges, context: DeliveryContext): Promise<void> {
  const control = new AbortController();
  context.holdStop(control);
  context.emit({ kind: "local", step: "sending", state: "running", model: context.chosenModelLabel });
  let answer: Answer;
  try {
    const provider = OwnKeyChoice.providerOf(context.chosenModel);
    if (provider !== null) {
      if (!edges.ownKeyAnswer) throw new Error(ownKeyUnavailable);
      // Stopping drops the result; the calls already paid for still finish and are reported.
      const choice = { provider, commands: context.commandShell, maxOutputTokens };
      answer = await untilStopped(edges.ownKeyAnswer(input, choice, context.emit), control.signal);
    } else {
      answer = await managedAnswer(input, edges, context, control);
    }
  } finally {
    context.holdStop(null);
  }
  if (answer.text.trim() === "") throw new EmptyAnswer();

  context.emit({ kind: "local", step: "restore", state: "running" });
  const restored = await edges.restoreAnswer({
    scanId: input.scanId,
    conversationId: input.conversationId,
    text: answer.text,
  });
  context.emit({ kind: "local", step: "restore", state: "done" });

  const minutes = ValueMeter.minutesForAnswer(restored, answer.expertise);
  // Counted from the text that actually left, so keep-in-clear choices are reflected.
  const privacy = PrivacyTally.sentence(PrivacyTally.of(input.outbound));
  const notes = AnswerNotes.render(answer.expertise, { privacy, minutesSaved: minutes });
  await edges.append(input.conversationId, { role: "assistant", content: restored + notes, model: answer.answeredBy });

  context.emit({ kind: "local", step: "finished" });
  context.finish(input.conversationId);
  if (minutes !== null) edges.addMinutes(minutes).catch(() => undefined);
}
