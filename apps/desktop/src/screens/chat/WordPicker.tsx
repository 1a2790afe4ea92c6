// A sanitised text in which any plain word, or a phrase of several, can be pointed at to hide it.
// Only sanitised text is ever shown: what was already found is a grey block, so the words left
// are the ones to review.
//
// The words are one stop of the Tab key: the arrow keys move from word to word, Shift with an
// arrow (or dragging across words with the mouse) marks a phrase, and Enter hides what is marked.
import { memo, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";

export interface WordPickerProps {
  /** A sanitised text. */
  readonly text: string;
  /** The hidden words in effect. */
  readonly protectedTerms: readonly string[];
  /** Called with a word's bare form (or a phrase), to hide it or, when already hidden, to stop hiding it. */
  readonly onToggle: (word: string) => void;
  /** Characters shown. */
  readonly limit?: number;
  readonly disabled?: boolean;
}

export const defaultPickerLimit = 4000;

export const pickerTexts = {
  hint: "Click any word to hide it. Grey blocks are already hidden.",
  phraseHint: "To hide a phrase, drag across its words, or hold Shift and use the arrow keys.",
  clear: "Clear",
} as const;

/** The button that hides the marked phrase. */
export function hidePhraseLabel(phrase: string): string {
  return `Hide “${phrase}” as one hidden word`;
}

const edges = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;
// A placeholder wherever it stands in a piece of text, whatever punctuation touches it.
const placeholderInside = /\[[A-Z][A-Z0-9_]*\]/g;

/** A token without the leading and trailing characters that are neither letters nor digits. */
export function bareWord(token: string): string {
  return token.replace(edges, "");
}

export type PickerToken =
  | { readonly kind: "space"; readonly text: string }
  | { readonly kind: "placeholder"; readonly text: string }
  | { readonly kind: "word"; readonly text: string; readonly bare: string };

/** A piece of text without white space, cut into its placeholders and what is around them. */
function piecesOf(piece: string): PickerToken[] {
  const tokens: PickerToken[] = [];
  let at = 0;
  for (const match of piece.matchAll(placeholderInside)) {
    if (match.index > at) tokens.push(wordToken(piece.slice(at, match.index)));
    tokens.push({ kind: "placeholder", text: match[0] });
    at = match.index + match[0].length;
  }
  if (at < piece.length) tokens.push(wordToken(piece.slice(at)));
  return tokens;
}

function wordToken(text: string): PickerToken {
  return { kind: "word", text, bare: bareWord(text) };
}

/**
 * The first `limit` characters cut into white space, placeholders and words. A placeholder with
 * punctuation around it ("[PERSON_002]:") is still the placeholder, and the punctuation beside it
 * plain text: hiding a placeholder's own label would hide nothing and mislead.
 */
export function pickerTokens(text: string, limit: number = defaultPickerLimit): PickerToken[] {
  const shown = Array.from(text).slice(0, limit).join("");
  return (shown.match(/\s+|\S+/g) ?? []).flatMap((piece): PickerToken[] =>
    /^\s/.test(piece) ? [{ kind: "space", text: piece }] : piecesOf(piece),
  );
}

/** The phrase from token `from` to token `to` (either order), or null when it crosses a placeholder. */
export function phraseOf(tokens: readonly PickerToken[], from: number, to: number): string | null {
  const [a, b] = from <= to ? [from, to] : [to, from];
  const span = tokens.slice(a, b + 1);
  if (span.some((t) => t.kind === "placeholder")) return null;
  const phrase = bareWord(span.map((t) => (t.kind === "space" ? " " : t.text)).join(""));
  return phrase === "" ? null : phrase;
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
  const tokens = useMemo(() => pickerTokens(text, limit), [text, limit]);
  // The tokens a person can point at, in reading order.
  const words = useMemo(() => tokens.flatMap((t, i) => (t.kind === "word" && t.bare !== "" ? [i] : [])), [tokens]);
  const [current, setCurrent] = useState(0);
  // The marked phrase, as token positions; equal ends mean no phrase.
  const [range, setRange] = useState<{ anchor: number; focus: number } | null>(null);
  const dragging = useRef<number | null>(null);
  const dragged = useRef(false);
  const box = useRef<HTMLDivElement>(null);
  const phrase = range !== null && range.anchor !== range.focus ? phraseOf(tokens, range.anchor, range.focus) : null;
  const inRange = (i: number) => range !== null && i >= Math.min(range.anchor, range.focus) && i <= Math.max(range.anchor, range.focus);

  useEffect(() => {
    const up = () => {
      dragging.current = null;
    };
    document.addEventListener("pointerup", up);
    return () => document.removeEventListener("pointerup", up);
  }, []);

  // A new text (a rescan) has other words: nothing stays marked.
  useEffect(() => setRange(null), [text]);

  function focusWord(tokenIndex: number) {
    box.current?.querySelector<HTMLButtonElement>(`[data-token="${tokenIndex}"]`)?.focus();
  }

  function hidePhrase() {
    if (phrase === null || disabled) return;
    onToggle(phrase);
    setRange(null);
  }

  function keyDown(event: KeyboardEvent<HTMLButtonElement>, tokenIndex: number) {
    const at = words.indexOf(tokenIndex);
    if (event.key === "Escape" && range !== null) {
      // Used here, so an open gate behind the picker stays open.
      event.preventDefault();
      setRange(null);
      return;
    }
    if (event.key === "Enter" && phrase !== null) {
      event.preventDefault();
      hidePhrase();
      return;
    }
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    const jump = event.key === "Home" ? 0 : event.key === "End" ? words.length - 1 : null;
    const next = jump ?? (step !== 0 ? at + step : null);
    if (next === null || next < 0 || next >= words.length) return;
    event.preventDefault();
    const target = words[next] ?? tokenIndex;
    if (event.shiftKey && step !== 0) setRange((r) => ({ anchor: r?.anchor ?? tokenIndex, focus: target }));
    else setRange(null);
    setCurrent(next);
    focusWord(target);
  }

  const stop = Math.min(current, Math.max(words.length - 1, 0));
  return (
    <div className="word-picker" data-testid="word-picker">
      <p className="small muted">{pickerTexts.hint}</p>
      <p className="small muted">{pickerTexts.phraseHint}</p>
      {phrase !== null && (
        <div className="picker-phrase" data-testid="picker-phrase">
          <button type="button" className="button button-small" disabled={disabled} onClick={hidePhrase}>
            {hidePhraseLabel(phrase)}
          </button>
          <button type="button" className="button button-quiet button-small" onClick={() => setRange(null)}>
            {pickerTexts.clear}
          </button>
        </div>
      )}
      <div className="word-picker-text" ref={box} role="group" aria-label="Words of the text">
        {tokens.map((token, i) => {
          if (token.kind === "space") return token.text;
          if (token.kind === "placeholder")
            return (
              <span key={i} className="picker-hidden" title="Already hidden">
                {token.text}
              </span>
            );
          if (token.bare === "") return token.text;
          const isChosen = chosen.has(token.bare.toLowerCase());
          const marked = inRange(i) && phrase !== null;
          return (
            <button
              key={i}
              type="button"
              data-token={i}
              className={`picker-word${isChosen ? " picker-word-chosen" : ""}${marked ? " picker-word-marked" : ""}`}
              title={isChosen ? `${token.bare} will be hidden` : `Hide ${token.bare}`}
              aria-pressed={isChosen}
              disabled={disabled}
              tabIndex={words[stop] === i ? 0 : -1}
              onFocus={() => setCurrent(words.indexOf(i))}
              onKeyDown={(e) => keyDown(e, i)}
              onPointerDown={(e) => {
                if (e.button !== 0) return;
                dragging.current = i;
                dragged.current = false;
                setRange(null);
              }}
              onPointerEnter={() => {
                const anchor = dragging.current;
                if (anchor === null || anchor === i) return;
                dragged.current = true;
                setRange({ anchor, focus: i });
              }}
              onClick={() => {
                // The end of a drag across words marks a phrase; it does not hide one word.
                if (dragged.current) {
                  dragged.current = false;
                  return;
                }
                onToggle(token.bare);
              }}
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
