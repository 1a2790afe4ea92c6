import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Turn } from "../../state/chatStore";
import type { Activity } from "./activity/Activity";
import { hiddenWordsNote } from "./Composer";
import { madeHowSummary } from "./MadeHow";
import { Transcript, type TranscriptProps } from "./Transcript";

// The save buttons under each answer read the signed-in account and are tested on their own.
vi.mock("./AnswerSaveSlot", () => ({ AnswerSaveSlot: () => null }));

afterEach(cleanup);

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
