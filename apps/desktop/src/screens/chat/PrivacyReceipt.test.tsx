import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));
const writeDocument = vi.fn();
vi.mock("../document/documentWriters", () => ({ writeDocument: (...a: unknown[]) => writeDocument(...a) }));

const { PrivacyReceipt } = await import("./PrivacyReceipt");
const { ReceiptButton } = await import("./ReceiptButton");

const separator = "\n\n---\n**Sources and checks**\n";
const question = { role: "user", content: "Draft a notice to Asha Rao at 12 Hill Road", model: null, occurredAt: "2026-03-02T09:00:00Z" };
const answered = (content: string, model: string | null, occurredAt: string) => ({ role: "assistant", content, model, occurredAt });
const when = (iso: string, locale = "en-IN") =>
  new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric", hour: "numeric", minute: "2-digit" }).format(new Date(iso));
const inIndia = { placeName: "Rao tenancy", locale: "en-IN" };

describe("PrivacyReceipt.markdown", () => {
  it("names the workspace and lists each answer's time, model and what was hidden, and nothing of the conversation", () => {
    const turns = [
      question,
      answered(
        `Dear Asha Rao, ...${separator}- [S1] Rent Act (cited)\n- Privacy: 1 name and 1 address hidden.\n- Time saved: about 12 min (estimate)`,
        "tessaline-pro",
        "2026-03-02T09:01:00Z",
      ),
      { ...question, content: "Shorter please" },
      answered(`Shorter.${separator}- Privacy: nothing | needed hiding.`, "own:openai | gpt", "2026-03-02T09:05:00Z"),
    ];
    const receipt = PrivacyReceipt.markdown("  Notice  ", turns, { ...inIndia, now: new Date("2026-03-03T10:00:00Z") });
    expect(receipt.split("\n")).toEqual([
      "# Privacy receipt",
      "",
      "Conversation: Notice",
      "Workspace: Rao tenancy",
      `Prepared: ${when("2026-03-03T10:00:00Z")}`,
      "Questions answered: 2",
      "",
      "Tessaline read the documents for this conversation on this computer. Before each question left it, personal and confidential details were replaced with placeholders; the list that turns them back into the real values was kept on this computer and never sent. The AI model saw only the placeholders.",
      "",
      "| # | Answered | Model | What was hidden before sending |",
      "|---|---|---|---|",
      `| 1 | ${when("2026-03-02T09:01:00Z")} | tessaline-pro | 1 name and 1 address hidden. |`,
      `| 2 | ${when("2026-03-02T09:05:00Z")} | own:openai / gpt | nothing / needed hiding. |`,
      "",
      "This receipt lists kinds and counts only. It contains no question, answer or hidden value.",
    ]);
    expect(receipt).not.toContain("Asha");
    expect(receipt).not.toContain("Hill Road");
  });

  it("marks answers from before receipts were kept, and names what it does not know", () => {
    const receipt = PrivacyReceipt.markdown(" ", [answered("Old answer.", null, "2025-01-01T00:00:00Z")], inIndia);
    expect(receipt).toContain("Conversation: Untitled");
    expect(receipt).toContain(`| 1 | ${when("2025-01-01T00:00:00Z")} | Unknown | Not recorded (answered before receipts were kept). |`);
  });

  it("leaves out a title that is only the first question's opening words", () => {
    const turns = [question, answered("Done.", "m", "2026-03-02T09:01:00Z")];
    const receipt = PrivacyReceipt.markdown(question.content.slice(0, 60), turns, inIndia);
    expect(receipt).toContain("Conversation: Untitled");
    expect(receipt).not.toContain("Asha");
  });

  it("writes times in the person's own date format, and a workspace name cannot open a table cell", () => {
    const turns = [answered("Done.", "m", "2027-01-02T14:05:00Z")];
    const german = PrivacyReceipt.markdown("Notice", turns, { placeName: "Müller | Erbe", locale: "de-DE" });
    expect(german).toContain(`| 1 | ${when("2027-01-02T14:05:00Z", "de-DE")} | m |`);
    expect(german).toContain("Workspace: Müller / Erbe");
    const american = PrivacyReceipt.markdown("Notice", turns, { placeName: "Global memory", locale: "en-US" });
    expect(american).toContain(`| 1 | ${when("2027-01-02T14:05:00Z", "en-US")} | m |`);
    expect(when("2027-01-02T14:05:00Z", "en-US")).not.toBe(when("2027-01-02T14:05:00Z", "de-DE"));
  });
});

describe("ReceiptButton", () => {
  const account = { jurisdiction: "IN", occupationId: "lawyer", displayName: "Meera Iyer" } as const;
  const turns = [question, answered(`Answer.${separator}- Privacy: 1 name hidden.`, "m", "2026-03-02T09:01:00Z")];

  beforeEach(() => {
    invoke.mockReset();
    writeDocument.mockReset();
    writeDocument.mockResolvedValue("JVBERi0=");
  });
  afterEach(cleanup);

  it("is offered only once there is an answer", () => {
    render(<ReceiptButton title="Notice" turns={[question]} placeName="Rao tenancy" account={account} />);
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("saves the receipt as a PDF in the account's style, naming the workspace and the person as its author", async () => {
    invoke.mockResolvedValue("/home/me/Privacy receipt.pdf");
    render(<ReceiptButton title="Notice" turns={turns} placeName="Rao tenancy" account={account} />);
    const button = screen.getByRole("button", { name: "Privacy receipt" });
    expect(button.getAttribute("title")).toBe(
      "A PDF listing when each question was answered and what was hidden before it left. No content.",
    );
    await act(async () => fireEvent.click(button));
    const [kind, body, title, style, frame] = writeDocument.mock.calls[0] as [string, string, string, unknown, unknown];
    expect([kind, title, style, frame]).toEqual(["pdf", "Privacy receipt", { paper: "A4", serif: true }, { author: "Meera Iyer" }]);
    expect(body).toContain("| 1 name hidden. |");
    expect(body).toContain("Workspace: Rao tenancy");
    expect(invoke).toHaveBeenCalledWith("export_save", expect.objectContaining({ suggestedName: "Privacy receipt", kind: "pdf" }));
    expect(screen.getByRole("status").textContent).toBe("Saved to /home/me/Privacy receipt.pdf");
  });

  it("reports nothing for a cancel and the host's words for a failure", async () => {
    invoke.mockResolvedValueOnce(null);
    render(<ReceiptButton title="Notice" turns={turns} placeName="Rao tenancy" account={account} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Privacy receipt" })));
    expect(screen.getByRole("status").textContent).toBe("");
    invoke.mockRejectedValueOnce({ code: "vault_error", message: "that location cannot be saved to" });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Privacy receipt" })));
    expect(screen.getByRole("alert").textContent).toBe("that location cannot be saved to");
  });
});
