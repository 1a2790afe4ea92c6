import { beforeEach, describe, expect, it, vi } from "vitest";

// A plain stub rather than a spy: a spy's own bookkeeping of a rejected promise is reported
// as unhandled when the value is not an Error.
const calls: unknown[][] = [];
let answer: () => Promise<unknown> = () => Promise.resolve(null);
vi.mock("../bridge/invoke", () => ({
  invoke: (...a: unknown[]) => {
    calls.push(a);
    return answer();
  },
}));

import { OwnKeyChoice } from "../state/ownKeyChoice";
import { OwnKeyFailed, OwnKeys, ownKeyProviders } from "./ownKeys";

beforeEach(() => {
  calls.length = 0;
  answer = () => Promise.resolve(null);
});

describe("OwnKeys", () => {
  it("sends each command with its arguments and answers what the host answers", async () => {
    const saved = [{ provider: "openai", model: "gpt-4o", keyHint: "…1234", savedAt: "2026-01-01T00:00:00+00:00" }];
    answer = () => Promise.resolve(saved);
    expect(await OwnKeys.list()).toEqual(saved);
    answer = () => Promise.resolve({ models: ["gpt-4o", "o1"] });
    expect(await OwnKeys.check("openai", "sk-1")).toEqual(["gpt-4o", "o1"]);
    answer = () => Promise.resolve(null);
    await OwnKeys.save("anthropic", "sk-2", "claude");
    await OwnKeys.remove("gemini");
    const reply = { text: "Hi", model: "gpt-4o", inputTokens: 3, outputTokens: 1, latencyMs: 20 };
    answer = () => Promise.resolve(reply);
    const turn = { role: "user", content: "Q", extra: "not sent" };
    expect(
      await OwnKeys.complete({ provider: "openrouter", system: "S", turns: [turn], maxOutputTokens: 2048 }),
    ).toEqual(reply);
    expect(calls).toEqual([
      ["own_key_list"],
      ["own_key_check", { provider: "openai", key: "sk-1" }],
      ["own_key_save", { provider: "anthropic", key: "sk-2", model: "claude" }],
      ["own_key_remove", { provider: "gemini" }],
      ["own_key_complete", { provider: "openrouter", system: "S", turns: [{ role: "user", content: "Q" }], maxOutputTokens: 2048 }],
    ]);
  });

  it("turns every failure into OwnKeyFailed with the host's message or the general sentence", async () => {
    const general = "That did not work just now. Please try again.";
    const cases: [unknown, string][] = [
      [{ code: "own_key_failed", message: "OpenAI did not accept that key. Check it, or make a new one, and try again." },
        "OpenAI did not accept that key. Check it, or make a new one, and try again."],
      [{ code: "vault_error", message: "a key and a model are both needed" }, "a key and a model are both needed"],
      [{ code: "own_key_failed", message: "" }, general],
      ["invalid args `key` for command `own_key_check`: x", general],
      [new TypeError("Failed to fetch"), general],
      [null, general],
    ];
    for (const [failure, message] of cases) {
      answer = () => Promise.reject(failure);
      const error = await OwnKeys.check("openai", "k").then(
        () => null,
        (e: unknown) => e,
      );
      expect(error).toBeInstanceOf(OwnKeyFailed);
      expect((error as Error).name).toBe("OwnKeyFailed");
      expect((error as Error).message).toBe(message);
    }
  });

  it("lists the four providers in their order with their interface labels", () => {
    expect(ownKeyProviders.map((p) => [p.id, p.label])).toEqual([
      ["openai", "OpenAI"],
      ["anthropic", "Anthropic"],
      ["gemini", "Google Gemini"],
      ["openrouter", "OpenRouter"],
    ]);
  });
});

describe("OwnKeyChoice", () => {
  it("names a provider with own: and reads only known providers back", () => {
    expect(OwnKeyChoice.of("gemini")).toBe("own:gemini");
    for (const provider of ownKeyProviders) expect(OwnKeyChoice.providerOf(OwnKeyChoice.of(provider.id))).toBe(provider.id);
    for (const other of ["own:mistral", "openai", "own:", "own:OpenAI", "", "tessaline-fast", "xown:openai"]) {
      expect(OwnKeyChoice.providerOf(other)).toBeNull();
    }
  });
});
