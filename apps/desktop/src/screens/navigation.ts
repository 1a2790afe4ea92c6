import type { IconName } from "../pieces/Icon";

export type Destination = "home" | "chat" | "documents" | "workspaces" | "memory" | "settings";

export interface NavigationEntry {
  readonly label: string;
  readonly destination: Destination;
  readonly icon: IconName;
}

export interface NavigationGroup {
  readonly heading: string;
  readonly entries: readonly NavigationEntry[];
}

/** Two groups so the list reads as two ideas: the things you do, the things you adjust. */
export const navigationGroups: readonly NavigationGroup[] = [
  {
    heading: "Your work",
    entries: [
      { label: "Home", destination: "home", icon: "home" },
      { label: "Chat", destination: "chat", icon: "chat" },
      { label: "Documents", destination: "documents", icon: "document" },
      { label: "Workspaces", destination: "workspaces", icon: "workspace" },
    ],
  },
  {
    heading: "Settings",
    entries: [
      { label: "Memory", destination: "memory", icon: "memory" },
      { label: "Settings", destination: "settings", icon: "settings" },
    ],
  },
];
