import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";

const invoke = vi.fn();
vi.mock("../../bridge/invoke", () => ({ invoke: (...a: unknown[]) => invoke(...a) }));

import { Markdown, markdownTexts } from "./Markdown";

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue(null);
});
afterEach(cleanup);

describe("Markdown", () => {
  it("renders every block kind with the page's heading levels", () => {
    const source = [
      "# Top",
      "### Third",
      "#### Fourth",
      "Line one  ",
      "line **two**",
      "",
      "3. three",
      "4. four",
      "",
      "- dot",
      "",
      "> said",
      "> again",
      "",
      "---",
      "",
      "| A | B |",
      "|---|---|",
      "| `x` | *y* |",
      "",
      "```",
      "a < b",
      "```",
    ].join("\n");
    const { container } = render(<Markdown source={source} />);
    expect(container.querySelector("h1")).toBeNull();
    expect(container.querySelector("h2")?.textContent).toBe("Top");
    expect(container.querySelector("h3")?.textContent).toBe("Third");
    expect(container.querySelector("h4")?.textContent).toBe("Fourth");
    const paragraph = container.querySelector("p");
    expect(paragraph?.querySelectorAll("br")).toHaveLength(1);
    expect(paragraph?.querySelector("strong")?.textContent).toBe("two");
    expect(container.querySelector("ol")?.getAttribute("start")).toBe("3");
    expect(container.querySelectorAll("ol li")).toHaveLength(2);
    expect(container.querySelector("ul li")?.textContent).toBe("dot");
    expect(container.querySelector("blockquote")?.querySelectorAll("br")).toHaveLength(1);
    expect(container.querySelector("hr")).not.toBeNull();
    expect(container.querySelectorAll("thead th")).toHaveLength(2);
    expect(container.querySelector("tbody td code")?.textContent).toBe("x");
    expect(container.querySelector("tbody td em")?.textContent).toBe("y");
    expect((container.querySelector(".md-table") as HTMLElement).style.overflowX).toBe("auto");
    expect(container.querySelector("pre code")?.textContent).toBe("a < b");
  });

  it("opens a link in the browser through the host, never in the window, with its address shown", async () => {
    const { container } = render(
      <Markdown source={"[the act](https://law.example/act) and see https://a.b/x."} />,
    );
    const links = container.querySelectorAll(".md-link");
    expect(links[0]?.textContent).toBe("the act (https://law.example/act)");
    expect(links[1]?.textContent).toBe("https://a.b/x");
    const act = screen.getByRole("link", { name: "the act" });
    expect(act.getAttribute("title")).toBe("https://law.example/act");
    // A click the page did not cancel would navigate the window.
    expect(fireEvent.click(act)).toBe(false);
    expect(invoke).toHaveBeenCalledWith("link_open", { address: "https://law.example/act" });

    invoke.mockRejectedValueOnce({ code: "not_permitted", message: "this address cannot be opened" });
    fireEvent.click(screen.getByRole("link", { name: "https://a.b/x" }));
    expect((await screen.findByRole("alert")).textContent).toContain(markdownTexts.linkFailed);
  });

  it("keeps nested lists nested and shows task boxes", () => {
    const source = "1. Serve notice\n   - [x] by post\n   - [ ] by hand\n     - keep a copy\n2. Wait";
    const { container } = render(<Markdown source={source} />);
    const outer = container.querySelector(".markdown > ol");
    expect(outer?.children).toHaveLength(2);
    const nested = outer?.querySelector(":scope > li > ul.md-tasks");
    expect(nested?.querySelectorAll(":scope > li")).toHaveLength(2);
    expect(screen.getByRole("img", { name: markdownTexts.taskDone }).parentElement?.textContent).toContain("by post");
    expect(screen.getByRole("img", { name: markdownTexts.taskOpen }).parentElement?.textContent).toContain("by hand");
    expect(nested?.querySelector("li li")?.textContent).toBe("keep a copy");
  });

  it("copies a code block's text with its button and says so", async () => {
    render(<Markdown source={"```\nls -la ~/Cases\n  grep -r lease .\n```"} />);
    fireEvent.click(screen.getByRole("button", { name: markdownTexts.copyCodeLabel }));
    expect(invoke).toHaveBeenCalledWith("clipboard_write", { text: "ls -la ~/Cases\n  grep -r lease ." });
    expect((await screen.findByText(markdownTexts.copied)).getAttribute("role")).toBe("status");

    invoke.mockRejectedValueOnce({ code: "vault_error", message: "there is no clipboard to copy to" });
    fireEvent.click(screen.getByRole("button", { name: markdownTexts.copyCodeLabel }));
    expect(await screen.findByText(markdownTexts.copyFailed)).toBeTruthy();
  });

  it("never turns answer text into elements", () => {
    const source = '<img src=x onerror="alert(1)"> <b>bold</b>\n\n[x](javascript:alert(1))\n\n| <i>h</i> |\n|--|';
    const { container } = render(<Markdown source={source} />);
    expect(container.querySelector("img, b, i, a, script")).toBeNull();
    expect(container.querySelector("a")).toBeNull();
    expect(container.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(container.textContent).toContain("[x](javascript:alert(1))");
    expect(container.querySelector("th")?.textContent).toBe("<i>h</i>");
  });
});
