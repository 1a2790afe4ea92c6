// The privacy boundary of the application: Global memory, or one workspace. A workspace's
// documents, memory and hidden words are only used by chats in that workspace.
import type { WorkspaceRecord } from "../clients/vaultRecords";

export type Scope = { readonly kind: "global" } | { readonly kind: "workspace"; readonly id: string };

/** The flat key of Global memory in the hidden-words commands. */
export const GLOBAL_SCOPE_KEY = "global";

/** null gives Global memory, an id gives that workspace. */
export function scopeOf(workspaceId: string | null): Scope {
  return workspaceId === null ? { kind: "global" } : { kind: "workspace", id: workspaceId };
}

/** "global" for Global memory, else the workspace id. */
export function scopeKey(scope: Scope): string {
  return scope.kind === "global" ? GLOBAL_SCOPE_KEY : scope.id;
}

/** The workspace id a command takes for the scope: null for Global memory. */
export function scopeWorkspaceId(scope: Scope): string | null {
  return scope.kind === "global" ? null : scope.id;
}

export function scopeDisplayName(
  scope: Scope,
  workspaces: readonly Pick<WorkspaceRecord, "id" | "name">[],
): string {
  if (scope.kind === "global") return "Global memory";
  return workspaces.find((w) => w.id === scope.id)?.name ?? "A deleted workspace";
}
