// The name recogniser's words on every screen: its size, its progress, what the engine's
// `degraded` sentences mean for it, and the state of its install.
import { RecogniserModel, type RecogniserState, type RecogniserStatus } from "@tessaline/contracts";
import { formatSize } from "../documents/documentWords";

/** Why a scan ran without the recogniser, read from the scan's `degraded` list; null when it did not. */
export type RecogniserGap = "absent" | "loading" | "failed";

export const RecogniserWords = {
  size: formatSize,

  gapOf(degraded: readonly string[]): RecogniserGap | null {
    const { absent, loading, failed } = RecogniserModel.degraded;
    if (degraded.includes(failed)) return "failed";
    if (degraded.includes(absent)) return "absent";
    if (degraded.includes(loading)) return "loading";
    return null;
  },

  /** The scan's other degraded sentences: the recogniser's are said by its own notice. */
  withoutGap(degraded: readonly string[]): string[] {
    const own = new Set(Object.values(RecogniserModel.degraded));
    return degraded.filter((sentence) => !own.has(sentence));
  },

  /** "12.0 MB of 413.2 MB". */
  progress(state: RecogniserState): string {
    return `${formatSize(state.doneBytes)} of ${formatSize(state.totalBytes)}`;
  },

  percent(state: RecogniserState): number {
    return state.totalBytes > 0 ? Math.floor((100 * state.doneBytes) / state.totalBytes) : 0;
  },

  running(state: RecogniserState | null): boolean {
    return state !== null && state.activity !== "idle";
  },

  /** The state row of the settings card. */
  stateWord(state: RecogniserState, engine: RecogniserStatus | null): string {
    if (state.activity === "downloading") return "Downloading";
    if (state.activity === "copying") return "Copying from your folder";
    if (!state.installed) return "Not installed";
    if (engine?.state === "ready") return "Installed and in use";
    if (engine?.state === "loading") return "Installed, loading";
    if (engine?.state === "failed") return "Installed, but it could not be started";
    return "Installed";
  },

  runningSentence(state: RecogniserState): string {
    return state.activity === "copying"
      ? "The name recogniser is being copied from your folder and checked."
      : "The name recogniser is being downloaded and checked.";
  },

  missed: "Until it is installed, names of people, organisations and places may be missed.",
  cancelled: "The download was cancelled. Nothing was installed.",
  installedNow: "The name recogniser is installed, so the next check will use it.",
  readFailed: "Tessaline could not tell whether the name recogniser is installed.",
  failedFallback: "The name recogniser could not be installed. Nothing was installed; try again.",
  downloadLabel: (state: RecogniserState) => `Download (${formatSize(state.totalBytes)})`,
};
