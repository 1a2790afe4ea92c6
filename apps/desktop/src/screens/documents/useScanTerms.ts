// The hidden words the flow scans and saves with: those in effect for a place and those it
// owns, tagged with the place they were read for. Every (re)load raises the version, so a scan
// made before a change of words can be told apart; a reply to a superseded load is dropped.
import { useCallback, useRef, useState } from "react";
import { scopeKey, scopeOf } from "../../state/scope";
import { VaultStore } from "../../clients/vaultStore";

export interface ScanTerms {
  readonly place: string | null;
  readonly inEffect: readonly string[];
  readonly own: readonly string[];
}

export function useScanTerms() {
  const [terms, setTerms] = useState<ScanTerms | null>(null);
  const [failed, setFailed] = useState(false);
  const [version, setVersion] = useState(0);
  const versionRef = useRef(0);
  const request = useRef(0);

  const load = useCallback(async (place: string | null) => {
    const mine = ++request.current;
    setTerms(null);
    setFailed(false);
    try {
      const [inEffect, own] = await Promise.all([
        VaultStore.termsInEffect(place),
        VaultStore.protectedTerms(scopeKey(scopeOf(place))),
      ]);
      if (mine !== request.current) return;
      setTerms({ place, inEffect, own });
      versionRef.current += 1;
      setVersion(versionRef.current);
    } catch {
      if (mine === request.current) setFailed(true);
    }
  }, []);

  return { terms, failed, version, versionRef, load };
}
