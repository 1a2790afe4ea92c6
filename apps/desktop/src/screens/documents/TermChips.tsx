// The hidden words of a place as chips: the place's own can be removed, inherited ones cannot.
export function TermChips({
  inEffect,
  own,
  disabled,
  onRemove,
}: {
  inEffect: readonly string[];
  own: readonly string[];
  disabled: boolean;
  onRemove: (word: string) => void;
}) {
  return (
    <ul className="term-chips" aria-label="Hidden words">
      {inEffect.map((word) =>
        own.includes(word) ? (
          <li key={word} className="term-chip">
            <span>{word}</span>
            <button
              type="button"
              className="term-chip-remove"
              title={`Stop hiding ${word}`}
              aria-label={`Stop hiding ${word}`}
              disabled={disabled}
              onClick={() => onRemove(word)}
            >
              ×
            </button>
          </li>
        ) : (
          <li key={word} className="term-chip term-chip-inherited" title="Hidden for all of Global memory">
            <span>{word}</span>
          </li>
        ),
      )}
    </ul>
  );
}
