import { useEffect, useState } from "react";
import { SessionProvider, useSession } from "./session/SessionProvider";
import { installationIdentity, type InstallationIdentity } from "./session/installationIdentity";
import { AccountPanel } from "./shell/AccountPanel";
import { SignInPanel } from "./shell/SignInPanel";

type IdentityState = { kind: "loading" } | { kind: "ready"; identity: InstallationIdentity | null };

function InstallationPanel() {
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

  if (identity.kind === "loading") return <p aria-busy="true">Reading this installation…</p>;
  if (!identity.identity) {
    return <p role="status">This installation could not be identified. Everything else works as usual.</p>;
  }
  return (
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
  );
}

function SessionArea() {
  const { state } = useSession();
  if (state.kind === "restoring") return <p aria-busy="true">Checking for your saved session…</p>;
  if (state.kind === "signedOut") return <SignInPanel />;
  return <AccountPanel />;
}

export function App() {
  return (
    <SessionProvider>
      <main className="app">
        <h1>Tessaline AI</h1>
        <SessionArea />
        <InstallationPanel />
      </main>
    </SessionProvider>
  );
}
