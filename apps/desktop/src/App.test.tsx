import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The shell reads the vault and the engine through the bridge; here the bridge answers from memory.
const invoke = vi.fn();
vi.mock("./bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { AppStates } from "./App";
import { SessionProvider } from "./state/SessionProvider";
import { accountReply, testSession } from "./state/testSession.fixture";

beforeEach(() => {
  invoke.mockReset();
  invoke.mockImplementation((command: string) => {
    if (command === "workspace_list" || command === "document_list") return Promise.resolve([]);
    if (command === "setting_read") return Promise.resolve(null);
    return Promise.reject({ code: "engine_unavailable", message: "no engine here" });
  });
});
afterEach(cleanup);

function show(fixture: ReturnType<typeof testSession>) {
  return render(
    <SessionProvider session={fixture.session}>
      <AppStates />
    </SessionProvider>,
  );
}

describe("which state is on screen", () => {
  it("says it is opening the vault while the session is restored", () => {
    const fixture = testSession();
    fixture.auth.restore.mockReturnValue(new Promise(() => {}));
    show(fixture);
    expect(screen.getByRole("status").textContent).toBe("Opening your vault…");
  });

  it("shows sign-in, with the restore problem announced above it", async () => {
    const fixture = testSession();
    fixture.auth.restore.mockRejectedValue({ code: "restore_unreachable", message: "x" });
    show(fixture);
    await screen.findByTestId("sign-in");
    expect(screen.getByRole("alert").textContent).toBe(
      "Tessaline could not check for your saved session. If you were signed in before, sign in again.",
    );
  });

  it("holds everything, the first-run questions included, behind consent until it is given", async () => {
    const fixture = testSession(accountReply({ onboardedAt: null }, true));
    fixture.api.acceptConsent.mockResolvedValue(accountReply({ onboardedAt: null }, false));
    show(fixture);
    await screen.findByRole("heading", { name: "Before you start" });
    const agree = screen.getByRole("button", { name: "I agree" }) as HTMLButtonElement;
    const boxes = screen.getAllByRole("checkbox");
    expect(boxes).toHaveLength(3);
    for (const box of boxes.slice(0, 2)) fireEvent.click(box);
    expect(agree.disabled).toBe(true);
    fireEvent.click(boxes[2]!);
    expect(agree.disabled).toBe(false);
    fireEvent.click(agree);
    await screen.findByRole("heading", { name: "A few quick things" });
  });

  it("does not bring the first-run questions back after a skip the service did not stamp", async () => {
    const unstamped = accountReply({ onboardedAt: null });
    const fixture = testSession(unstamped);
    fixture.api.updateProfile.mockResolvedValue(unstamped);
    show(fixture);
    fireEvent.click(await screen.findByRole("button", { name: "Skip for now" }));
    await screen.findByTestId("home");
    expect(fixture.api.updateProfile).toHaveBeenCalledWith("tok-1", {});
  });

  it("keeps the first-run questions with the failure when the skip is not saved", async () => {
    const fixture = testSession(accountReply({ onboardedAt: null }));
    fixture.api.updateProfile.mockRejectedValue(new Error(""));
    show(fixture);
    fireEvent.click(await screen.findByRole("button", { name: "Skip for now" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That could not be saved just now.");
    expect(screen.getByRole("heading", { name: "A few quick things" })).toBeTruthy();
  });

  it("opens the shell at home for a complete account, with every entry of the sidebar", async () => {
    show(testSession());
    await screen.findByTestId("home");
    const nav = screen.getByRole("navigation", { name: "Main" });
    expect(within(nav).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Home",
      "Chat",
      "Documents",
      "Workspaces",
      "Memory",
      "Settings",
    ]);
    expect(within(nav).getByRole("button", { name: "Home" }).getAttribute("aria-current")).toBe("page");
  });
});
