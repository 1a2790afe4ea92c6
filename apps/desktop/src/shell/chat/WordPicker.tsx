// A sanitised text in which any plain word can be pointed at to hide it. Only sanitised text is
// ever shown: what was already found is a grey block, so the words left are the ones to review.
import { memo } from "react";

export interface WordPickerProps {
  /** A sanitised text. */
  readonly text: string;
  /** The hidden words in effect. */
  readonly protectedTerms: readonly string[];
  /** Called with a word's bare form, to hide it or, when already hidden, to stop hiding it. */
  readonly onToggle: (word: string) => void;
  /** Characters shown. */
  readonly limit?: number;
  readonly disabled?: boolean;
}

export const defaultPickerLimit = 4000;

const edges = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;
const wholePlaceholder = /^\[[A-Z][A-Z0-9_]*\]$/;

/** A token without the leading and trailing characters that are neither letters nor digits. */
export function bareWord(token: string): string {
  return token.replace(edges, "");
}

export type PickerToken =
  | { readonly kind: "space"; readonly text: string }
  | { readonly kind: "placeholder"; readonly text: string }
  | { readonly kind: "word"; readonly text: string; readonly bare: string };

/** The first `limit` characters cut into white space, placeholders and words. */
export function pickerTokens(text: string, limit: number = defaultPickerLimit): PickerToken[] {
  const shown = Array.from(text).slice(0, limit).join("");
  return (shown.match(/\s+|\S+/g) ?? []).map((piece): PickerToken => {
    if (/^\s/.test(piece)) return { kind: "space", text: piece };
    if (wholePlaceholder.test(piece)) return { kind: "placeholder", text: piece };
    return { kind: "word", text: piece, bare: bareWord(piece) };
  });
}

export const WordPicker = memo(function WordPicker({
  text,
  protectedTerms,
  onToggle,
  limit = defaultPickerLimit,
  disabled = false,
}: WordPickerProps) {
  const chosen = new Set(protectedTerms.map((t) => t.toLowerCase()));
  const cut = Array.from(text).length > limit;
  return (
    <div className="word-picker" data-testid="word-picker">
      <p className="small muted">Click any word to hide it. Grey blocks are already hidden.</p>
      <div className="word-picker-text">
        {pickerTokens(text, limit).map((token, i) => {
          if (token.kind === "space") return token.text;
          if (token.kind === "placeholder")
            return (
              <span key={i} className="picker-hidden" title="Already hidden">
                {token.text}
              </span>
            );
          if (token.bare === "") return token.text;
          const isChosen = chosen.has(token.bare.toLowerCase());
          return (
            <button
              key={i}
              type="button"
              className={isChosen ? "picker-word picker-word-chosen" : "picker-word"}
              title={isChosen ? `${token.bare} will be hidden` : `Hide ${token.bare}`}
              aria-pressed={isChosen}
              disabled={disabled}
              onClick={() => onToggle(token.bare)}
            >
              {token.text}
            </button>
          );
        })}
        {cut && " …"}
      </div>
    </div>
  );
});
