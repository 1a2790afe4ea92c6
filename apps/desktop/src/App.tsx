import { useState } from "react";
import { ChatStoreProvider } from "./state/ChatStoreProvider";
import { SessionProvider, useSession } from "./state/SessionProvider";
import { AppShell } from "./screens/AppShell";
import { ConsentNotice } from "./screens/ConsentNotice";
import { ErrorNotice } from "./pieces/ErrorNotice";
import { Onboarding } from "./screens/Onboarding";
import { SignIn } from "./screens/SignIn";

export const restoringText = "Opening your vault…";

/**
 * Which of the application's states is on screen. Restoring is a state of its own: flashing the
 * sign-in screen at somebody already signed in looks like being logged out.
 */
export function AppStates() {
  const { state, restoreProblem } = useSession();
  // Skipping or finishing the first-run questions holds for this run even when the service
  // has not stamped the account; only for that account, so a second person on this computer
  // is still asked.
  const [onboardedAccount, setOnboardedAccount] = useState<string | null>(null);

  if (state.kind === "restoring") {
    return (
      <main className="centred-page" data-testid="restoring">
        <p role="status" aria-busy="true" className="muted">
          {restoringText}
        </p>
      </main>
    );
  }
  if (state.kind === "signedOut") {
    return (
      <div className="signed-out">
        {restoreProblem && <ErrorNotice testId="restore-problem">{restoreProblem}</ErrorNotice>}
        <SignIn />
      </div>
    );
  }
  // Nothing opens before consent, not even the first-run questions, which would collect data.
  if (state.consentRequired) return <ConsentNotice />;
  const account = state.account;
  if (account.onboardedAt === null && onboardedAccount !== account.id) {
    return <Onboarding onDone={() => setOnboardedAccount(account.id)} />;
  }
  // Conversations live as long as the signed-in shell, so leaving the chat keeps them.
  return (
    <ChatStoreProvider>
      <AppShell />
    </ChatStoreProvider>
  );
}

export function App() {
  return (
    <SessionProvider>
      <AppStates />
    </SessionProvider>
  );
}
