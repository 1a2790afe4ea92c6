import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Redaction, VerificationVerdict } from "../../engine/records";
import { PrivacyGate, type PrivacyGateProps } from "./PrivacyGate";

afterEach(cleanup);

const allowed: VerificationVerdict = { outcome: "allowed", mayTransmit: true, message: "Nothing sensitive is left." };
const blocked: VerificationVerdict = { outcome: "blocked", mayTransmit: false, message: "An email address is still in the text." };

function redaction(placeholder: string, category: string, confidence: number, disposition: Redaction["disposition"]): Redaction {
  return { start: 0, end: 1, category, placeholder, confidence, detector: "test", disposition };
}

function gate(over: Partial<PrivacyGateProps> = {}) {
  const props: PrivacyGateProps = {
    outbound: "Write to [PERSON_001] at [EMAIL_001].",
    verification: allowed,
    automatic: [redaction("[PERSON_001]", "person", 0.964, "autoRedact")],
    needsReview: [redaction("[EMAIL_001]", "email", 0.7, "needsReview"), redaction("[ORG_001]", "organization", 0.55, "needsReview")],
    busy: false,
    decided: false,
    problem: null,
    onApprove: vi.fn(),
    onCancel: vi.fn(),
    ...over,
  };
  return { props, ...render(<PrivacyGate {...props} />) };
}

describe("the privacy gate", () => {
  it("shows the exact text and what was hidden, with nothing uncertain ticked", () => {
    const { props } = gate();
    expect(screen.getByRole("heading", { name: "Check what is about to be sent" })).toBeTruthy();
    expect(screen.getByTestId("gate-readiness").textContent).toBe("Ready to send");
    expect(screen.getByText("Hidden for you · 1")).toBeTruthy();
    expect(screen.getByTestId("gate-automatic").textContent).toContain("96%");
    expect(screen.getByText("Not sure about these · 2")).toBeTruthy();
    expect(screen.getByTestId("gate-outbound").textContent).toBe(props.outbound);
    expect(screen.getAllByRole("checkbox").map((c) => (c as HTMLInputElement).checked)).toEqual([false, false]);
    fireEvent.click(screen.getByRole("button", { name: "Apply and check" }));
    expect(props.onApprove).toHaveBeenCalledWith([]);
  });

  it("applies only what was ticked, then sends with an empty list once decided", () => {
    const { props, rerender } = gate();
    const email = screen.getAllByRole("checkbox")[0] as HTMLInputElement;
    expect(email.getAttribute("aria-label")).toMatch(/^Send .+ as it is$/);
    fireEvent.click(email);
    fireEvent.click(screen.getAllByRole("checkbox")[1]!);
    fireEvent.click(screen.getAllByRole("checkbox")[1]!);
    fireEvent.click(screen.getByRole("button", { name: "Apply and check" }));
    expect(props.onApprove).toHaveBeenLastCalledWith(["[EMAIL_001]"]);

    rerender(<PrivacyGate {...props} decided outbound="Write to [PERSON_001] at a@b.example." />);
    expect((screen.getAllByRole("checkbox")[0] as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText(/This is the final text/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Send this" }));
    expect(props.onApprove).toHaveBeenLastCalledWith([]);
  });

  it("holds both buttons while busy, and shows a problem and a refusing verdict in words", () => {
    const { props } = gate({ busy: true, verification: blocked, problem: "The local processing engine did not respond." });
    // Held, not disabled: a disabled button drops the focus the person had on it.
    expect(screen.getByRole("button", { name: "Working" }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Working" }));
    expect(props.onApprove).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Cancel" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByTestId("gate-readiness").textContent).toBe("Needs a look");
    expect(screen.getByTestId("gate-problem").textContent).toBe(props.problem);
    expect(screen.getByTestId("gate-verdict").textContent).toBe(blocked.message);
  });
});
