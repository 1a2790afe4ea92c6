import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bareWord, hidePhraseLabel, phraseOf, pickerTokens, WordPicker } from "./WordPicker";

afterEach(cleanup);

describe("the word picker", () => {
  it.each([
    ["Falcon.", "Falcon"],
    ["(Müller),", "Müller"],
    ["[PERSON_001],", "PERSON_001"],
    ["—", ""],
    ["O'Brien's", "O'Brien's"],
  ])("takes %s bare as %s", (token, bare) => {
    expect(bareWord(token)).toBe(bare);
  });

  it("keeps white space, and takes a placeholder as one whatever punctuation touches it", () => {
    expect(pickerTokens("Ask [ORG_001]  about [PERSON_002],\n([EMAIL_001]/[PHONE_001]): please")).toEqual([
      { kind: "word", text: "Ask", bare: "Ask" },
      { kind: "space", text: " " },
      { kind: "placeholder", text: "[ORG_001]" },
      { kind: "space", text: "  " },
      { kind: "word", text: "about", bare: "about" },
      { kind: "space", text: " " },
      { kind: "placeholder", text: "[PERSON_002]" },
      { kind: "word", text: ",", bare: "" },
      { kind: "space", text: "\n" },
      { kind: "word", text: "(", bare: "" },
      { kind: "placeholder", text: "[EMAIL_001]" },
      { kind: "word", text: "/", bare: "" },
      { kind: "placeholder", text: "[PHONE_001]" },
      { kind: "word", text: "):", bare: "" },
      { kind: "space", text: " " },
      { kind: "word", text: "please", bare: "please" },
    ]);
  });

  it("shows a punctuated placeholder as a hidden block that clicking never hides", () => {
    const onToggle = vi.fn();
    render(<WordPicker text="[PERSON_002]: Dear [PERSON_003]," protectedTerms={[]} onToggle={onToggle} />);
    expect(screen.getAllByTitle("Already hidden").map((b) => b.textContent)).toEqual(["[PERSON_002]", "[PERSON_003]"]);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Dear"]);
    fireEvent.click(screen.getAllByTitle("Already hidden")[0]!);
    expect(onToggle).not.toHaveBeenCalled();
  });

  it.each([
    [0, 2, "Kaveri Textiles"],
    [2, 0, "Kaveri Textiles"],
    [0, 4, "Kaveri Textiles, (Chennai"],
    [4, 8, null],
    [8, 8, "Ltd"],
  ])("takes tokens %i to %i as the phrase %s, never across a hidden value", (from, to, phrase) => {
    // 0 "Kaveri", 2 "Textiles,", 4 "(Chennai)", 6 "[ORG_001]", 8 "Ltd"; white space between.
    expect(phraseOf(pickerTokens("Kaveri Textiles,\n(Chennai) [ORG_001] Ltd"), from, to)).toBe(phrase);
  });

  it("marks a phrase with Shift and the arrow keys, and hides it as one word with Enter", () => {
    const onToggle = vi.fn();
    render(<WordPicker text="Pay Kaveri Textiles today." protectedTerms={[]} onToggle={onToggle} />);
    const words = screen.getAllByRole("button");
    // One stop of the Tab key; the arrows move between words.
    expect(words.map((w) => w.tabIndex)).toEqual([0, -1, -1, -1]);
    words[0]!.focus();
    fireEvent.keyDown(words[0]!, { key: "ArrowRight" });
    expect(document.activeElement).toBe(words[1]);
    fireEvent.keyDown(words[1]!, { key: "ArrowRight", shiftKey: true });
    expect(screen.getByRole("button", { name: hidePhraseLabel("Kaveri Textiles") })).toBeTruthy();
    fireEvent.keyDown(document.activeElement!, { key: "Enter" });
    expect(onToggle).toHaveBeenCalledWith("Kaveri Textiles");
    expect(screen.queryByTestId("picker-phrase")).toBeNull();
  });

  it("marks a phrase by dragging across its words, without hiding the word the drag began on", () => {
    const onToggle = vi.fn();
    render(<WordPicker text="Meet Meera Iyer at noon" protectedTerms={[]} onToggle={onToggle} />);
    const [, meera, iyer] = screen.getAllByRole("button");
    fireEvent.pointerDown(meera!, { button: 0 });
    fireEvent.pointerEnter(iyer!);
    fireEvent.pointerUp(iyer!);
    fireEvent.click(meera!);
    expect(onToggle).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: hidePhraseLabel("Meera Iyer") }));
    expect(onToggle).toHaveBeenCalledWith("Meera Iyer");
  });

  it("offers words to hide, marks the hidden ones in any case, and hides placeholders as blocks", () => {
    const onToggle = vi.fn();
    render(<WordPicker text="Call Falcon. about [ORG_001] — now" protectedTerms={["falcon"]} onToggle={onToggle} />);
    const falcon = screen.getByRole("button", { name: "Falcon." });
    expect(falcon.title).toBe("Falcon will be hidden");
    expect(falcon.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Call" }).title).toBe("Hide Call");
    expect(screen.getByTitle("Already hidden").textContent).toBe("[ORG_001]");
    expect(screen.queryByRole("button", { name: "—" })).toBeNull();
    fireEvent.click(falcon);
    fireEvent.click(screen.getByRole("button", { name: "now" }));
    expect(onToggle.mock.calls).toEqual([["Falcon"], ["now"]]);
    expect(screen.getByText("Click any word to hide it. Grey blocks are already hidden.")).toBeTruthy();
  });

  it("shows the first 4,000 characters of a longer text and says there is more", () => {
    const text = "a".repeat(3_999) + "bc";
    const { container } = render(<WordPicker text={text} protectedTerms={[]} onToggle={() => undefined} />);
    const shown = container.querySelector(".word-picker-text")?.textContent ?? "";
    expect(shown).toBe("a".repeat(3_999) + "b …");
  });
});
