import type { WorkspaceRecord } from "../clients/vaultRecords";
import { CreditMeter, type CreditReading } from "./creditMeter";
import { Icon } from "../pieces/Icon";
import { navigationGroups, type Destination } from "./navigation";
import { WordMark } from "../pieces/PellMark";

export interface SidebarProps {
  destination: Destination;
  navigate: (to: Destination) => void;
  activeWorkspace: WorkspaceRecord | null;
  credit: CreditReading | null;
  email: string;
  signOut: () => void;
  signingOut: boolean;
}

function CreditMeterView({ credit }: { credit: CreditReading }) {
  const view = CreditMeter.describe(credit);
  return (
    <div className="credit" data-testid="credit-meter" data-low={view.low}>
      <div className="credit-line">
        <span>Free AI credit</span>
        <span className="credit-amounts">{view.amounts}</span>
      </div>
      <div className="credit-track" aria-hidden="true">
        <div className={view.low ? "credit-fill credit-fill-low" : "credit-fill"} style={{ width: `${view.percent}%` }} />
      </div>
    </div>
  );
}

/** The dark sidebar: the word mark, the two navigation groups, and at its foot who and what. */
export function Sidebar(props: SidebarProps) {
  return (
    <aside className="sidebar" aria-label="Sidebar">
      <div className="sidebar-brand">
        <WordMark size={22} />
      </div>
      <nav className="sidebar-nav" aria-label="Main">
        {navigationGroups.map((group, index) => (
          <div key={group.heading} className="nav-group" role="group" aria-labelledby={`nav-group-${index}`}>
            <p className="nav-heading" id={`nav-group-${index}`}>
              {group.heading}
            </p>
            <ul>
              {group.entries.map((entry) => {
                const current = entry.destination === props.destination;
                return (
                  <li key={entry.destination}>
                    <button
                      type="button"
                      className={current ? "nav-entry nav-entry-current" : "nav-entry"}
                      aria-current={current ? "page" : undefined}
                      onClick={() => props.navigate(entry.destination)}
                    >
                      <Icon name={entry.icon} />
                      {entry.label}
                    </button>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </nav>
      <div className="sidebar-foot">
        {props.activeWorkspace && (
          <button
            type="button"
            className="workspace-switch"
            title="Change workspace"
            onClick={() => props.navigate("workspaces")}
            data-testid="workspace-switch"
          >
            <span className="workspace-switch-line">Workspace, change</span>
            <span className="workspace-switch-name">{props.activeWorkspace.name}</span>
          </button>
        )}
        {props.credit && <CreditMeterView credit={props.credit} />}
        <p className="sidebar-account" data-testid="account-email">
          {props.email}
        </p>
        <button type="button" className="nav-entry" onClick={props.signOut} disabled={props.signingOut}>
          <Icon name="signOut" />
          Sign out
        </button>
      </div>
    </aside>
  );
}
