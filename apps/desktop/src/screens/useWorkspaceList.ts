import { useCallback, useEffect, useState } from "react";
import { VaultStore } from "../clients/vaultStore";
import type { WorkspaceRecord } from "../clients/vaultRecords";

export const workspacesProblemText = "Tessaline could not read your workspaces from the vault.";

export interface WorkspaceList {
  readonly list: readonly WorkspaceRecord[];
  readonly active: WorkspaceRecord | null;
  readonly problem: string | null;
  activate: (workspace: WorkspaceRecord | null) => void;
  /** Reads the list again, as after the workspaces screen changed it. */
  reload: () => Promise<void>;
}

/**
 * The shell's workspaces: read at start and on every reported change. A failed read keeps the
 * old list and says so; the active workspace follows its record in the new list, or is cleared
 * when the record is gone.
 */
export function useWorkspaceList(): WorkspaceList {
  const [list, setList] = useState<readonly WorkspaceRecord[]>([]);
  const [active, setActive] = useState<WorkspaceRecord | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  const apply = useCallback((read: WorkspaceRecord[]) => {
    setList(read);
    setActive((current) => (current === null ? null : (read.find((w) => w.id === current.id) ?? null)));
    setProblem(null);
  }, []);
  const fail = useCallback(() => setProblem(workspacesProblemText), []);
  const reload = useCallback(() => VaultStore.workspaces().then(apply, fail), [apply, fail]);

  useEffect(() => {
    void VaultStore.workspaces().then(apply, fail);
  }, [apply, fail]);

  return { list, active, problem, activate: setActive, reload };
}
