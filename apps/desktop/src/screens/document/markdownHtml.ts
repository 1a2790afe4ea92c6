// An answer as rich text for the clipboard, built from the same model as the screen and the
// saved files, so a pasted answer keeps its headings, lists, tables and links. Every string from
// the answer is escaped: the HTML carries only the elements written here, and is never put into
// the page itself.
import { MarkdownDocument, type Block, type ListBlock, type Run } from "./MarkdownDocument";

const CELL = 'style="border:1px solid #bbbbbb;padding:4px 8px;text-align:left;vertical-align:top"';

function escape(text: string): string {
  return text.replace(/[&<>"']/g, (character) => `&#${character.charCodeAt(0)};`);
}

function run(piece: Run): string {
  const text = escape(piece.text);
  if (piece.code) return `<code>${text}</code>`;
  if (piece.bold) return `<strong>${text}</strong>`;
  if (piece.italic) return `<em>${text}</em>`;
  if (piece.link !== undefined) return `<a href="${escape(piece.link)}">${text}</a>`;
  return text;
}

const inline = (text: string): string => MarkdownDocument.runs(text).map(run).join("");
const lines = (texts: readonly string[]): string => texts.map(inline).join("<br>");

function list(block: ListBlock): string {
  const items = block.items
    .map((item) => {
      const box = item.checked === undefined ? "" : item.checked ? "☑ " : "☐ ";
      return `<li>${box}${inline(item.text)}${item.children.map(list).join("")}</li>`;
    })
    .join("");
  const tasks = block.items.some((item) => item.checked !== undefined) ? ' style="list-style:none"' : "";
  return block.ordered ? `<ol start="${block.start}"${tasks}>${items}</ol>` : `<ul${tasks}>${items}</ul>`;
}

function block(piece: Block): string {
  switch (piece.kind) {
    case "heading":
      return `<h${piece.level}>${inline(piece.text)}</h${piece.level}>`;
    case "paragraph":
      return `<p>${lines(piece.lines)}</p>`;
    case "list":
      return list(piece);
    case "code":
      return `<pre><code>${escape(piece.text)}</code></pre>`;
    case "quote":
      return `<blockquote>${lines(piece.lines)}</blockquote>`;
    case "rule":
      return "<hr>";
    case "table": {
      const head = piece.header.map((cell) => `<th ${CELL}>${inline(cell)}</th>`).join("");
      const rows = piece.rows.map((row) => `<tr>${row.map((cell) => `<td ${CELL}>${inline(cell)}</td>`).join("")}</tr>`).join("");
      return `<table style="border-collapse:collapse"><thead><tr>${head}</tr></thead><tbody>${rows}</tbody></table>`;
    }
  }
}

export const MarkdownHtml = {
  /** The answer's Markdown as one HTML fragment. */
  of(source: string): string {
    return MarkdownDocument.parse(source).map(block).join("\n");
  },
};
