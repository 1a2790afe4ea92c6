// The person's own provider keys, through the host: list, check, save, remove and the own-key
// completion. The host keeps the keys; nothing here ever receives one back.
import type { OwnKeyAnswer, OwnKeyProvider, OwnKeyTurn, SavedOwnKey } from "@tessaline/contracts";
import { host } from "../bridge/host";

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
];

export interface OwnKeyCompletionRequest {
  provider: OwnKeyProvider;
  system: string;
  turns: OwnKeyTurn[];
  maxOutputTokens: number;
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
  async check(provider: OwnKeyProvider, key: string): Promise<string[]> {
    return [...(await ownKeyCommand(() => host.own_key_check({ provider, key }))).models];
  },
  async save(provider: OwnKeyProvider, key: string, model: string): Promise<void> {
    await ownKeyCommand(() => host.own_key_save({ provider, key, model }));
  },
  async remove(provider: OwnKeyProvider): Promise<void> {
    await ownKeyCommand(() => host.own_key_remove({ provider }));
  },
  async complete(request: OwnKeyCompletionRequest): Promise<OwnKeyAnswer> {
    return ownKeyCommand(() =>
      host.own_key_complete({
        provider: request.provider,
        system: request.system,
        turns: request.turns.map(({ role, content }) => ({ role, content })),
        maxOutputTokens: request.maxOutputTokens,
      }),
    );
  },
};
