import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { ModelCatalogue } from "../../clients/apiTypes";
import { preferenceTexts } from "./chatPreferences";
import { useChatPreferences, type PreferenceStore } from "./useChatPreferences";

const catalogue: ModelCatalogue = {
  tessalineConfigured: true,
  byokAllowed: true,
  models: [
    { id: "a", label: "A", provider: "tessaline", contextWindow: 1 },
    { id: "b", label: "B", provider: "tessaline", contextWindow: 1 },
  ],
  freeCreditMicros: 1,
  webSearch: false,
};

function store(writeSetting: PreferenceStore["writeSetting"]): PreferenceStore {
  return {
    catalogue: () => Promise.resolve(catalogue),
    ownKeys: () => Promise.resolve([]),
    readSetting: (key) => Promise.resolve(key === "ui.threads_open" ? "closed" : null),
    writeSetting,
  };
}

describe("the chat preferences on the screen", () => {
  it("changes at once, writes in the background, and names the choice whose write failed", async () => {
    const writeSetting = vi.fn((key: string) => (key === "chat.commands" ? Promise.resolve() : Promise.reject(new Error("busy"))));
    const fixed = store(writeSetting);
    const { result } = renderHook(() => useChatPreferences(fixed));
    await waitFor(() => expect(result.current.chosenModel).toBe("a"));
    expect(result.current.railOpen).toBe(false);

    act(() => result.current.chooseModel("b"));
    expect(result.current.chosenModel).toBe("b");
    await waitFor(() => expect(result.current.preferenceProblem).toBe(preferenceTexts.modelSaveFailed));

    // A later choice clears the earlier failure before its own write is known.
    act(() => result.current.setCommandsOn(false));
    expect(result.current.preferenceProblem).toBeNull();
    expect(result.current.commandsOn).toBe(false);

    act(() => result.current.toggleRail());
    expect(result.current.railOpen).toBe(true);
    await waitFor(() => expect(result.current.preferenceProblem).toBe(preferenceTexts.railSaveFailed));
    expect(writeSetting.mock.calls).toEqual([
      ["chat.preferred_model", "b"],
      ["chat.commands", "off"],
      ["ui.threads_open", "open"],
    ]);
  });
});
