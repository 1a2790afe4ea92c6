// The rows of what was hidden, grouped by kind, each saying what its placeholder stands for. The
// gate and the document review both show them; each passes what goes in front of a row (the
// gate's lock or tick box) and may add an action after it.
import type { ReactNode } from "react";
import { HiddenRows, type HiddenGroup, type HiddenRow } from "./HiddenRows";
import "./hiddenRows.css";

export const hiddenRowTexts = {
  restoring: "Looking it up on this computer…",
  unknown: "Could not be shown here.",
  fromDocuments: "From your documents",
  sentInClear: "Sent as it is",
} as const;

/** "1 place" or "n places": where the placeholder occurs in the text. */
export function placesWord(n: number): string {
  return n === 1 ? "1 place" : `${n} places`;
}

export interface HiddenRowListProps {
  readonly rows: readonly HiddenRow[];
  /** The restore of the missing originals is still running. */
  readonly restoring: boolean;
  /** The element id of a row, so the text's highlights can point at it. */
  readonly rowId?: (placeholder: string) => string;
  readonly lead?: (row: HiddenRow) => ReactNode;
  readonly action?: (row: HiddenRow) => ReactNode;
  readonly testId?: string;
}

function Original({ row, restoring }: { row: HiddenRow; restoring: boolean }) {
  if (row.original !== null) return <span className="hidden-original">{row.original}</span>;
  return <span className="hidden-original hidden-original-missing">{restoring ? hiddenRowTexts.restoring : hiddenRowTexts.unknown}</span>;
}

function Group({ group, props }: { group: HiddenGroup; props: HiddenRowListProps }) {
  return (
    <li className="hidden-group">
      <h4 className="hidden-group-title">
        {group.heading} · {group.rows.length}
      </h4>
      <ul className="hidden-rows">
        {group.rows.map((row) => (
          <li key={row.placeholder} className="hidden-row" id={props.rowId?.(row.placeholder)} tabIndex={props.rowId ? -1 : undefined}>
            <span className="hidden-lead">{props.lead?.(row)}</span>
            <code className="hidden-placeholder">{row.placeholder}</code>
            <Original row={row} restoring={props.restoring} />
            <span className="hidden-meta small muted">
              {row.label}
              {" · "}
              {row.occurrences === 0 ? hiddenRowTexts.sentInClear : placesWord(row.occurrences)}
              {" · "}
              {row.confidence !== null ? `${Math.round(row.confidence * 100)}%` : hiddenRowTexts.fromDocuments}
            </span>
            {props.action?.(row)}
          </li>
        ))}
      </ul>
    </li>
  );
}

export function HiddenRowList(props: HiddenRowListProps) {
  const { found, own } = HiddenRows.groups(props.rows);
  return (
    <ul className="hidden-groups" data-testid={props.testId}>
      {found.map((group) => (
        <Group key={group.heading} group={group} props={props} />
      ))}
      {own !== null && <Group key="own" group={own} props={props} />}
    </ul>
  );
}
