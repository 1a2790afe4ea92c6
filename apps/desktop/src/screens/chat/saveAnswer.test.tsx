import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DocumentStyle } from "../document/DocumentStyle";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));
const writeDocument = vi.fn();
vi.mock("../document/documentWriters", () => ({ writeDocument: (...a: unknown[]) => writeDocument(...a) }));

const { answerHeading, saveAnswer, SaveFailed } = await import("./saveAnswer");
const { documentStyleFor } = await import("./documentStyleFor");
const { SaveAnswer } = await import("./SaveAnswer");

const a4: DocumentStyle = { paper: "A4", serif: false };
const separator = "\n\n---\n**Sources and checks**\n";
const sources = "- [S1] Rent Act 1999, s. 21 — https://www.legislation.gov.in/rent-act (cited)\n- [S2] Deposit rules (given, not cited)";
const check = "- Citation check: 1 of 2 references were found in the sources. Not found, so check before relying on it: s. 99.";
const bookkeeping = "- Privacy: 2 names hidden.\n- Time saved: about 12 min (estimate)";
const notes = `${separator}${sources}\n${check}\n${bookkeeping}`;
const answer = `## Notice to Asha Rao\n\nPay by Friday [S1]. See clause 4 [S1, S2].${notes}`;
const context = { answeredAt: "2027-01-02T14:05:00Z", placeName: "Rao tenancy", author: "Meera Iyer" };

beforeEach(() => {
  invoke.mockReset();
  writeDocument.mockReset();
  writeDocument.mockResolvedValue("JVBERi0=");
  invoke.mockResolvedValue("/home/me/Notice to Asha Rao.pdf");
});
afterEach(cleanup);

describe("documentStyleFor", () => {
  it.each([
    ["US", "lawyer", { paper: "LETTER", serif: true }],
    ["IN", "lawyer", { paper: "A4", serif: true }],
    ["EU", "paralegal", { paper: "A4", serif: true }],
    ["US", "doctor", { paper: "LETTER", serif: false }],
    [null, null, { paper: "A4", serif: false }],
    ["EU", "retired-occupation", { paper: "A4", serif: false }],
  ] as const)("%s and %s", (jurisdiction, occupationId, style) => {
    expect(documentStyleFor(jurisdiction, occupationId)).toEqual(style);
  });
});

describe("answerHeading", () => {
  const at = new Date("2027-01-02T14:05:00Z");
  it.each(["en-IN", "en-US", "de-DE"])("names the workspace and the time answered as %s writes it", (locale) => {
    const time = new Intl.DateTimeFormat(locale, { day: "numeric", month: "short", year: "numeric", hour: "numeric", minute: "2-digit" }).format(at);
    expect(answerHeading({ answeredAt: at.toISOString(), placeName: "Rao tenancy" }, locale)).toBe(
      `Workspace: Rao tenancy · Answered ${time}`,
    );
  });

  it("leaves out a stored time that does not read as one", () => {
    expect(answerHeading({ answeredAt: "yesterday", placeName: "Global memory" }, "en-GB")).toBe("Workspace: Global memory");
  });
});

describe("saveAnswer", () => {
  it("keeps the sources and the citation check under the answer, with its markers, and none of the bookkeeping", async () => {
    const style: DocumentStyle = { paper: "LETTER", serif: true };
    await expect(saveAnswer("pdf", answer, style, context)).resolves.toBe("/home/me/Notice to Asha Rao.pdf");
    const body = `## Notice to Asha Rao\n\nPay by Friday [S1]. See clause 4 [S1, S2].${separator}${sources}\n${check}`;
    expect(writeDocument).toHaveBeenCalledWith("pdf", body, "Notice to Asha Rao", style, {
      heading: answerHeading(context),
      author: "Meera Iyer",
    });
    expect(invoke).toHaveBeenCalledWith("export_save", {
      suggestedName: "Notice to Asha Rao",
      kind: "pdf",
      contentBase64: "JVBERi0=",
    });
  });

  it.each([
    ["only bookkeeping notes", `Pay by Friday [S1].${separator}${bookkeeping}`, "Pay by Friday."],
    ["no notes at all", "Pay by Friday [S1].", "Pay by Friday."],
    ["a search but no source", `Pay by Friday [S1].${separator}- Searched the web for: “rent act”`, `Pay by Friday.${separator}- Searched the web for: “rent act”`],
  ])("drops markers that would point at no listed source: %s", async (_case, stored, body) => {
    await saveAnswer("docx", stored, a4, context);
    expect(writeDocument).toHaveBeenCalledWith("docx", body, "Pay by Friday.", a4, expect.anything());
  });

  it("calls an answer without a title a Tessaline answer, never after its notes, and a cancel is null", async () => {
    invoke.mockResolvedValue(null);
    await expect(saveAnswer("docx", `   ${notes}`, a4, context)).resolves.toBeNull();
    expect(writeDocument).toHaveBeenCalledWith("docx", expect.stringContaining("[S1] Rent Act"), "Tessaline answer", a4, expect.anything());
  });

  it.each([
    ["docx", "The Word document could not be made: out of memory"],
    ["pdf", "The PDF could not be made: out of memory"],
  ] as const)("a %s the writer cannot make is not offered for saving", async (kind, message) => {
    writeDocument.mockRejectedValue(new Error("out of memory"));
    const failure = saveAnswer(kind, answer, a4, context);
    await expect(failure).rejects.toBeInstanceOf(SaveFailed);
    await expect(failure).rejects.toMatchObject({ name: "SaveFailed", message });
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    [{ code: "vault_error", message: "the file could not be saved: Permission denied" }, "the file could not be saved: Permission denied"],
    [{ code: "vault_error", message: "" }, "The file could not be saved."],
    ["invalid args `kind` for command `export_save`", "The file could not be saved."],
  ])("the host's refusal %j is said as %j", async (refusal, message) => {
    invoke.mockRejectedValue(refusal);
    await expect(saveAnswer("pdf", answer, a4, context)).rejects.toMatchObject({ name: "SaveFailed", message });
  });
});

describe("SaveAnswer", () => {
  const lawyerInUs = { jurisdiction: "US", occupationId: "lawyer", displayName: "Meera Iyer" } as const;
  const where = { answeredAt: context.answeredAt, placeName: context.placeName };

  it("saves with the account's style and says where the file went", async () => {
    render(<SaveAnswer answer={answer} {...where} account={lawyerInUs} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save as Word" })));
    expect(writeDocument).toHaveBeenCalledWith("docx", expect.any(String), "Notice to Asha Rao", { paper: "LETTER", serif: true }, {
      heading: answerHeading(context),
      author: "Meera Iyer",
    });
    expect(screen.getByRole("status").textContent).toBe("Saved to /home/me/Notice to Asha Rao.pdf");
  });

  it("is busy on both buttons while saving, with the spinner on the pressed one", async () => {
    let finish: (path: string | null) => void = () => {};
    invoke.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    render(<SaveAnswer answer={answer} {...where} account={lawyerInUs} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save as PDF" })));
    const word = screen.getByRole("button", { name: "Save as Word" });
    const pdf = screen.getByRole("button", { name: "Save as PDF" });
    expect([word.hasAttribute("disabled"), pdf.hasAttribute("disabled")]).toEqual([true, true]);
    expect(pdf.getAttribute("aria-busy")).toBe("true");
    expect(pdf.querySelector(".save-spinner")).not.toBeNull();
    expect(word.querySelector(".save-spinner")).toBeNull();
    await act(async () => finish(null));
    expect(pdf.hasAttribute("disabled")).toBe(false);
    expect(screen.getByRole("status").textContent).toBe("");
  });

  it("shows a failure as an error, and the next press clears it", async () => {
    invoke.mockRejectedValueOnce({ code: "vault_error", message: "the save dialog closed unexpectedly" });
    render(<SaveAnswer answer={answer} {...where} account={lawyerInUs} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save as PDF" })));
    expect(screen.getByRole("alert").textContent).toBe("the save dialog closed unexpectedly");
    invoke.mockResolvedValueOnce(null);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save as PDF" })));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
