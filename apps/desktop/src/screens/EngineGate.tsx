import { useEffect, useState, type ReactNode } from "react";
import { LocalEngine } from "../engine/localEngine";
import { EngineFailure } from "../engine/engineFailure";
import { EngineMissing } from "../pieces/EngineMissing";

/**
 * Shows its screen unless the local engine is not installed, in which case the setup card takes
 * its place. Any other engine failure is the screen's own to report when it needs the engine.
 */
export function EngineGate({ children }: { children: ReactNode }) {
  const [missing, setMissing] = useState(false);

  useEffect(() => {
    let live = true;
    LocalEngine.ping().catch((failure: unknown) => {
      if (live && failure instanceof EngineFailure && failure.isNotInstalled) setMissing(true);
    });
    return () => {
      live = false;
    };
  }, []);

  return missing ? <EngineMissing /> : <>{children}</>;
}
