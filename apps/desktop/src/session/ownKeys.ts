// The person's own provider keys, through the host: list, check, save, remove and the own-key
// completion. The host keeps the keys; nothing here ever receives one back.
import { invoke } from "../bridge/invoke";

export type OwnKeyProvider = "openai" | "anthropic" | "gemini" | "openrouter";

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
];

export interface SavedOwnKey {
  provider: OwnKeyProvider;
  model: string;
  /** "…" and the key's last four characters. */
  keyHint: string;
  savedAt: string;
}

export interface OwnKeyTurn {
  role: string;
  content: string;
}

export interface OwnKeyCompletionRequest {
  provider: OwnKeyProvider;
  system: string;
  turns: OwnKeyTurn[];
  maxOutputTokens: number;
}

export interface OwnKeyAnswer {
  text: string;
  model: string;
  inputTokens: number;
  outputTokens: number;
  latencyMs: number;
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

async function ownKeyCommand<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (failure) {
    throw ownKeyFailure(failure);
  }
}

export const OwnKeys = {
  async list(): Promise<SavedOwnKey[]> {
    return ownKeyCommand<SavedOwnKey[]>("own_key_list");
  },
  /** The chat models the key can use; saves nothing. */
  async check(provider: OwnKeyProvider, key: string): Promise<string[]> {
    return (await ownKeyCommand<{ models: string[] }>("own_key_check", { provider, key })).models;
  },
  async save(provider: OwnKeyProvider, key: string, model: string): Promise<void> {
    await ownKeyCommand("own_key_save", { provider, key, model });
  },
  async remove(provider: OwnKeyProvider): Promise<void> {
    await ownKeyCommand("own_key_remove", { provider });
  },
  async complete(request: OwnKeyCompletionRequest): Promise<OwnKeyAnswer> {
    return ownKeyCommand<OwnKeyAnswer>("own_key_complete", {
      provider: request.provider,
      system: request.system,
      turns: request.turns.map(({ role, content }) => ({ role, content })),
      maxOutputTokens: request.maxOutputTokens,
    });
  },
};
