import { useEffect, useState } from "react";
import { VaultStore } from "../../clients/vaultStore";
import type { WorkspaceRecord } from "../../clients/vaultRecords";

/** How many documents each workspace holds, by id; "counting" until read, "unknown" when a read failed. */
export type DocumentCounts =
  | { readonly kind: "counting" }
  | { readonly kind: "known"; readonly counts: ReadonlyMap<string, number> }
  | { readonly kind: "unknown" };

/**
 * Counts every workspace's documents, all at once, whenever the list changes. One failed read
 * makes every count unknown: a zero beside a Delete button must never stand for a vault that
 * could not be read. A count that arrives after the list changed again is dropped.
 */
export function useDocumentCounts(workspaces: readonly WorkspaceRecord[]): DocumentCounts {
  // Each result remembers the list it counted, so a new list reads as "counting" at once.
  const [read, setRead] = useState<{ of: readonly WorkspaceRecord[]; counts: DocumentCounts } | null>(null);

  useEffect(() => {
    let current = true;
    Promise.all(workspaces.map(async (w) => [w.id, (await VaultStore.documents(w.id)).length] as const)).then(
      (counted) => current && setRead({ of: workspaces, counts: { kind: "known", counts: new Map(counted) } }),
      () => current && setRead({ of: workspaces, counts: { kind: "unknown" } }),
    );
    return () => {
      current = false;
    };
  }, [workspaces]);

  return read?.of === workspaces ? read.counts : { kind: "counting" };
}
