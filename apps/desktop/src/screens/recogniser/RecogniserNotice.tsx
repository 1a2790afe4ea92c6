// On the screens that show a scan: a scan made without the name recogniser says that names may
// have been missed, with the download right there; an install under way shows its progress.
import { RecogniserModel } from "@tessaline/contracts";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { RecogniserProgress } from "./RecogniserProgress";
import { RecogniserWords } from "./recogniserWords";
import { useRecogniser } from "./useRecogniser";
import "./recogniser.css";

/** `degraded`: the latest scan's degraded sentences (empty while no scan has run). */
export function RecogniserNotice({ degraded }: { degraded: readonly string[] }) {
  const recogniser = useRecogniser();
  const { state } = recogniser;
  const gap = RecogniserWords.gapOf(degraded);
  if (state === null) return null;
  const running = RecogniserWords.running(state);
  if (!running && gap === null) return null;
  // Installed since this scan was made: the next one uses it.
  const installedSince = gap === "absent" && state.installed;
  const offersInstall = (gap === "absent" || gap === "failed") && !state.installed;

  return (
    <div className="recogniser-notice" role="status" data-testid="recogniser-notice">
      {gap !== null && !installedSince && <p className="notice-text">{RecogniserModel.degraded[gap]}</p>}
      {running && <RecogniserProgress state={state} onCancel={() => void recogniser.cancel()} />}
      {!running && offersInstall && (
        <button type="button" className="button" onClick={() => void recogniser.download()}>
          Download the name recogniser ({RecogniserWords.size(state.totalBytes)})
        </button>
      )}
      {!running && installedSince && <p className="notice-text">{RecogniserWords.installedNow}</p>}
      {recogniser.problem !== null && <ErrorNotice testId="recogniser-problem">{recogniser.problem}</ErrorNotice>}
      {!running && recogniser.note === RecogniserWords.cancelled && <p className="small">{recogniser.note}</p>}
    </div>
  );
}
