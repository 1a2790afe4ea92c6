import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { ProfessionChoice } from "./profileChoices";
import { ProfessionPicker } from "./ProfessionPicker";

afterEach(cleanup);

let last: ProfessionChoice = { kind: "none" };

function Harness({ start }: { start: ProfessionChoice }) {
  const [value, setValue] = useState(start);
  return (
    <ProfessionPicker
      value={value}
      jurisdiction="IN"
      onChange={(choice) => {
        last = choice;
        setValue(choice);
      }}
    />
  );
}

const field = () => screen.getByRole("combobox", { name: "What kind of work do you do?" }) as HTMLInputElement;
const active = () => document.getElementById(field().getAttribute("aria-activedescendant") ?? "")?.textContent ?? null;

describe("ProfessionPicker", () => {
  it("filters as it is typed, moves with the arrows within the list, and chooses with Enter", () => {
    render(<Harness start={{ kind: "none" }} />);
    fireEvent.change(field(), { target: { value: "lawyer" } });
    expect(screen.getByRole("listbox", { name: "Occupations" })).toBeTruthy();
    // Typing highlights the first row; titles are the jurisdiction's.
    expect(active()).toContain("Advocate");
    fireEvent.keyDown(field(), { key: "ArrowUp" });
    expect(active()).toContain("Advocate");
    const rows = screen.getAllByRole("option");
    for (let i = 0; i < rows.length + 2; i++) fireEvent.keyDown(field(), { key: "ArrowDown" });
    expect(active()).toBe(rows.at(-1)?.textContent);
    fireEvent.keyDown(field(), { key: "ArrowUp" });
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(last.kind).toBe("listed");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(field().value).toBe(rows.at(-2)?.firstChild?.textContent);
  });

  it("offers the typed words as a row of their own, chosen on the mouse press", () => {
    render(<Harness start={{ kind: "none" }} />);
    fireEvent.change(field(), { target: { value: "  Harbour pilot " } });
    const typed = screen.getByRole("option", { name: /Use “Harbour pilot”/ });
    expect(typed.textContent).toContain("(general answers, not a specialist set)");
    fireEvent.mouseDown(typed);
    expect(last).toEqual({ kind: "typed", text: "Harbour pilot" });
    expect(field().value).toBe("Harbour pilot");
  });

  it("discards the typing on Escape and on leaving, and clears the choice with ×", () => {
    render(<Harness start={{ kind: "typed", text: "Harbour pilot" }} />);
    fireEvent.focus(field());
    fireEvent.change(field(), { target: { value: "doc" } });
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(field().value).toBe("Harbour pilot");
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.change(field(), { target: { value: "doc" } });
    fireEvent.blur(field());
    expect(field().value).toBe("Harbour pilot");
    fireEvent.click(screen.getByRole("button", { name: "Clear occupation" }));
    expect(last).toEqual({ kind: "none" });
    expect(field().value).toBe("");
    expect(screen.queryByRole("button", { name: "Clear occupation" })).toBeNull();
  });
});
