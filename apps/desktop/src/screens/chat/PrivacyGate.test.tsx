import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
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

  it("names what every row stands for: found words from the scanned text, filed values from the local restore", async () => {
    const scanned = "# DOCUMENTS\n[PERSON_3fa2b1c0d4e5_001] owes.\n\n# CURRENT TASK\nDoes Meera Iyer owe on 50100234567890? Ask Meera Iyer.";
    const outbound = "# DOCUMENTS\n[PERSON_3fa2b1c0d4e5_001] owes.\n\n# CURRENT TASK\nDoes [PERSON_001] owe on [BANK_ACCOUNT_001]? Ask [PERSON_001].";
    const at = (value: string, nth = 0) => {
      let i = -1;
      for (let n = 0; n <= nth; n += 1) i = scanned.indexOf(value, i + 1);
      return { start: i, end: i + value.length };
    };
    const automatic: Redaction[] = [
      { ...redaction("[PERSON_001]", "person", 0.96, "autoRedact"), ...at("Meera Iyer") },
      { ...redaction("[PERSON_001]", "person", 0.9, "autoRedact"), ...at("Meera Iyer", 1) },
    ];
    const needsReview = [{ ...redaction("[BANK_ACCOUNT_001]", "bankAccount", 0.6, "needsReview"), ...at("50100234567890") }];
    const restore = vi.fn(async (text: string) => text.replace("[PERSON_3fa2b1c0d4e5_001]", "Kaveri Textiles"));
    gate({ outbound, automatic, needsReview, scanned, restore });

    const sure = screen.getByTestId("gate-automatic");
    expect(screen.getByText("Hidden for you · 2")).toBeTruthy();
    await waitFor(() => expect(sure.textContent).toContain("Kaveri Textiles"));
    expect(restore).toHaveBeenCalledWith("[PERSON_3fa2b1c0d4e5_001]");
    const rows = [...sure.querySelectorAll(".hidden-row")].map((r) => r.textContent);
    expect(rows).toEqual([
      expect.stringMatching(/^\[PERSON_3fa2b1c0d4e5_001\]Kaveri TextilesPerson · 1 place · From your documents$/),
      expect.stringMatching(/^\[PERSON_001\]Meera IyerPerson · 2 places · 90%$/),
    ]);
    expect(screen.getByTestId("gate-review").textContent).toContain("50100234567890");
    expect(screen.getByText("Not sure about these · 1")).toBeTruthy();
    // The text is exactly what leaves, the part names drawn around it.
    expect(screen.getByTestId("gate-outbound").textContent).toBe(outbound);
    expect(screen.getByTestId("gate-part-question").textContent).toBe(outbound.slice(outbound.indexOf("# CURRENT TASK")));
    // A highlighted placeholder leads to its row.
    fireEvent.click(screen.getAllByText("[PERSON_001]", { selector: "mark" })[0]!);
    expect(document.activeElement?.textContent).toContain("Meera Iyer");
  });

  it("shows the text as one block to read or copy", async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const { props } = gate();
    fireEvent.click(screen.getByRole("button", { name: "Show as one block" }));
    expect(screen.getByTestId("gate-outbound").querySelectorAll("pre")).toHaveLength(1);
    expect(screen.getByTestId("gate-outbound").textContent).toBe(props.outbound);
    fireEvent.click(screen.getByRole("button", { name: "Copy the text" }));
    await waitFor(() => expect(screen.getByText("Copied.")).toBeTruthy());
    expect(writeText).toHaveBeenCalledWith(props.outbound);
  });

  it("keeps the focus on the main button from one step to the next, and Escape backs out unless busy", () => {
    const { props, rerender } = gate();
    const main = screen.getByTestId("gate-approve");
    main.focus();
    fireEvent.click(main);
    rerender(<PrivacyGate {...props} busy />);
    expect(document.activeElement).toBe(main);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(props.onCancel).not.toHaveBeenCalled();
    rerender(<PrivacyGate {...props} decided />);
    expect(document.activeElement).toBe(main);
    expect(main.textContent).toBe("Send this");
    act(() => void fireEvent.keyDown(document.body, { key: "Escape" }));
    expect(props.onCancel).toHaveBeenCalledTimes(1);
  });
});
