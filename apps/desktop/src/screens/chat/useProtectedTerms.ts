// The hidden words in effect for the chat's scope. A question may be scanned only when the
// words on hand were read for exactly the scope now in use, so none leaves under another
// scope's list, and a failed read is never papered over with invented words.
import { useCallback, useEffect, useRef, useState } from "react";
import { VaultStore } from "../../clients/vaultStore";

interface ReadWords {
  readonly workspaceId: string | null;
  readonly words: readonly string[];
}

export interface ProtectedTerms {
  /** The words, when read for the scope now in use; otherwise none. */
  readonly terms: readonly string[];
  /** The words on hand were read for the scope now in use, and no read for it is under way. */
  readonly termsReady: boolean;
  /** The last read failed. */
  readonly termsReadFailed: boolean;
  /** Reads the scope's words again. */
  readonly retry: () => void;
}

interface LatestRead {
  readonly workspaceId: string | null;
  readonly phase: "reading" | "read" | "failed";
}

const none: readonly string[] = [];

/** `workspaceId` is the scope in use: a workspace id, or null for Global memory. */
export function useProtectedTerms(workspaceId: string | null): ProtectedTerms {
  const [read, setRead] = useState<ReadWords | null>(null);
  // The latest read asked for: which scope it is for and how it ended.
  const [latest, setLatest] = useState<LatestRead>({ workspaceId, phase: "reading" });
  const [attempt, setAttempt] = useState(0);
  const requests = useRef(0);

  // A new scope is unready from its very first render, before its read has even started.
  if (latest.workspaceId !== workspaceId) setLatest({ workspaceId, phase: "reading" });

  useEffect(() => {
    requests.current += 1;
    const request = requests.current;
    VaultStore.termsInEffect(workspaceId).then(
      (words) => {
        if (request !== requests.current) return;
        setRead({ workspaceId, words });
        setLatest({ workspaceId, phase: "read" });
      },
      () => {
        if (request !== requests.current) return;
        setLatest({ workspaceId, phase: "failed" });
      },
    );
  }, [workspaceId, attempt]);

  const retry = useCallback(() => {
    setLatest({ workspaceId, phase: "reading" });
    setAttempt((n) => n + 1);
  }, [workspaceId]);

  const forThisScope = read !== null && read.workspaceId === workspaceId;
  return {
    terms: forThisScope ? read.words : none,
    // A failed re-read of the same scope leaves the words already read for it on hand, so they
    // still count; the host reads the words afresh from the vault for every scan in any case.
    termsReady: forThisScope && latest.workspaceId === workspaceId && latest.phase !== "reading",
    termsReadFailed: latest.phase === "failed",
    retry,
  };
}
