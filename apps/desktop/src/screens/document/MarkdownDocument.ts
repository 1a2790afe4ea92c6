// The one model of an answer's Markdown: the screen renders from it and the Word and PDF writers
// build files from it. It holds strings and structure only, never markup, and anything it does not
// understand stays as literal text so nothing in an answer is silently lost.

/** One item of a list, with the lists written indented under it. */
export interface ListItem {
  text: string;
  /** A task list's box: true when ticked ("[x]"), false when open ("[ ]"); absent otherwise. */
  checked?: boolean;
  /** Lists indented under the item, kept nested as they were written. */
  children: ListBlock[];
}

export interface ListBlock {
  kind: "list";
  ordered: boolean;
  start: number;
  items: ListItem[];
}

export type Block =
  | { kind: "heading"; level: 1 | 2 | 3 | 4; text: string }
  | { kind: "paragraph"; lines: string[] }
  | ListBlock
  | { kind: "code"; text: string }
  | { kind: "quote"; lines: string[] }
  | { kind: "table"; header: string[]; rows: string[][] }
  | { kind: "rule" };

/** One piece of inline text; at most one of the formatting members is set. */
export interface Run {
  text: string;
  bold?: boolean;
  italic?: boolean;
  code?: boolean;
  /** Only http and https addresses ever become links. */
  link?: string;
}

const HEADING = /^(#{1,4})\s+(.*)$/;
const BULLET = /^\s*[-*•]\s+(.*)$/;
const NUMBERED = /^\s*(\d{1,4})[.)]\s+(.*)$/;
const RULE = /^\s*([-*_])(?:\s*\1){2,}\s*$/;
const TABLE_ROW = /^\s*\|.*\|\s*$/;
const TABLE_SEPARATOR = /^\s*\|?\s*:?-{2,}:?\s*(?:\|\s*:?-{2,}:?\s*)*\|?\s*$/;
const TASK = /^\[([ xX])\]\s+(\S.*)$/;
const TITLE_LIMIT = 70;

const isFence = (line: string): boolean => line.trim().startsWith("```");
const isQuote = (line: string): boolean => line.trim().startsWith(">");
const isBlank = (line: string): boolean => line.trim() === "";

function startsBlock(line: string, next: string | undefined): boolean {
  return (
    HEADING.test(line) ||
    BULLET.test(line) ||
    NUMBERED.test(line) ||
    RULE.test(line) ||
    isFence(line) ||
    isQuote(line) ||
    (TABLE_ROW.test(line) && next !== undefined && TABLE_SEPARATOR.test(next))
  );
}

function headingText(raw: string): string {
  return raw.trimEnd().replace(/\s*#+$/, "").trimEnd();
}

function tableCells(line: string): string[] {
  const inner = line.trim().replace(/^\|/, "").replace(/\|$/, "");
  return inner.split("|").map((cell) => cell.trim());
}

function fitRow(cells: string[], width: number): string[] {
  const row = cells.slice(0, width);
  while (row.length < width) row.push("");
  return row;
}

/** Leading white space, a tab counting as four spaces. */
function indentOf(line: string): number {
  let width = 0;
  for (const character of line) {
    if (character === " ") width += 1;
    else if (character === "\t") width += 4;
    else break;
  }
  return width;
}

function listItem(text: string): ListItem {
  const task = TASK.exec(text);
  if (task === null) return { text, children: [] };
  return { text: task[2] ?? "", checked: task[1] !== " ", children: [] };
}

/**
 * The list whose first item is at `from`, its items indented like that one (`base`). An item
 * indented two or more further starts a list nested under the item before it; one indented less
 * belongs to an outer list, and an item of the other kind at this depth ends the list.
 */
function listAt(lines: string[], from: number, base: number): { block: ListBlock; next: number } {
  const ordered = NUMBERED.test(lines[from] ?? "");
  const firstNumber = NUMBERED.exec(lines[from] ?? "");
  const items: ListItem[] = [];
  let i = from;
  while (i < lines.length) {
    const current = lines[i] ?? "";
    const indent = indentOf(current);
    const numbered = RULE.test(current) ? null : NUMBERED.exec(current);
    const bullet = RULE.test(current) || numbered ? null : BULLET.exec(current);
    const last = items[items.length - 1];
    if (numbered || bullet) {
      if (indent < base) break;
      if (indent < base + 2 || last === undefined) {
        if ((numbered !== null) !== ordered) break;
        items.push(listItem((numbered ? numbered[2] : bullet?.[1]) ?? ""));
        i += 1;
        continue;
      }
      const nested = listAt(lines, i, indent);
      last.children.push(nested.block);
      i = nested.next;
      continue;
    }
    if (
      last !== undefined &&
      indent >= base + 2 &&
      !isBlank(current) &&
      !startsBlock(current.trim(), lines[i + 1])
    ) {
      last.text += " " + current.trim();
      i += 1;
      continue;
    }
    break;
  }
  const start = firstNumber ? Number(firstNumber[1]) : 1;
  return { block: { kind: "list", ordered, start, items }, next: i };
}

function parse(source: string): Block[] {
  const lines = source.replace(/\r\n?/g, "\n").split("\n");
  const blocks: Block[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i] ?? "";
    const next = lines[i + 1];

    if (isFence(line)) {
      const body: string[] = [];
      i += 1;
      while (i < lines.length && !isFence(lines[i] ?? "")) body.push(lines[i++] ?? "");
      i += 1; // the closing fence, when there is one
      blocks.push({ kind: "code", text: body.join("\n") });
      continue;
    }

    const heading = HEADING.exec(line);
    if (heading) {
      const level = Math.min(heading[1]?.length ?? 1, 4) as 1 | 2 | 3 | 4;
      blocks.push({ kind: "heading", level, text: headingText(heading[2] ?? "") });
      i += 1;
      continue;
    }

    if (RULE.test(line)) {
      blocks.push({ kind: "rule" });
      i += 1;
      continue;
    }

    if (TABLE_ROW.test(line) && next !== undefined && TABLE_SEPARATOR.test(next)) {
      const header = tableCells(line);
      const rows: string[][] = [];
      i += 2;
      while (i < lines.length && TABLE_ROW.test(lines[i] ?? "")) {
        rows.push(fitRow(tableCells(lines[i] ?? ""), header.length));
        i += 1;
      }
      blocks.push({ kind: "table", header, rows });
      continue;
    }

    if (isQuote(line)) {
      const quoted: string[] = [];
      while (i < lines.length && isQuote(lines[i] ?? "")) {
        quoted.push((lines[i] ?? "").trim().replace(/^> ?/, ""));
        i += 1;
      }
      blocks.push({ kind: "quote", lines: quoted });
      continue;
    }

    if (NUMBERED.test(line) || BULLET.test(line)) {
      const list = listAt(lines, i, indentOf(line));
      blocks.push(list.block);
      i = list.next;
      continue;
    }

    if (isBlank(line)) {
      i += 1;
      continue;
    }

    const paragraph: string[] = [line.trimEnd()];
    i += 1;
    while (i < lines.length) {
      const current = lines[i] ?? "";
      if (isBlank(current) || startsBlock(current, lines[i + 1])) break;
      paragraph.push(current.trimEnd());
      i += 1;
    }
    blocks.push({ kind: "paragraph", lines: paragraph });
  }
  return blocks;
}

type TokenKind = "bold" | "code" | "link" | "italic" | "address";

// In order of preference at one position.
const TOKENS: { pattern: RegExp; kind: TokenKind }[] = [
  { pattern: /\*\*([^*]+)\*\*/y, kind: "bold" },
  { pattern: /__([^_]+)__/y, kind: "bold" },
  { pattern: /`([^`]+)`/y, kind: "code" },
  { pattern: /\[([^\]]*)\]\(([^)\s]+)\)/y, kind: "link" },
  { pattern: /\*([^*\s][^*]*)\*/y, kind: "italic" },
  { pattern: /_([^_\s][^_]*)_/y, kind: "italic" },
  // A web address written out, as in the sources under an answer.
  { pattern: /https?:\/\/[^\s<>]+/iy, kind: "address" },
];

const WORD_CHARACTER = /[\p{L}\p{N}_]/u;
const WEB_ADDRESS = /^https?:\/\//i;
const CLOSING_PUNCTUATION = /[.,;:!?'"’”»*_]$/;

/**
 * A written-out address without the punctuation of the sentence around it: a final full stop or
 * comma, and a closing bracket that has no opening one inside the address. Empty when nothing is
 * left after the scheme.
 */
function writtenAddress(token: string): string {
  let address = token;
  for (;;) {
    if (CLOSING_PUNCTUATION.test(address)) {
      address = address.slice(0, -1);
      continue;
    }
    const closer = address.endsWith(")") ? ["(", ")"] : address.endsWith("]") ? ["[", "]"] : null;
    if (closer !== null && address.split(closer[0] ?? "").length < address.split(closer[1] ?? "").length) {
      address = address.slice(0, -1);
      continue;
    }
    break;
  }
  return /^https?:\/\/[^/?#]/i.test(address) ? address : "";
}

function runs(text: string): Run[] {
  const result: Run[] = [];
  let plain = "";
  const flushPlain = () => {
    if (plain !== "") result.push({ text: plain });
    plain = "";
  };

  // A link's label runs to the first "]" after its "[", so every "[" before one "]" shares that
  // outcome; remembering it keeps a line of many "[" linear rather than quadratic.
  let labelEnd = -1;
  let failedLabelEnd = -1;

  let i = 0;
  while (i < text.length) {
    let matched = false;
    for (const { pattern, kind } of TOKENS) {
      if (kind === "link" && text[i] === "[") {
        if (labelEnd <= i) {
          const next = text.indexOf("]", i + 1);
          labelEnd = next === -1 ? text.length : next;
        }
        if (labelEnd === text.length || labelEnd === failedLabelEnd) continue;
      }
      pattern.lastIndex = i;
      const match = pattern.exec(text);
      if (!match) {
        if (kind === "link" && text[i] === "[") failedLabelEnd = labelEnd;
        continue;
      }
      if (kind === "address") {
        // Only an address that stands on its own: "xhttps://" is part of a word.
        const address = i > 0 && WORD_CHARACTER.test(text[i - 1] ?? "") ? "" : writtenAddress(match[0]);
        if (address === "") continue;
        flushPlain();
        result.push({ text: address, link: address });
        i += address.length;
        matched = true;
        break;
      }
      const token = match[0];
      const end = i + token.length;
      matched = true;
      // "snake_case_words" are names, not emphasis: such a token stays as written.
      const underscored =
        token.startsWith("_") &&
        ((i > 0 && WORD_CHARACTER.test(text[i - 1] ?? "")) || WORD_CHARACTER.test(text[end] ?? ""));
      const inner = match[1] ?? "";
      if (underscored) {
        plain += token;
      } else if (kind === "link") {
        const target = match[2] ?? "";
        if (WEB_ADDRESS.test(target)) {
          flushPlain();
          result.push({ text: inner, link: target });
        } else {
          plain += token;
        }
      } else {
        flushPlain();
        result.push(kind === "bold" ? { text: inner, bold: true } : kind === "code" ? { text: inner, code: true } : { text: inner, italic: true });
      }
      i = end;
      break;
    }
    if (!matched) {
      plain += text[i];
      i += 1;
    }
  }
  flushPlain();
  return result;
}

function plain(text: string): string {
  return runs(text)
    .map((run) => run.text)
    .join("");
}

function title(source: string): string {
  const blocks = parse(source);
  const heading = blocks.find((block) => block.kind === "heading");
  const paragraph = blocks.find((block) => block.kind === "paragraph");
  const raw = heading?.text ?? paragraph?.lines[0] ?? "";
  const whole = plain(raw).trim();
  const characters = Array.from(whole);
  if (characters.length <= TITLE_LIMIT) return whole;
  const cut = characters.slice(0, TITLE_LIMIT).join("");
  const withoutPartialWord = /\s/.test(cut) ? cut.replace(/\s+\S*$/, "") : cut;
  return withoutPartialWord + "…";
}

export const MarkdownDocument = { parse, runs, plain, title };
