import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Turn } from "../../state/chatStore";
import type { Activity } from "./activity/Activity";
import { hiddenWordsNote } from "./Composer";
import { answerActionTexts } from "./AnswerActions";
import { madeHowSummary } from "./MadeHow";
import { editTexts, Transcript, type TranscriptProps } from "./Transcript";

// The save buttons under each answer read the signed-in account and are tested on their own.
vi.mock("./AnswerSaveSlot", () => ({ AnswerSaveSlot: () => null }));
const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

afterEach(() => {
  cleanup();
  invoke.mockReset();
});

const turn = (id: string, role: Turn["role"], content: string, model: string | null = null): Turn => ({
  id,
  role,
  content,
  model,
  occurredAt: "2026-01-01T00:00:00Z",
});
const notes = "\n\n---\n**Sources and checks**\n- Privacy: 1 value was replaced before sending (1 person); the originals stayed on this computer.";

function transcript(over: Partial<TranscriptProps> = {}) {
  const props: TranscriptProps = {
    turns: [],
    title: "",
    placeName: "Global memory",
    isGlobal: true,
    busy: false,
    live: null,
    answering: false,
    madeHow: null,
    problem: null,
    onRetry: vi.fn(),
    onStop: vi.fn(),
    onExample: vi.fn(),
    onShareOutput: vi.fn(),
    ...over,
  };
  return { props, ...render(<Transcript {...props} />) };
}

const step = (id: string, startedAt: number, endedAt: number) => ({
  id,
  label: id,
  detail: null,
  items: [],
  state: "done" as const,
  startedAt,
  endedAt,
});

describe("the transcript", () => {
  it.each([
    [true, "Global memory", "Global memory holds a general picture", ["What am I working on lately?", "What are my priorities?"]],
    [false, "Kestrel", "Tessaline reads what is in Kestrel and answers from it.", ["Summarise the documents here", "What did we decide about pricing?", "List the deadlines mentioned"]],
  ])("offers examples for the place when empty (Global %s)", (isGlobal, placeName, text, examples) => {
    const { props } = transcript({ isGlobal, placeName });
    expect(screen.getByTestId("chat-empty").textContent).toContain(text);
    for (const example of examples) screen.getByRole("button", { name: example });
    fireEvent.click(screen.getByRole("button", { name: examples[0]! }));
    expect(props.onExample).toHaveBeenCalledWith(examples[0]);
  });

  it("shows answers with their model and notes, the privacy sentence under the question, and shared output folded", () => {
    transcript({
      turns: [
        turn("1", "user", "Who is the client?"),
        turn("2", "assistant", `The client is **Priya**.${notes}`, "Tessaline Large"),
        turn("3", "user", "I ran the command you suggested. Its output:\nls\nfile.txt"),
      ],
    });
    expect(screen.getByTestId("privacy-tally").textContent).toBe(
      "1 value was replaced before sending (1 person); the originals stayed on this computer.",
    );
    const answer = screen.getByTestId("turn-assistant");
    expect(answer.querySelector("strong")?.textContent).toBe("Priya");
    expect(answer.textContent).toContain("Tessaline Large");
    expect(answer.textContent).toContain("Sources and checks");
    expect(screen.getByText("Shared the command’s output").tagName).toBe("SUMMARY");
  });

  it("folds a question longer than 2,000 characters until Show all is pressed", () => {
    const pasted = "Clause 4.2 applies. ".repeat(5_000);
    transcript({ turns: [turn("u1", "user", pasted), turn("u2", "user", "x".repeat(2_000))] });
    const [long, exact] = screen.getAllByTestId("turn-user");
    expect(long!.querySelector(".question-text")?.textContent).toBe(`${pasted.slice(0, 2_000)} …`);
    expect(exact!.querySelector("button")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show all" }));
    expect(long!.querySelector(".question-text")?.textContent).toBe(pasted);
    expect(screen.getByRole("button", { name: "Show less" }).getAttribute("aria-expanded")).toBe("true");
  });

  it("says when an answer still holds placeholders that could not be put back, and not for its notes", () => {
    transcript({
      turns: [
        turn("1", "user", "Q"),
        turn("2", "assistant", `Write to [PERSON_077] at [EMAIL_042].${notes}`),
        turn("3", "user", "Q2"),
        turn("4", "assistant", `Nothing hidden here.${notes} [PERSON_001]`),
      ],
    });
    expect(screen.getAllByTestId("unrestored")).toHaveLength(1);
    expect(screen.getAllByTestId("turn-assistant")[0]?.textContent).toContain("[PERSON_077]");
  });

  it("shows Thinking while busy without an activity, and a failure with Try again when idle", () => {
    const { rerender, props } = transcript({ turns: [turn("1", "user", "Q")], busy: true, answering: true });
    expect(screen.getByTestId("thinking").textContent).toContain("Thinking");
    rerender(<Transcript {...props} busy={false} answering={false} problem="The AI service is busy." />);
    const failure = screen.getByTestId("failure-card");
    expect(failure.textContent).toContain("The AI service is busy.");
    expect(failure.textContent).toContain("or pick another model below");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(props.onRetry).toHaveBeenCalled();
  });

  it("copies an answer as restored Markdown with its rich-text form, and says when it could not", async () => {
    invoke.mockResolvedValueOnce(null).mockRejectedValueOnce({ code: "vault_error", message: "there is no clipboard to copy to" });
    const answer = `Dear **Priya Nair**,\n\n| Due | Amount |\n|---|---|\n| 1 May | ₹ 5,000 |${notes}`;
    transcript({ turns: [turn("1", "user", "Q"), turn("2", "assistant", answer)] });
    fireEvent.click(screen.getByRole("button", { name: answerActionTexts.copyLabel }));
    expect(invoke).toHaveBeenCalledWith("clipboard_write", {
      text: answer,
      html: expect.stringContaining("<strong>Priya Nair</strong>"),
    });
    const html = (invoke.mock.calls[0]?.[1] as { html: string }).html;
    expect(html).toContain("<th");
    expect(html).toContain("Sources and checks");
    expect(await screen.findByText(answerActionTexts.copied)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: answerActionTexts.copyLabel }));
    expect((await screen.findByRole("alert")).textContent).toBe(answerActionTexts.copyFailed);
  });

  it("offers a new answer under the last answer only, and not while busy or after a failure", () => {
    const turns = [turn("1", "user", "Q1"), turn("2", "assistant", "A1"), turn("3", "user", "Q2"), turn("4", "assistant", "A2")];
    const { props, rerender } = transcript({ turns, onRegenerate: vi.fn() });
    const [first, last] = screen.getAllByTestId("turn-assistant");
    expect(first?.querySelector("[data-testid=regenerate]")).toBeNull();
    fireEvent.click(last!.querySelector("[data-testid=regenerate]")!);
    expect(props.onRegenerate).toHaveBeenCalledTimes(1);
    for (const over of [{ busy: true }, { problem: "The model is busy." }, { turns: turns.slice(0, 3) }]) {
      rerender(<Transcript {...props} {...over} />);
      expect(screen.queryByTestId("regenerate")).toBeNull();
    }
  });

  it("edits a question in place: Enter sends the edit, Escape gives it up, and replaced turns are held back", () => {
    const turns = [turn("q1", "user", "When was the lease signed?"), turn("a1", "assistant", "In May."), turn("q2", "user", "And renewed?")];
    const onEditChange = vi.fn();
    const onResend = vi.fn();
    const { props, rerender } = transcript({ turns, onEditChange, onResend, editing: null });
    fireEvent.click(screen.getAllByRole("button", { name: editTexts.editLabel })[0]!);
    expect(onEditChange).toHaveBeenCalledWith({ turnId: "q1", text: "When was the lease signed?" });

    rerender(<Transcript {...props} editing={{ turnId: "q1", text: "When was the lease renewed?" }} />);
    const box = screen.getByRole("textbox", { name: editTexts.box });
    expect(document.activeElement).toBe(box);
    fireEvent.change(box, { target: { value: "When did it end?" } });
    expect(onEditChange).toHaveBeenLastCalledWith({ turnId: "q1", text: "When did it end?" });
    fireEvent.keyDown(box, { key: "Enter", shiftKey: true });
    expect(onResend).not.toHaveBeenCalled();
    fireEvent.keyDown(box, { key: "Enter" });
    expect(onResend).toHaveBeenCalledWith("q1", "When was the lease renewed?");
    fireEvent.keyDown(box, { key: "Escape" });
    expect(onEditChange).toHaveBeenLastCalledWith(null);

    rerender(<Transcript {...props} editing={{ turnId: "q1", text: "  " }} />);
    expect((screen.getByTestId("edit-send") as HTMLButtonElement).disabled).toBe(true);
    rerender(<Transcript {...props} busy={true} />);
    expect(screen.queryByRole("button", { name: editTexts.editLabel })).toBeNull();
    rerender(<Transcript {...props} replacing={["a1", "q2"]} />);
    expect(screen.getAllByTestId("turn-user")).toHaveLength(1);
    expect(screen.queryByTestId("turn-assistant")).toBeNull();
  });

  it("folds how the last answer was made under it", () => {
    const activity: Activity = {
      steps: [step("context", 0, 200), step("search-1", 200, 1_700), step("search-2", 1_700, 2_000), step("model-1", 2_000, 4_400)],
      draft: "",
      startedAt: 0,
      endedAt: 4_600,
    };
    transcript({ turns: [turn("1", "user", "Q"), turn("2", "assistant", "A")], madeHow: activity });
    expect(screen.getByText(/^How this answer was made/).textContent).toBe(
      "How this answer was made · 4 steps · searched the web 2 times · 5s",
    );
    expect(screen.getByTestId("made-how").textContent).toContain("search-1 · 1.5s");
  });
});

describe("the words of the input row and the record", () => {
  it.each([
    [0, ""],
    [1, " · your 1 hidden word always apply"],
    [3, " · your 3 hidden words always apply"],
  ])("says %i hidden words as %j", (n, text) => {
    expect(hiddenWordsNote(n)).toBe(text);
  });

  it("says one step as steps, and one search without a count", () => {
    const one: Activity = { steps: [step("search-1", 0, 10)], draft: "", startedAt: 0, endedAt: 400 };
    expect(madeHowSummary(one)).toBe("How this answer was made · 1 steps · searched the web · 0s");
  });
});
