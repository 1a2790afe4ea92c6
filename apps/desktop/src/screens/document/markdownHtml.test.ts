import { describe, expect, it } from "vitest";
import { MarkdownHtml } from "./markdownHtml";

describe("MarkdownHtml", () => {
  it("writes the answer's structure as rich text", () => {
    const source = [
      "## Notice to **Nidhi Rao**",
      "",
      "1. Serve it",
      "   - [x] by post",
      "",
      "| Item | Due |",
      "|---|---|",
      "| Rent | 1 May |",
      "",
      "See https://indiankanoon.org/doc/1712542/ and `s.138`.",
      "",
      "```",
      "a < b",
      "```",
    ].join("\n");
    expect(MarkdownHtml.of(source)).toBe(
      [
        "<h2>Notice to <strong>Nidhi Rao</strong></h2>",
        '<ol start="1"><li>Serve it<ul style="list-style:none"><li>☑ by post</li></ul></li></ol>',
        '<table style="border-collapse:collapse"><thead><tr><th style="border:1px solid #bbbbbb;padding:4px 8px;text-align:left;vertical-align:top">Item</th><th style="border:1px solid #bbbbbb;padding:4px 8px;text-align:left;vertical-align:top">Due</th></tr></thead><tbody><tr><td style="border:1px solid #bbbbbb;padding:4px 8px;text-align:left;vertical-align:top">Rent</td><td style="border:1px solid #bbbbbb;padding:4px 8px;text-align:left;vertical-align:top">1 May</td></tr></tbody></table>',
        '<p>See <a href="https://indiankanoon.org/doc/1712542/">https://indiankanoon.org/doc/1712542/</a> and <code>s.138</code>.</p>',
        "<pre><code>a &#60; b</code></pre>",
      ].join("\n"),
    );
  });

  it("carries no element or attribute from the answer itself", () => {
    const html = MarkdownHtml.of(
      '<img src=x onerror="alert(1)">\n\n[x](javascript:alert(1)) [y](https://a.b/"onmouseover="alert(1))\n\n| <b>h</b> |\n|--|',
    );
    expect(html).not.toMatch(/<img|<b>|href="javascript|="alert/);
    expect(html).toContain("&#60;img src=x onerror=&#34;alert(1)&#34;&#62;");
    expect(html).toContain('href="https://a.b/&#34;onmouseover=&#34;alert(1"');
  });
});
