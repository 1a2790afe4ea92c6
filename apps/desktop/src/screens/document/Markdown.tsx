import { useEffect, useMemo, useState, type MouseEvent, type ReactNode } from "react";
import { Desktop } from "../../bridge/desktop";
import { MarkdownDocument, type Block, type ListBlock, type Run } from "./MarkdownDocument";
import "./markdown.css";

// Renders only elements built here from the model's strings; no HTML string is ever inserted,
// so an answer cannot bring an element of its own onto the page.

export const markdownTexts = {
  linkFailed: "This address could not be opened in your browser.",
  copyCode: "Copy",
  copyCodeLabel: "Copy this code",
  copied: "Copied",
  copyFailed: "Could not copy",
  taskDone: "Done",
  taskOpen: "Not done",
} as const;

/** Opens in the person's browser: following it here would take the app's own window away. */
function LinkRun({ text, link }: { text: string; link: string }) {
  const [failed, setFailed] = useState(false);
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    setFailed(false);
    Desktop.openLink(link).catch(() => setFailed(true));
  };
  return (
    <span className="md-link">
      <a className="md-link-text" href={link} title={link} rel="noreferrer" onClick={open}>
        {text}
      </a>
      {text !== link && <span className="md-link-address">{" (" + link + ")"}</span>}
      {failed && (
        <span className="md-link-failed" role="alert">
          {" " + markdownTexts.linkFailed}
        </span>
      )}
    </span>
  );
}

function RunView({ run }: { run: Run }) {
  if (run.code) return <code className="md-code">{run.text}</code>;
  if (run.bold) return <strong>{run.text}</strong>;
  if (run.italic) return <em>{run.text}</em>;
  if (run.link !== undefined) return <LinkRun text={run.text} link={run.link} />;
  return <>{run.text}</>;
}

function Inline({ text }: { text: string }) {
  return (
    <>
      {MarkdownDocument.runs(text).map((run, index) => (
        <RunView key={index} run={run} />
      ))}
    </>
  );
}

function Lines({ lines }: { lines: string[] }) {
  return (
    <>
      {lines.map((line, index) => (
        <span key={index}>
          {index > 0 && <br />}
          <Inline text={line} />
        </span>
      ))}
    </>
  );
}

type CopyState = "idle" | "copied" | "failed";

function CodeBlock({ text }: { text: string }) {
  const [state, setState] = useState<CopyState>("idle");
  useEffect(() => {
    if (state === "idle") return;
    const reset = window.setTimeout(() => setState("idle"), 2500);
    return () => window.clearTimeout(reset);
  }, [state]);
  const copy = () => {
    Desktop.copy(text).then(
      () => setState("copied"),
      () => setState("failed"),
    );
  };
  return (
    <div className="md-code-block">
      <span className="md-copy">
        {/* The name holds the words shown, and the outcome is told beside it, so both are heard. */}
        <span className="md-copy-outcome" role="status">
          {state === "copied" ? markdownTexts.copied : state === "failed" ? markdownTexts.copyFailed : ""}
        </span>
        <button type="button" className="md-copy-button" aria-label={markdownTexts.copyCodeLabel} title={markdownTexts.copyCodeLabel} onClick={copy}>
          {markdownTexts.copyCode}
        </button>
      </span>
      <pre className="md-pre">
        <code>{text}</code>
      </pre>
    </div>
  );
}

function ListView({ block }: { block: ListBlock }) {
  const tasks = block.items.some((item) => item.checked !== undefined);
  const items = block.items.map((item, index) => (
    <li key={index} className={item.checked === undefined ? undefined : "md-task"}>
      {item.checked !== undefined && (
        <span className={item.checked ? "md-box md-box-done" : "md-box"} role="img" aria-label={item.checked ? markdownTexts.taskDone : markdownTexts.taskOpen}>
          {item.checked ? "✓" : ""}
        </span>
      )}
      <Inline text={item.text} />
      {item.children.map((child, childIndex) => (
        <ListView key={childIndex} block={child} />
      ))}
    </li>
  ));
  const className = tasks ? "md-tasks" : undefined;
  return block.ordered ? (
    <ol start={block.start} className={className}>
      {items}
    </ol>
  ) : (
    <ul className={className}>{items}</ul>
  );
}

function BlockView({ block }: { block: Block }): ReactNode {
  switch (block.kind) {
    case "code":
      return <CodeBlock text={block.text} />;
    case "heading": {
      const text = <Inline text={block.text} />;
      if (block.level <= 2) return <h2>{text}</h2>;
      if (block.level === 3) return <h3>{text}</h3>;
      return <h4>{text}</h4>;
    }
    case "list":
      return <ListView block={block} />;
    case "quote":
      return (
        <blockquote>
          <Lines lines={block.lines} />
        </blockquote>
      );
    case "rule":
      return <hr />;
    case "table":
      return (
        <div className="md-table" style={{ overflowX: "auto" }}>
          <table>
            <thead>
              <tr>
                {block.header.map((cell, index) => (
                  <th key={index} scope="col">
                    <Inline text={cell} />
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, rowIndex) => (
                <tr key={rowIndex}>
                  {row.map((cell, index) => (
                    <td key={index}>
                      <Inline text={cell} />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case "paragraph":
      return (
        <p>
          <Lines lines={block.lines} />
        </p>
      );
  }
}

export function Markdown({ source }: { source: string }) {
  const blocks = useMemo(() => MarkdownDocument.parse(source), [source]);
  return (
    <div className="markdown">
      {blocks.map((block, index) => (
        <BlockView key={index} block={block} />
      ))}
    </div>
  );
}
