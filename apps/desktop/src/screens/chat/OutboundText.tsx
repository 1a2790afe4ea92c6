// The exact outbound text, character for character, with its parts named in the margin and every
// placeholder marked. The part names are drawn by the style sheet, so the text itself (what is
// read, selected and copied) is only ever the text that leaves. The question's part is scrolled
// into view when the text first shows: it is what the person came to check.
import { memo, useLayoutEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { OutboundParts } from "./OutboundParts";
import { placeholderPattern } from "./placeholderGrammar";

export const outboundTexts = {
  asOneBlock: "Show as one block",
  inParts: "Show in parts",
  copy: "Copy the text",
  copied: "Copied.",
  notCopied: "The text could not be copied. Select it and copy it yourself.",
} as const;

/** The text with its placeholders as marks; only those with a row are links to it. */
function marked(text: string, linked: ReadonlySet<string>): ReactNode[] {
  const pieces: ReactNode[] = [];
  let at = 0;
  for (const match of text.matchAll(placeholderPattern())) {
    const start = match.index;
    if (start > at) pieces.push(text.slice(at, start));
    const placeholder = match[0];
    pieces.push(
      <mark
        key={start}
        className={linked.has(placeholder) ? "gate-mark gate-mark-linked" : "gate-mark"}
        data-placeholder={linked.has(placeholder) ? placeholder : undefined}
        title={linked.has(placeholder) ? "Show what this stands for" : undefined}
      >
        {placeholder}
      </mark>,
    );
    at = start + placeholder.length;
  }
  if (at < text.length) pieces.push(text.slice(at));
  return pieces;
}

/** The clipboard where the web view offers it, else the older copy of a hidden selection. */
async function copy(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.className = "visually-hidden";
    document.body.append(area);
    area.select();
    try {
      return document.execCommand("copy");
    } catch {
      return false;
    } finally {
      area.remove();
    }
  }
}

export interface OutboundTextProps {
  readonly text: string;
  /** Placeholders that have a row to point at. */
  readonly linked: ReadonlySet<string>;
  readonly onPlaceholder: (placeholder: string) => void;
}

export const OutboundText = memo(function OutboundText({ text, linked, onPlaceholder }: OutboundTextProps) {
  const [oneBlock, setOneBlock] = useState(false);
  const [copied, setCopied] = useState<boolean | null>(null);
  const parts = OutboundParts.split(text);
  const box = useRef<HTMLDivElement>(null);
  const question = useRef<HTMLElement>(null);
  const scrolled = useRef(false);

  useLayoutEffect(() => {
    const container = box.current;
    const part = question.current;
    if (scrolled.current || container === null || part === null) return;
    scrolled.current = true;
    // The container is the part's offset parent (it is positioned).
    container.scrollTop = part.offsetTop;
  });

  // One listener for every mark: a long text has thousands of them.
  function click(event: MouseEvent<HTMLDivElement>) {
    const target = event.target as HTMLElement;
    const placeholder = target.closest<HTMLElement>("[data-placeholder]")?.dataset.placeholder;
    if (placeholder !== undefined) onPlaceholder(placeholder);
  }

  return (
    <div className="gate-text">
      <div className="gate-text-tools">
        <button type="button" className="button button-quiet button-small" aria-pressed={oneBlock} onClick={() => setOneBlock((on) => !on)}>
          {oneBlock ? outboundTexts.inParts : outboundTexts.asOneBlock}
        </button>
        <button
          type="button"
          className="button button-quiet button-small"
          onClick={() => void copy(text).then(setCopied)}
          data-testid="gate-copy"
        >
          {outboundTexts.copy}
        </button>
        <span className="small muted" role="status">
          {copied === null ? "" : copied ? outboundTexts.copied : outboundTexts.notCopied}
        </span>
      </div>
      {/* Focusable, so a long text can be scrolled from the keyboard. */}
      <div className="gate-outbound" ref={box} tabIndex={0} role="region" aria-label="The exact text" data-testid="gate-outbound" onClick={click}>
        {oneBlock ? (
          <pre className="gate-part-text">{text}</pre>
        ) : (
          parts.map((part, i) => (
            <section
              key={i}
              className={`gate-part gate-part-${part.kind}`}
              aria-label={part.title}
              data-title={part.title}
              data-testid={`gate-part-${part.kind}`}
              ref={part.kind === "question" ? question : undefined}
            >
              <pre className="gate-part-text">{marked(part.text, linked)}</pre>
            </section>
          ))
        )}
      </div>
    </div>
  );
});
