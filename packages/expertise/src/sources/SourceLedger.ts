import { singleLine } from "../text/singleLine";
import type { AnswerSource, CorpusEntry } from "./AnswerSource";
import type { KnowledgePassage } from "./KnowledgePassage";
import type { SearchResult } from "./SearchResult";

interface LedgerEntry extends AnswerSource {
  text: string;
}

export const defaultSourceCharacterLimit = 1_600;
const fence = '"""';

function sameUrl(a: string | null, b: string | null): boolean {
  return (a ?? null) === (b ?? null);
}

/** The first `limit` characters (whole code points, never half a surrogate pair). */
function cut(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length > limit ? `${characters.slice(0, limit).join("")} …` : text;
}

/**
 * Three double quotes in a row become one, repeatedly: a single pass would turn five quotes
 * into three, which closes the fence.
 */
function defused(text: string): string {
  let current = text;
  while (current.includes(fence)) current = current.replaceAll(fence, '"');
  return current;
}

/** The line that says what kind of source a block is, where it is not plain authority. */
export const sourceTypeLines = {
  editorial: "Type: Tessaline orientation note (verify against the primary source)",
  web: "Type: web search result (snippet only)",
} as const;

function header(entry: LedgerEntry): string {
  const lines = [`[${entry.label}] ${singleLine(entry.title)}`];
  if (entry.citation !== null) lines.push(`Citation: ${singleLine(entry.citation)}`);
  if (entry.url !== null) lines.push(`URL: ${singleLine(entry.url)}`);
  if (entry.origin === "editorial") lines.push(sourceTypeLines.editorial);
  if (entry.origin === "web") lines.push(sourceTypeLines.web);
  return lines.join("\n");
}

/**
 * Numbers an answer's sources once, so that "[S1]" means the same thing to the model, to the
 * citation check and to the person reading the notes.
 */
export class SourceLedger {
  private readonly entries: LedgerEntry[] = [];

  /** Two chunks of the same section (same title, citation and address) read as one source. */
  addPassage(passage: KnowledgePassage): string {
    const same = this.entries.find(
      (entry) =>
        entry.origin !== "web" &&
        entry.title === passage.title &&
        entry.citation === passage.citation &&
        sameUrl(entry.url, passage.url),
    );
    if (same !== undefined) {
      same.text = `${same.text}\n${passage.body}`;
      return same.label;
    }
    return this.add({
      title: passage.title,
      url: passage.url ?? null,
      citation: passage.citation ?? null,
      origin: passage.kind === "editorial" ? "editorial" : "knowledge",
      text: passage.body,
    });
  }

  /** Null when a source with the same address is already there; labels stay dense. */
  addResult(result: SearchResult): string | null {
    if (this.entries.some((entry) => entry.url === result.url)) return null;
    return this.add({
      title: result.title,
      url: result.url,
      citation: null,
      origin: "web",
      text: `${result.title}\n${result.snippet}`,
    });
  }

  sources(): AnswerSource[] {
    return this.entries.map(({ label, title, url, citation, origin }) => ({ label, title, url, citation, origin }));
  }

  corpus(): CorpusEntry[] {
    return this.entries.map((entry) => ({
      label: entry.label,
      text: `${entry.title}\n${entry.citation ?? ""}\n${entry.text}`,
    }));
  }

  size(): number {
    return this.entries.length;
  }

  /** The reference material for the model: each source as labelled, fenced data. */
  render(characterLimit: number = defaultSourceCharacterLimit): string {
    return this.entries
      .map((entry) => [header(entry), fence, defused(cut(entry.text, characterLimit)), fence].join("\n"))
      .join("\n\n");
  }

  private add(entry: Omit<LedgerEntry, "label">): string {
    const label = `S${this.entries.length + 1}`;
    this.entries.push({ ...entry, label });
    return label;
  }
}
