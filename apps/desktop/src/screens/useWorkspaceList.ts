import { useCallback, useEffect, useRef, useState } from "react";
import { VaultStore } from "../clients/vaultStore";
import type { WorkspaceRecord } from "../clients/vaultRecords";

export const workspacesProblemText = "Tessaline could not read your workspaces from the vault.";

export const activeWorkspaceTexts = {
  readFailed: "Tessaline could not read which workspace you used last, so Global memory is in use.",
  saveFailed: "Your workspace choice could not be saved, so it will reset next time.",
} as const;

/** The place in use, remembered per account (each account has a vault of its own). */
export const activeWorkspaceSetting = "ui.active_workspace";
/** The setting's value for Global memory; any other value is a workspace id. */
export const globalSettingValue = "global";

export interface WorkspaceList {
  readonly list: readonly WorkspaceRecord[];
  readonly active: WorkspaceRecord | null;
  /** False until the list and the place last used have been read, successfully or not. */
  readonly ready: boolean;
  readonly problem: string | null;
  /** Reading or saving which place is in use failed; its own banner. */
  readonly choiceProblem: string | null;
  activate: (workspace: WorkspaceRecord | null) => void;
  /** Reads the list again, as after the workspaces screen changed it. */
  reload: () => Promise<void>;
}

/**
 * The shell's workspaces and the one in use: read at start, with the place used last, and again
 * on every reported change. A failed read keeps the old list and says so; the active workspace
 * follows its record in the new list, or is cleared when the record is gone. Choosing a place
 * remembers it, so a restart or a sign-in comes back to it rather than to Global memory.
 */
export function useWorkspaceList(): WorkspaceList {
  const [list, setList] = useState<readonly WorkspaceRecord[]>([]);
  const [active, setActive] = useState<WorkspaceRecord | null>(null);
  const [ready, setReady] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [choiceProblem, setChoiceProblem] = useState<string | null>(null);
  // A place chosen before the remembered one was read wins over it.
  const chosen = useRef(false);

  const apply = useCallback((read: WorkspaceRecord[]) => {
    setList(read);
    setActive((current) => (current === null ? null : (read.find((w) => w.id === current.id) ?? null)));
    setProblem(null);
  }, []);
  const fail = useCallback(() => setProblem(workspacesProblemText), []);
  const reload = useCallback(() => VaultStore.workspaces().then(apply, fail), [apply, fail]);

  useEffect(() => {
    let live = true;
    void Promise.allSettled([VaultStore.workspaces(), VaultStore.readSetting(activeWorkspaceSetting)]).then(
      ([workspaces, remembered]) => {
        if (!live) return;
        if (workspaces.status === "fulfilled") apply(workspaces.value);
        else fail();
        if (remembered.status === "rejected") setChoiceProblem(activeWorkspaceTexts.readFailed);
        else if (!chosen.current && workspaces.status === "fulfilled") {
          // A remembered workspace that has since been deleted leaves Global memory in use.
          setActive(workspaces.value.find((w) => w.id === remembered.value) ?? null);
        }
        setReady(true);
      },
    );
    return () => {
      live = false;
    };
  }, [apply, fail]);

  const activate = useCallback((workspace: WorkspaceRecord | null) => {
    chosen.current = true;
    setActive(workspace);
    VaultStore.writeSetting(activeWorkspaceSetting, workspace?.id ?? globalSettingValue).then(
      () => setChoiceProblem(null),
      () => setChoiceProblem(activeWorkspaceTexts.saveFailed),
    );
  }, []);

  return { list, active, ready, problem, choiceProblem, activate, reload };
}
