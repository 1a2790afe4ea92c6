import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ModelPicker } from "./ModelPicker";

afterEach(cleanup);

const models = [
  { id: "tessaline-large", label: "Tessaline Large", provider: "tessaline", contextWindow: 128_000 },
  { id: "own:gemini", label: "gemini-1.5-pro", provider: "gemini", contextWindow: 0 },
];

describe("the model chooser", () => {
  it("groups Tessaline's models and the person's own keys, and marks the chosen one", () => {
    const onChoose = vi.fn();
    render(<ModelPicker models={models} chosen="own:gemini" onChoose={onChoose} />);
    const button = screen.getByTitle("Choose which model answers");
    expect(button.textContent).toBe("gemini-1.5-pro");
    fireEvent.click(button);
    const own = screen.getByRole("group", { name: "Your own keys" });
    expect(own.textContent).toContain("Billed to you by the provider");
    expect(within(own).getByRole("menuitemradio").textContent).toBe("gemini-1.5-pro · Google Gemini");
    expect(within(own).getByRole("menuitemradio").getAttribute("aria-checked")).toBe("true");
    const managed = screen.getByRole("group", { name: "Tessaline AI" });
    expect(managed.textContent).toContain("Paid from your free AI credit");
    fireEvent.click(within(managed).getByRole("menuitemradio", { name: "Tessaline Large" }));
    expect(onChoose).toHaveBeenCalledWith("tessaline-large");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("closes on Escape and on a press outside, and shows only groups that have entries", () => {
    render(<ModelPicker models={models.slice(0, 1)} chosen="gone" onChoose={() => undefined} />);
    const button = screen.getByTitle("Choose which model answers");
    expect(button.textContent).toBe("Tessaline AI");
    fireEvent.click(button);
    expect(screen.queryByRole("group", { name: "Your own keys" })).toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(button);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("is disabled when nothing is on offer", () => {
    render(<ModelPicker models={[]} chosen="" onChoose={() => undefined} />);
    expect(screen.getByTitle("Choose which model answers").hasAttribute("disabled")).toBe(true);
  });
});
