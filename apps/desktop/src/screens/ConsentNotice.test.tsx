import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SessionProvider } from "../state/SessionProvider";
import { accountReply, testSession } from "../state/testSession.fixture";
import { ConsentNotice } from "./ConsentNotice";

afterEach(cleanup);

async function show() {
  const fixture = testSession(accountReply({}, true));
  await fixture.session.restore();
  render(
    <SessionProvider session={fixture.session}>
      <ConsentNotice />
    </SessionProvider>,
  );
  return fixture;
}

describe("ConsentNotice", () => {
  it("shows the Privacy Notice first, without the heading the tab already gives it", async () => {
    await show();
    const tabs = screen.getAllByRole("tab");
    expect(tabs.map((t) => t.textContent)).toEqual(["Privacy Notice", "Terms of Service"]);
    const panel = screen.getByRole("tabpanel", { name: "Privacy Notice" });
    expect(panel.tabIndex).toBe(0);
    expect(panel.textContent?.startsWith("Version 2026-12-10")).toBe(true);
    expect(panel.textContent).not.toContain("Tessaline Privacy Notice");
    fireEvent.click(tabs[1]!);
    expect(screen.getByRole("tabpanel", { name: "Terms of Service" }).textContent).toContain("1. Who may use Tessaline");
  });

  it("turns I agree off while saving, and on again with the fallback words after a failure", async () => {
    const fixture = await show();
    let fail: (e: Error) => void = () => {};
    fixture.api.acceptConsent.mockReturnValue(new Promise((_, reject) => (fail = reject)));
    for (const box of screen.getAllByRole("checkbox")) fireEvent.click(box);
    fireEvent.click(screen.getByRole("button", { name: "I agree" }));
    const saving = (await screen.findByRole("button", { name: "Saving" })) as HTMLButtonElement;
    expect(saving.disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Decline and sign out" }) as HTMLButtonElement).disabled).toBe(true);
    fail(new Error(""));
    expect((await screen.findByRole("alert")).textContent).toBe("That could not be saved just now. Try again.");
    expect((screen.getByRole("button", { name: "I agree" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
