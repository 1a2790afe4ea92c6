import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SessionProvider } from "../state/SessionProvider";
import { accountReply, testSession } from "../state/testSession.fixture";
import { Onboarding } from "./Onboarding";

afterEach(cleanup);

async function show(overrides: Parameters<typeof accountReply>[0]) {
  const fixture = testSession(accountReply({ onboardedAt: null, ...overrides }));
  await fixture.session.restore();
  const done = vi.fn();
  render(
    <SessionProvider session={fixture.session}>
      <Onboarding onDone={done} />
    </SessionProvider>,
  );
  return { ...fixture, done };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("Onboarding", () => {
  it("asks the name and occupation, then the country, and sends all three with Finish", async () => {
    const { api, done } = await show({ displayName: "", occupation: "Harbour pilot" });
    expect(screen.getByRole("list", { name: "Progress" }).querySelector("[aria-current=step]")?.textContent).toContain(
      "You and your work",
    );
    expect(button("Continue").disabled).toBe(true);
    expect(document.activeElement).toBe(screen.getByLabelText("What should we call you?"));
    fireEvent.change(screen.getByLabelText("What should we call you?"), { target: { value: "  Ravi " } });
    const occupation = screen.getByRole("combobox") as HTMLInputElement;
    expect(occupation.value).toBe("Harbour pilot");
    // A pick after typed words sends only the pick.
    fireEvent.change(occupation, { target: { value: "chartered accountant" } });
    fireEvent.keyDown(occupation, { key: "Enter" });
    fireEvent.click(button("Continue"));

    await screen.findByRole("heading", { name: "Where do you practise?" });
    expect(document.activeElement?.getAttribute("type")).toBe("radio");
    fireEvent.click(screen.getByRole("radio", { name: /India/ }));
    fireEvent.change(screen.getByLabelText("State or union territory (optional)"), { target: { value: " Maharashtra " } });
    fireEvent.click(button("Back"));
    expect((screen.getByLabelText("What should we call you?") as HTMLInputElement).value).toBe("  Ravi ");
    fireEvent.click(button("Continue"));
    fireEvent.click(button("Finish"));
    await waitFor(() => expect(done).toHaveBeenCalled());
    const sent = api.updateProfile.mock.calls[0]?.[1] as Record<string, unknown>;
    expect(sent).toEqual({
      displayName: "Ravi",
      occupationId: sent.occupationId,
      jurisdiction: "IN",
      jurisdictionRegion: "Maharashtra",
    });
    expect(typeof sent.occupationId).toBe("string");
  });

  it("keeps the step and says why when Finish cannot be saved", async () => {
    const { api, done } = await show({ displayName: "Ravi" });
    api.updateProfile.mockRejectedValue(new Error("The service is busy."));
    fireEvent.click(button("Continue"));
    fireEvent.click(await screen.findByRole("button", { name: "Finish" }));
    expect((await screen.findByRole("alert")).textContent).toBe("The service is busy.");
    expect(screen.getByRole("heading", { name: "Where do you practise?" })).toBeTruthy();
    expect(done).not.toHaveBeenCalled();
  });
});
