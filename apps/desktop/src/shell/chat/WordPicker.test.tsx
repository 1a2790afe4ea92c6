import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bareWord, pickerTokens, WordPicker } from "./WordPicker";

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

  it("keeps white space, and tells an exact placeholder from one with punctuation after it", () => {
    expect(pickerTokens("Ask [ORG_001]  about [PERSON_002],\nplease")).toEqual([
      { kind: "word", text: "Ask", bare: "Ask" },
      { kind: "space", text: " " },
      { kind: "placeholder", text: "[ORG_001]" },
      { kind: "space", text: "  " },
      { kind: "word", text: "about", bare: "about" },
      { kind: "space", text: " " },
      { kind: "word", text: "[PERSON_002],", bare: "PERSON_002" },
      { kind: "space", text: "\n" },
      { kind: "word", text: "please", bare: "please" },
    ]);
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
