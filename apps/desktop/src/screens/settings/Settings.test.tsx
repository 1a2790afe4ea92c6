import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The host answers from here: a plain stub rather than a spy, whose own bookkeeping of a
// rejected promise is reported as unhandled when the value is not an Error.
const calls: unknown[][] = [];
let answer: (command: string, args: Record<string, unknown>) => Promise<unknown>;
vi.mock("../../bridge/invoke", () => ({
  invoke: (command: string, args: Record<string, unknown> = {}) => {
    calls.push([command, args]);
    return answer(command, args);
  },
  inWindow: () => true,
}));

import type { AccountResponse } from "../../clients/apiTypes";
import { SessionProvider } from "../../state/SessionProvider";
import { accountReply, testSession } from "../../state/testSession.fixture";
import { Settings } from "./Settings";

const refusal = { code: "own_key_failed", message: "OpenAI did not accept that key. Check it, or make a new one, and try again." };
let savedKeys: unknown[] = [];

beforeEach(() => {
  calls.length = 0;
  savedKeys = [];
  answer = (command, args) => {
    switch (command) {
      case "engine_request":
        return Promise.resolve({ systemClass: "x", recommendedMode: "balanced", totalMemoryBytes: 17_179_869_184, hasGpu: false });
      case "own_key_list":
        return Promise.resolve(savedKeys);
      case "own_key_check":
        return args.key === "sk-good-1234" ? Promise.resolve({ models: ["gpt-4o", "o3-mini"] }) : Promise.reject(refusal);
      case "own_key_remove":
        savedKeys = [];
        return Promise.resolve(null);
      case "own_key_save":
        savedKeys = [{ provider: "openai", model: args.model, keyHint: "…1234", savedAt: "2026-12-14T00:00:00+00:00" }];
        return Promise.resolve(null);
      default:
        return Promise.reject("unexpected");
    }
  };
});
afterEach(cleanup);

async function show(reply: AccountResponse) {
  const fixture = testSession(reply);
  await fixture.session.restore();
  render(
    <SessionProvider session={fixture.session}>
      <Settings />
    </SessionProvider>,
  );
  return fixture;
}

const byok = (overrides: Parameters<typeof accountReply>[0] = {}): AccountResponse => {
  const reply = accountReply(overrides);
  return { ...reply, limits: { ...reply.limits, byokAllowed: true } };
};
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("Settings", () => {
  it("shows the account and this computer, and keeps Save changes off for a blank name", async () => {
    await show(accountReply({ plan: "pro" }));
    await screen.findByText("Settings");
    expect(screen.getByTestId("settings-plan").textContent).toBe("PlanPro");
    expect(screen.getByTestId("settings-credit").textContent).toBe("Free AI credit$5.00, once");
    expect(await screen.findByText("16.0 GB")).toBeTruthy();
    expect(screen.getByText("Not available")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "   " } });
    expect(button("Save changes").disabled).toBe(true);
    // Without own keys on the plan there is no card, and the saved keys are not even read.
    expect(screen.queryByText("Your own AI keys")).toBeNull();
    expect(calls.some(([c]) => c === "own_key_list")).toBe(false);
  });

  it("says a failed hardware read failed", async () => {
    const normal = answer;
    answer = (command, args) =>
      command === "engine_request" ? Promise.reject({ code: "engine_unavailable", message: "x" }) : normal(command, args);
    await show(accountReply());
    expect(await screen.findByText("Could not check this computer. The engine may not be running.")).toBeTruthy();
  });

  it("saves the profile with only the fields each choice sends", async () => {
    const fixture = await show(accountReply({ occupation: "Harbour pilot", jurisdiction: "IN", jurisdictionRegion: "Delhi" }));
    fireEvent.click(screen.getByRole("radio", { name: /United States/ }));
    fireEvent.click(button("Save changes"));
    await screen.findByText("Saved.");
    expect(fixture.api.updateProfile).toHaveBeenCalledWith("tok-1", {
      displayName: "Ana",
      occupation: "Harbour pilot",
      jurisdiction: "US",
      jurisdictionRegion: null,
    });
    // Changing a picker clears "Saved.".
    fireEvent.click(screen.getByRole("radio", { name: /India/ }));
    expect(screen.queryByText("Saved.")).toBeNull();
  });

  it("checks a key before saving it, keeps the form after a refusal, and lists the saved key by its hint", async () => {
    await show(byok());
    await screen.findByText("Your own AI keys");
    const key = screen.getByLabelText("API key") as HTMLInputElement;
    expect(key.placeholder).toBe("From platform.openai.com/api-keys");
    expect(button("Check key").disabled).toBe(true);
    fireEvent.change(key, { target: { value: "sk-bad" } });
    fireEvent.click(button("Check key"));
    expect((await screen.findByRole("alert")).textContent).toBe(refusal.message);
    expect(key.value).toBe("sk-bad");

    fireEvent.change(key, { target: { value: " sk-good-1234 " } });
    fireEvent.click(button("Check key"));
    const model = (await screen.findByLabelText("Model")) as HTMLInputElement;
    expect(model.value).toBe("gpt-4o");
    fireEvent.click(button("Save key"));
    await screen.findByText("Saved. Choose it from the model menu when you ask a question.");
    expect(calls).toContainEqual(["own_key_save", { provider: "openai", key: "sk-good-1234", model: "gpt-4o" }]);
    expect((await screen.findByTestId("own-key")).textContent).toContain("…1234");
    expect((screen.getByLabelText("API key") as HTMLInputElement).value).toBe("");
    expect(screen.queryByLabelText("Model")).toBeNull();

    // Removing lists again, and the row is gone.
    fireEvent.click(screen.getByRole("button", { name: "Remove OpenAI key" }));
    await waitFor(() => expect(screen.queryByTestId("own-key")).toBeNull());
    expect(calls).toContainEqual(["own_key_remove", { provider: "openai" }]);
  });

  it("returns from the confirmation with Keep my account, without a request", async () => {
    const fixture = await show(accountReply());
    fireEvent.click(button("Withdraw consent and delete account"));
    fireEvent.click(button("Keep my account"));
    expect(button("Withdraw consent and delete account")).toBeTruthy();
    expect(fixture.api.closeAccount).not.toHaveBeenCalled();

    fixture.api.closeAccount.mockRejectedValue(new Error(""));
    fireEvent.click(button("Withdraw consent and delete account"));
    fireEvent.click(button("Yes, delete my account"));
    expect((await screen.findByRole("alert")).textContent).toBe("Your account could not be closed just now. Try again.");
    await waitFor(() => expect(button("Yes, delete my account").disabled).toBe(false));
  });
});
