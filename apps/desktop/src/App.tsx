import { useEffect, useState } from "react";
import { installationIdentity, type InstallationIdentity } from "./session/installationIdentity";

type IdentityState = { kind: "loading" } | { kind: "ready"; identity: InstallationIdentity | null };

export function App() {
  const [identity, setIdentity] = useState<IdentityState>({ kind: "loading" });

  useEffect(() => {
    let live = true;
    void installationIdentity().then((value) => {
      if (live) setIdentity({ kind: "ready", identity: value });
    });
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="app">
      <h1>Tessaline AI</h1>
      {identity.kind === "loading" && <p aria-busy="true">Reading this installation…</p>}
      {identity.kind === "ready" && identity.identity && (
        <dl data-testid="installation-identity">
          <dt>Installation</dt>
          <dd data-testid="installation-id">{identity.identity.installationId}</dd>
          <dt>System</dt>
          <dd>
            {identity.identity.osVersion} ({identity.identity.platform})
          </dd>
          <dt>Version</dt>
          <dd>{identity.identity.appVersion}</dd>
        </dl>
      )}
      {identity.kind === "ready" && !identity.identity && (
        <p role="status">This installation could not be identified. Everything else works as usual.</p>
      )}
    </main>
  );
}
