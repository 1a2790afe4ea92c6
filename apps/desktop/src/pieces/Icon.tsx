// The product's icons: line drawings on a 24-unit grid, stroked in the surrounding text colour.
// Every icon sits beside a text label, so each is hidden from screen readers.
import type { ReactElement } from "react";

export type IconName =
  | "home"
  | "chat"
  | "document"
  | "workspace"
  | "memory"
  | "privacy"
  | "models"
  | "settings"
  | "signOut"
  | "plus"
  | "trash"
  | "send"
  | "globe"
  | "check"
  | "chevron"
  | "arrowLeft"
  | "edit"
  | "pin"
  | "terminal"
  | "stop";

const drawings: Record<IconName, ReactElement> = {
  home: (
    <>
      <path d="M3.5 10.5 12 3.5l8.5 7" />
      <path d="M5.5 9v11h13V9" />
      <path d="M10 20v-6h4v6" />
    </>
  ),
  chat: <path d="M4 5.5h16v10.5H9.5L5 20v-4H4z" />,
  document: (
    <>
      <path d="M6 3h8.5L19 7.5V21H6z" />
      <path d="M14 3v5h5" />
      <path d="M9 12.5h7M9 16h7" />
    </>
  ),
  workspace: <path d="M3 6.5A1.5 1.5 0 0 1 4.5 5h4.8l2 2.5h8.2A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z" />,
  memory: (
    <>
      <path d="M12 5.5a3 3 0 0 0-5.6-1.2A3 3 0 0 0 4 8.5a3 3 0 0 0 0 5 3 3 0 0 0 2.5 4.7A3 3 0 0 0 12 19z" />
      <path d="M12 5.5a3 3 0 0 1 5.6-1.2A3 3 0 0 1 20 8.5a3 3 0 0 1 0 5 3 3 0 0 1-2.5 4.7A3 3 0 0 1 12 19z" />
      <path d="M12 5.5V19M8.5 10.5c1 0 2 .6 2.5 1.5M15.5 10.5c-1 0-2 .6-2.5 1.5" />
    </>
  ),
  privacy: (
    <>
      <rect x="5" y="10.5" width="14" height="10" rx="2" />
      <path d="M8 10.5V7.5a4 4 0 0 1 8 0v3M12 14.5v2.5" />
    </>
  ),
  models: <path d="M13 2.5 5 13.5h6.5L10.5 21.5 19 10h-6.5z" />,
  settings: (
    <>
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1" />
      <circle cx="12" cy="12" r="6.5" />
    </>
  ),
  signOut: (
    <>
      <path d="M13 4H5.5v16H13" />
      <path d="M10 12h10.5M17 8.5l3.5 3.5-3.5 3.5" />
    </>
  ),
  plus: <path d="M12 5v14M5 12h14" />,
  trash: (
    <>
      <path d="M4 6.5h16M9.5 6.5V4h5v2.5" />
      <path d="M6 6.5 7 20h10l1-13.5M10 10.5v6M14 10.5v6" />
    </>
  ),
  send: (
    <>
      <path d="M21 3 3 10.5l7 3 3 7z" />
      <path d="M21 3 10 13.5" />
    </>
  ),
  globe: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.5 3.8 5.5 3.8 9s-1.3 6.5-3.8 9c-2.5-2.5-3.8-5.5-3.8-9S9.5 5.5 12 3z" />
    </>
  ),
  check: <path d="m4.5 12.5 5 5 10-11" />,
  chevron: <path d="m6 9 6 6 6-6" />,
  arrowLeft: <path d="M19 12H5M11 6l-6 6 6 6" />,
  edit: (
    <>
      <path d="M15.5 4.5 19.5 8.5 8.5 19.5H4.5v-4z" />
      <path d="m13 7 4 4" />
    </>
  ),
  pin: (
    <>
      <path d="M9 3.5h6M10 3.5v6L6.5 14h11L14 9.5v-6" />
      <path d="M12 14v7" />
    </>
  ),
  terminal: (
    <>
      <rect x="3" y="4.5" width="18" height="15" rx="2" />
      <path d="m7 9.5 3 2.5-3 2.5M12.5 15h4.5" />
    </>
  ),
  stop: <rect x="5.5" y="5.5" width="13" height="13" rx="3" />,
};

export const iconNames = Object.keys(drawings) as IconName[];

export function Icon({ name, size = 18, className }: { name: IconName; size?: number; className?: string }) {
  return (
    <svg
      className={className ? `icon ${className}` : "icon"}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      data-icon={name}
    >
      {drawings[name]}
    </svg>
  );
}
