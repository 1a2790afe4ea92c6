// The settings card of the name recogniser: what it is, whether it is installed and in use,
// and the download or the install from a folder, with progress, Cancel and the failure's words.
import { useEffect, useId, useState } from "react";
import { RecogniserModel, type RecogniserStatus } from "@tessaline/contracts";
import { Recogniser } from "../../clients/recogniser";
import { ErrorNotice } from "../../pieces/ErrorNotice";
import { RecogniserProgress } from "./RecogniserProgress";
import { RecogniserWords } from "./recogniserWords";
import { useRecogniser } from "./useRecogniser";
import "./recogniser.css";

export function RecogniserCard() {
  const id = useId();
  const recogniser = useRecogniser();
  const { state } = recogniser;
  const [engine, setEngine] = useState<RecogniserStatus | null>(null);
  const installed = state?.installed ?? false;

  useEffect(() => {
    if (!installed) return;
    let live = true;
    // The engine's own word on the model; an engine that cannot say leaves the host's.
    Recogniser.status().then(
      (status) => live && setEngine(status),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [installed]);

  return (
    <section className="card settings-card" aria-labelledby={`${id}-recogniser`} data-testid="settings-recogniser">
      <h2 id={`${id}-recogniser`}>Name recogniser</h2>
      <p className="muted">
        A model that runs on this computer and finds the names of people, organisations and places that the rules
        can miss. It is downloaded once from the Hugging Face hub and checked before it is used; nothing you write is
        sent to get it.
      </p>
      {state === null ? (
        <p className="muted" role="status">
          {recogniser.readFailed ? RecogniserWords.readFailed : "Checking…"}
        </p>
      ) : (
        <>
          <dl className="settings-rows">
            <div className="settings-row">
              <dt>Model</dt>
              <dd>{RecogniserModel.name}</dd>
            </div>
            <div className="settings-row">
              <dt>Size</dt>
              <dd>{RecogniserWords.size(state.totalBytes)}</dd>
            </div>
            <div className="settings-row" data-testid="recogniser-state">
              <dt>State</dt>
              <dd>{RecogniserWords.stateWord(state, engine)}</dd>
            </div>
          </dl>
          {engine?.state === "failed" && engine.message !== null && engine.message.trim() !== "" && (
            <ErrorNotice testId="recogniser-engine-problem">{engine.message}</ErrorNotice>
          )}
          {RecogniserWords.running(state) ? (
            <RecogniserProgress state={state} onCancel={() => void recogniser.cancel()} />
          ) : (
            !state.installed && (
              <>
                <p>{RecogniserWords.missed}</p>
                <div className="settings-actions">
                  <button type="button" className="button" onClick={() => void recogniser.download()}>
                    {RecogniserWords.downloadLabel(state)}
                  </button>
                  <button type="button" className="button button-quiet" onClick={() => void recogniser.installFromFolder()}>
                    Use a folder…
                  </button>
                </div>
              </>
            )
          )}
          {recogniser.problem !== null && <ErrorNotice testId="recogniser-problem">{recogniser.problem}</ErrorNotice>}
          {recogniser.note !== null && !RecogniserWords.running(state) && (
            <p className="small muted" role="status" data-testid="recogniser-note">
              {recogniser.note}
            </p>
          )}
        </>
      )}
    </section>
  );
}
