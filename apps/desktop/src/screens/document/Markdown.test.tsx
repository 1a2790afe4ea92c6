import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { Markdown } from "./Markdown";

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

  it("shows a link without following it, with its address when the text differs", () => {
    const { container } = render(
      <Markdown source={"[the act](https://law.example/act) and [https://a.b](https://a.b)"} />,
    );
    expect(container.querySelector("a")).toBeNull();
    const links = container.querySelectorAll(".md-link");
    expect(links[0]?.getAttribute("title")).toBe("https://law.example/act");
    expect(links[0]?.textContent).toBe("the act (https://law.example/act)");
    expect(links[1]?.textContent).toBe("https://a.b");
  });

  it("never turns answer text into elements", () => {
    const source = '<img src=x onerror="alert(1)"> <b>bold</b>\n\n[x](javascript:alert(1))\n\n| <i>h</i> |\n|--|';
    const { container } = render(<Markdown source={source} />);
    expect(container.querySelector("img, b, i, a, script")).toBeNull();
    expect(container.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(container.textContent).toContain("[x](javascript:alert(1))");
    expect(container.querySelector("th")?.textContent).toBe("<i>h</i>");
  });
});
