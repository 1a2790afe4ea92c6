// The name recogniser's install as a screen sees it: the host's state, read once and then kept
// up to date from its progress events, and the three things a person can do with it. Every
// screen showing it shares the host's one install: a download started on one is seen on all.
import { useCallback, useEffect, useRef, useState } from "react";
import type { RecogniserState } from "@tessaline/contracts";
import { Recogniser } from "../../clients/recogniser";
import { onHostEvent } from "../../bridge/hostEvents";
import { failureWords } from "../../pieces/failureMessage";
import { RecogniserWords } from "./recogniserWords";

export interface Recogniser {
  /** Null until the first read has answered. */
  readonly state: RecogniserState | null;
  readonly readFailed: boolean;
  /** The last failure's words: this screen's own, else the host's record of the last install. */
  readonly problem: string | null;
  /** A word about the last operation that is not a failure (a cancelled download, a finished install). */
  readonly note: string | null;
  readonly download: () => Promise<void>;
  readonly installFromFolder: () => Promise<void>;
  readonly cancel: () => Promise<void>;
}

export function useRecogniser(): Recogniser {
  const [state, setState] = useState<RecogniserState | null>(null);
  const [readFailed, setReadFailed] = useState(false);
  const [ownProblem, setOwnProblem] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    const stop = onHostEvent("recogniser.progress", (next) => {
      if (live.current) setState(next);
    });
    Recogniser.state().then(
      (read) => {
        if (live.current) setState((known) => known ?? read);
      },
      () => {
        if (live.current) setReadFailed(true);
      },
    );
    return () => {
      live.current = false;
      stop();
    };
  }, []);

  const install = useCallback(async (run: () => Promise<RecogniserState | null>) => {
    setOwnProblem(null);
    setNote(null);
    try {
      const ended = await run();
      if (!live.current || ended === null) return;
      setState(ended);
      setNote(ended.installed ? RecogniserWords.installedNow : RecogniserWords.cancelled);
    } catch (failure) {
      if (!live.current) return;
      setOwnProblem(failureWords(failure) ?? RecogniserWords.failedFallback);
      Recogniser.state().then((read) => live.current && setState(read), () => undefined);
    }
  }, []);

  const download = useCallback(() => install(() => Recogniser.download()), [install]);
  const installFromFolder = useCallback(() => install(() => Recogniser.installFromFolder()), [install]);
  const cancel = useCallback(async () => {
    await Recogniser.cancel().catch(() => false);
  }, []);

  const problem = ownProblem ?? (state !== null && state.activity === "idle" ? state.problem : null);
  return { state, readFailed, problem, note, download, installFromFolder, cancel };
}
