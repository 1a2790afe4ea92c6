// The one model of an answer's Markdown: the screen renders from it and the Word and PDF writers
// build files from it. It holds strings and structure only, never markup, and anything it does not
// understand stays as literal text so nothing in an answer is silently lost.

export type Block =
  | { kind: "heading"; level: 1 | 2 | 3 | 4; text: string }
  | { kind: "paragraph"; lines: string[] }
  | { kind: "list"; ordered: boolean; start: number; items: string[] }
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

    const firstNumber = NUMBERED.exec(line);
    if (firstNumber || BULLET.test(line)) {
      const ordered = firstNumber !== null;
      const marker = ordered ? NUMBERED : BULLET;
      const items: string[] = [];
      while (i < lines.length) {
        const current = lines[i] ?? "";
        const item = RULE.test(current) ? null : marker.exec(current);
        if (item) {
          items.push((ordered ? item[2] : item[1]) ?? "");
        } else if (
          /^\s{2,}/.test(current) &&
          !isBlank(current) &&
          !startsBlock(current.trim(), lines[i + 1]) &&
          items.length > 0
        ) {
          items[items.length - 1] += " " + current.trim();
        } else {
          break;
        }
        i += 1;
      }
      const start = firstNumber ? Number(firstNumber[1]) : 1;
      blocks.push({ kind: "list", ordered, start, items });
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

type TokenKind = "bold" | "code" | "link" | "italic";

// In order of preference at one position.
const TOKENS: { pattern: RegExp; kind: TokenKind }[] = [
  { pattern: /\*\*([^*]+)\*\*/y, kind: "bold" },
  { pattern: /__([^_]+)__/y, kind: "bold" },
  { pattern: /`([^`]+)`/y, kind: "code" },
  { pattern: /\[([^\]]*)\]\(([^)\s]+)\)/y, kind: "link" },
  { pattern: /\*([^*\s][^*]*)\*/y, kind: "italic" },
  { pattern: /_([^_\s][^_]*)_/y, kind: "italic" },
];

const WORD_CHARACTER = /[\p{L}\p{N}_]/u;
const WEB_ADDRESS = /^https?:\/\//i;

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
