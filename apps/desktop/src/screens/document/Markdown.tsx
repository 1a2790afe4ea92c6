import { useMemo, type ReactNode } from "react";
import { MarkdownDocument, type Block, type Run } from "./MarkdownDocument";

// Renders only elements built here from the model's strings; no HTML string is ever inserted,
// so an answer cannot bring an element of its own onto the page.

function RunView({ run }: { run: Run }) {
  if (run.code) return <code className="md-code">{run.text}</code>;
  if (run.bold) return <strong>{run.text}</strong>;
  if (run.italic) return <em>{run.text}</em>;
  if (run.link !== undefined) {
    // Shown, never followed: following it would take the app's own window away.
    return (
      <span className="md-link" title={run.link}>
        <span className="md-link-text">{run.text}</span>
        {run.text !== run.link && (
          <span className="md-link-address" style={{ opacity: 0.7 }}>
            {" (" + run.link + ")"}
          </span>
        )}
      </span>
    );
  }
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

function BlockView({ block }: { block: Block }): ReactNode {
  switch (block.kind) {
    case "code":
      return (
        <pre className="md-pre">
          <code>{block.text}</code>
        </pre>
      );
    case "heading": {
      const text = <Inline text={block.text} />;
      if (block.level <= 2) return <h2>{text}</h2>;
      if (block.level === 3) return <h3>{text}</h3>;
      return <h4>{text}</h4>;
    }
    case "list": {
      const items = block.items.map((item, index) => (
        <li key={index}>
          <Inline text={item} />
        </li>
      ));
      return block.ordered ? <ol start={block.start}>{items}</ol> : <ul>{items}</ul>;
    }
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
                  <th key={index}>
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
