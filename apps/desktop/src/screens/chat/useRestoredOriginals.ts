// The words behind placeholders the page does not hold itself, put back by the local restore once
// per set of placeholders. A failed restore leaves them unknown: the rows say so, and nothing
// else depends on it.
import { useEffect, useState } from "react";
import { restoreEach } from "./HiddenRows";

export interface RestoredOriginals {
  readonly words: ReadonlyMap<string, string>;
  readonly restoring: boolean;
}

const none: ReadonlyMap<string, string> = new Map();

/** `source` names where the words are restored from (a scan): a new one restores afresh. */
export function useRestoredOriginals(
  placeholders: readonly string[],
  restore: ((text: string) => Promise<string>) | null,
  source = "",
): RestoredOriginals {
  const list = placeholders.join("\n");
  const key = list === "" ? "" : `${source}\u0000${list}`;
  const [state, setState] = useState<{ key: string; words: ReadonlyMap<string, string>; done: boolean }>({ key: "", words: none, done: true });
  useEffect(() => {
    if (key === "" || restore === null) return;
    // Until the reply comes, the state belongs to another key, which reads as still restoring.
    let current = true;
    restoreEach(list.split("\n"), restore).then(
      (words) => current && setState({ key, words, done: true }),
      () => current && setState({ key, words: none, done: true }),
    );
    return () => {
      current = false;
    };
    // The restore is read when the placeholders change, not on every render of its owner.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  const fresh = state.key === key;
  return { words: fresh ? state.words : none, restoring: key !== "" && restore !== null && (!fresh || !state.done) };
}
