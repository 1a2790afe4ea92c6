// The person's own provider keys, through the host: list, check, save, remove and the own-key
// completion. The host keeps the keys; nothing here ever receives one back. A model server the
// person runs is one more provider, with its address saved beside its (optional) key; its
// answers stream to the page as host events and can be stopped.
import type { OwnKeyAnswer, OwnKeyProvider, OwnKeyTurn, SavedOwnKey } from "@tessaline/contracts";
import { host } from "../bridge/host";
import { onHostEvent } from "../bridge/hostEvents";

export type { OwnKeyAnswer, OwnKeyProvider, OwnKeyTurn, SavedOwnKey };

export interface OwnKeyProviderInfo {
  id: OwnKeyProvider;
  label: string;
  /** Where a person makes a key, shown as plain text. */
  keysAt: string;
}

export const ownKeyProviders: readonly OwnKeyProviderInfo[] = [
  { id: "openai", label: "OpenAI", keysAt: "platform.openai.com/api-keys" },
  { id: "anthropic", label: "Anthropic", keysAt: "console.anthropic.com/settings/keys" },
  { id: "gemini", label: "Google Gemini", keysAt: "aistudio.google.com/apikey" },
  { id: "openrouter", label: "OpenRouter", keysAt: "openrouter.ai/keys" },
  { id: "server", label: "A model server you run", keysAt: "" },
];

/** The person's own server: Ollama, llama.cpp, LM Studio, vLLM and the like. */
export const serverProvider = "server" satisfies OwnKeyProvider;

export interface OwnKeyCompletionRequest {
  provider: OwnKeyProvider;
  system: string;
  turns: OwnKeyTurn[];
  maxOutputTokens: number;
  /** For the person's own server: names the answer's stream and its stop. */
  requestId?: string;
  /** For the person's own server: the scan and conversation, should the host unmask the question. */
  scanId?: string;
  conversationId?: string;
  /** Each piece of a streamed answer as it is written. */
  onPiece?: (text: string) => void;
}

/** Where and how a model server the person runs is reached. */
export interface ServerDetails {
  address: string;
  sendInClear?: boolean;
}

const fallback = "That did not work just now. Please try again.";

export class OwnKeyFailed extends Error {
  constructor(message: string) {
    super(message);
    this.name = "OwnKeyFailed";
  }
}

/**
 * The failure as the person reads it: the command error's message, or the general sentence
 * (also for an argument error's plain text and a broken bridge, which are not for the person).
 */
function ownKeyFailure(failure: unknown): OwnKeyFailed {
  if (failure !== null && typeof failure === "object" && !(failure instanceof Error)) {
    const { message } = failure as { message?: unknown };
    if (typeof message === "string" && message.length > 0) return new OwnKeyFailed(message);
  }
  return new OwnKeyFailed(fallback);
}

async function ownKeyCommand<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (failure) {
    throw ownKeyFailure(failure);
  }
}

export const OwnKeys = {
  async list(): Promise<SavedOwnKey[]> {
    return ownKeyCommand(() => host.own_key_list());
  },
  /** The chat models the key can use; saves nothing. */
  async check(provider: OwnKeyProvider, key: string, server?: ServerDetails): Promise<string[]> {
    const args = server === undefined ? { provider, key } : { provider, key, address: server.address };
    return [...(await ownKeyCommand(() => host.own_key_check(args))).models];
  },
  async save(provider: OwnKeyProvider, key: string, model: string, server?: ServerDetails): Promise<void> {
    const args =
      server === undefined
        ? { provider, key, model }
        : { provider, key, model, address: server.address, sendInClear: server.sendInClear === true };
    await ownKeyCommand(() => host.own_key_save(args));
  },
  /** Ends a streamed answer from the person's own server; true when one was running. */
  async stop(requestId: string): Promise<boolean> {
    try {
      return await host.own_key_stop({ requestId });
    } catch {
      return false; // the answer's result is dropped either way
    }
  },
  async remove(provider: OwnKeyProvider): Promise<void> {
    await ownKeyCommand(() => host.own_key_remove({ provider }));
  },
  async complete(request: OwnKeyCompletionRequest): Promise<OwnKeyAnswer> {
    const { requestId, onPiece } = request;
    const stopListening =
      requestId !== undefined && onPiece !== undefined
        ? onHostEvent("own_key.piece", (piece) => {
            if (piece.requestId === requestId) onPiece(piece.text);
          })
        : () => undefined;
    try {
      return await ownKeyCommand(() =>
        host.own_key_complete({
          provider: request.provider,
          system: request.system,
          turns: request.turns.map(({ role, content }) => ({ role, content })),
          maxOutputTokens: request.maxOutputTokens,
          ...(requestId === undefined ? {} : { requestId }),
          ...(request.scanId === undefined ? {} : { scanId: request.scanId }),
          ...(request.conversationId === undefined ? {} : { conversationId: request.conversationId }),
        }),
      );
    } finally {
      stopListening();
    }
  },
};
