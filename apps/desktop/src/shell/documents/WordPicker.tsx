// The clickable preview of a sanitised text: every plain word is a button that hides it (or
// stops hiding it), and what is already hidden shows as a grey block.
const PLACEHOLDER = /^\[[A-Z][A-Z0-9_]*\]$/;

/** A token without the leading and trailing characters that are neither letters nor digits. */
export function bareWord(token: string): string {
  return token.replace(/^[^\p{L}\p{N}]+/u, "").replace(/[^\p{L}\p{N}]+$/u, "");
}

export interface WordPickerProps {
  text: string;
  protectedTerms: readonly string[];
  onToggle: (word: string) => void;
  limit?: number;
}

export function WordPicker({ text, protectedTerms, onToggle, limit = 4000 }: WordPickerProps) {
  const shown = text.slice(0, limit);
  const chosen = new Set(protectedTerms.map((t) => t.toLowerCase()));
  const tokens = shown.split(/(\s+)/u).filter((t) => t !== "");
  return (
    <div className="word-picker">
      <p className="small muted">Click any word to hide it. Grey blocks are already hidden.</p>
      <div className="word-picker-text" data-testid="word-picker">
        {tokens.map((token, i) => {
          if (/^\s+$/u.test(token)) return token;
          if (PLACEHOLDER.test(token)) {
            return (
              <span key={i} className="word-hidden" title="Already hidden">
                {token}
              </span>
            );
          }
          const bare = bareWord(token);
          if (bare === "") return <span key={i}>{token}</span>;
          const isChosen = chosen.has(bare.toLowerCase());
          return (
            <button
              key={i}
              type="button"
              className={isChosen ? "word word-chosen" : "word"}
              title={isChosen ? `${bare} will be hidden` : `Hide ${bare}`}
              aria-pressed={isChosen}
              onClick={() => onToggle(bare)}
            >
              {token}
            </button>
          );
        })}
        {text.length > limit && " …"}
      </div>
    </div>
  );
}
