import { describe, expect, it } from "vitest";
import type { ModelCatalogue } from "../../clients/apiTypes";
import type { SavedOwnKey } from "../../clients/ownKeys";
import { loadPreferences, preferenceTexts, type PreferenceSources } from "./chatPreferences";

const large = { id: "tessaline-large", label: "Tessaline Large", provider: "tessaline", contextWindow: 128_000 };
const small = { id: "tessaline-small", label: "Tessaline Small", provider: "tessaline", contextWindow: 32_000 };
const catalogue = (byokAllowed: boolean): ModelCatalogue => ({
  tessalineConfigured: true,
  byokAllowed,
  models: [large, small],
  freeCreditMicros: 2_000_000,
  webSearch: true,
});
const openaiKey: SavedOwnKey = { provider: "openai", model: "gpt-4o", keyHint: "…abcd", savedAt: "2026-01-01T00:00:00+00:00" };
const fail = () => Promise.reject(new Error("no"));

function sources(over: Partial<PreferenceSources> & { settings?: Record<string, string | null | Error> } = {}): PreferenceSources {
  const settings = over.settings ?? {};
  return {
    catalogue: over.catalogue ?? (() => Promise.resolve(catalogue(true))),
    ownKeys: over.ownKeys ?? (() => Promise.resolve([openaiKey])),
    readSetting: (key) => {
      const value = settings[key];
      return value instanceof Error ? Promise.reject(value) : Promise.resolve(value ?? null);
    },
  };
}

describe("loading the chat preferences", () => {
  it("offers the catalogue then the own keys, and keeps a remembered model still on offer", async () => {
    const loaded = await loadPreferences(sources({ settings: { "chat.preferred_model": "own:openai" } }));
    expect(loaded.models.map((m) => m.id)).toEqual(["tessaline-large", "tessaline-small", "own:openai"]);
    expect(loaded.models[2]).toEqual({ id: "own:openai", label: "gpt-4o", provider: "openai", contextWindow: 0 });
    expect(loaded).toMatchObject({ chosenModel: "own:openai", railOpen: true, commandsOn: true, loadProblem: null });
  });

  it.each([
    ["a model no longer on offer falls back to the first", { "chat.preferred_model": "withdrawn" }, "tessaline-large"],
    ["no remembered model takes the first", {}, "tessaline-large"],
  ])("%s", async (_, settings, chosen) => {
    expect((await loadPreferences(sources({ settings }))).chosenModel).toBe(chosen);
  });

  it("hides saved own keys when the plan does not allow them", async () => {
    const loaded = await loadPreferences(sources({ catalogue: () => Promise.resolve(catalogue(false)) }));
    expect(loaded.models.map((m) => m.id)).toEqual(["tessaline-large", "tessaline-small"]);
  });

  it("still offers own keys when the catalogue cannot be reached, and says so", async () => {
    const loaded = await loadPreferences(sources({ catalogue: fail }));
    expect(loaded.models.map((m) => m.id)).toEqual(["own:openai"]);
    expect(loaded.chosenModel).toBe("own:openai");
    expect(loaded.loadProblem).toBe(preferenceTexts.catalogueFailed);
  });

  it("names every read that failed, in order, and leaves unread choices as they were", async () => {
    const broken = new Error("the vault is busy");
    const loaded = await loadPreferences(
      sources({
        catalogue: fail,
        ownKeys: fail,
        settings: { "chat.preferred_model": broken, "ui.threads_open": broken, "chat.commands": broken },
      }),
    );
    expect(loaded.models).toEqual([]);
    expect(loaded.chosenModel).toBe("");
    expect(loaded.railOpen).toBeNull();
    expect(loaded.commandsOn).toBeNull();
    expect(loaded.loadProblem).toBe(
      [preferenceTexts.catalogueFailed, preferenceTexts.ownKeysFailed, preferenceTexts.modelReadFailed, preferenceTexts.railReadFailed].join(" "),
    );
  });

  it.each([
    ["closed", "off", false, false],
    ["open", "on", true, true],
    ["anything", "else", true, true],
  ])("reads the threads panel %s and commands %s", async (rail, commands, railOpen, commandsOn) => {
    const loaded = await loadPreferences(sources({ settings: { "ui.threads_open": rail, "chat.commands": commands } }));
    expect(loaded).toMatchObject({ railOpen, commandsOn });
  });
});
