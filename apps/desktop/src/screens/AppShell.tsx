import { useCallback, useState } from "react";
import { useChatStore } from "../state/ChatStoreProvider";
import type { WorkspaceRecord } from "../clients/vaultRecords";
import { useSignedInSession } from "../state/SessionProvider";
import { ChatScreen } from "./chat/ChatScreen";
import { DocumentsScreen } from "./documents/DocumentsScreen";
import { EngineGate } from "./EngineGate";
import { ErrorNotice } from "../pieces/ErrorNotice";
import { Home } from "./Home";
import { MemoryScreen } from "./memory/MemoryScreen";
import { navigationGroups, type Destination } from "./navigation";
import { ScreenPlaceholder } from "../pieces/ScreenPlaceholder";
import { Settings } from "./settings/Settings";
import { Sidebar } from "./Sidebar";
import { useCreditReading } from "./useCreditReading";
import { useWorkspaceList } from "./useWorkspaceList";
import { WorkspacesScreen } from "./workspaces/WorkspacesScreen";
import "./shell.css";

export const signOutProblemText = "Tessaline could not sign you out. You are still signed in.";

function titleOf(destination: Destination): string {
  for (const group of navigationGroups) {
    const entry = group.entries.find((e) => e.destination === destination);
    if (entry) return entry.label;
  }
  return destination;
}

/**
 * The signed-in frame: the sidebar beside the main area, which shows the banners that outlive
 * any one screen and then the destination's screen. Each banner belongs to one operation and is
 * cleared only by that operation succeeding.
 */
export function AppShell() {
  const { session, account } = useSignedInSession();
  const [destination, setDestination] = useState<Destination>("home");
  const workspaces = useWorkspaceList();
  const chats = useChatStore();
  const credit = useCreditReading(session);
  const [signOutProblem, setSignOutProblem] = useState<string | null>(null);
  const [signingOut, setSigningOut] = useState(false);

  // The place in use is one fact: the sidebar's workspace, the chat's "Answers use" and a new
  // chat's place all follow it, and a conversation of another place gives way to a new chat.
  const { activate: activateWorkspace } = workspaces;
  const chatStore = chats.store;
  const activate = useCallback(
    (workspace: WorkspaceRecord | null) => {
      activateWorkspace(workspace);
      chatStore.followScope(workspace?.id ?? null);
    },
    [activateWorkspace, chatStore],
  );

  function navigate(to: Destination) {
    setDestination(to);
    // A question just asked has changed the balance, and a stale number is worse than none.
    void credit.refresh();
  }

  async function signOut() {
    setSigningOut(true);
    try {
      await session.signOut();
    } catch {
      setSignOutProblem(signOutProblemText);
      setSigningOut(false);
    }
  }

  function screen() {
    // Until the place used last is known, a screen that reads one would open in Global memory.
    if (!workspaces.ready && (destination === "chat" || destination === "documents")) {
      return (
        <p className="muted" data-testid="place-loading">
          Opening the workspace you used last…
        </p>
      );
    }
    switch (destination) {
      case "home":
        return <Home navigate={navigate} credit={credit.credit} />;
      case "chat":
        return (
          <EngineGate>
            <ChatScreen workspaces={workspaces.list} activeWorkspace={workspaces.active} onActivate={activate} />
          </EngineGate>
        );
      case "documents":
        return (
          <EngineGate>
            <DocumentsScreen
              workspaces={workspaces.list}
              workspace={workspaces.active}
              onActivate={activate}
            />
          </EngineGate>
        );
      case "settings":
        return <Settings />;
      case "workspaces":
        return (
          <WorkspacesScreen
            workspaces={workspaces.list}
            active={workspaces.active}
            onChanged={workspaces.reload}
            onActivate={activate}
          />
        );
      case "memory":
        return <MemoryScreen workspaces={workspaces.list} />;
      default:
        return <ScreenPlaceholder title={titleOf(destination)} />;
    }
  }

  const banners = [workspaces.problem, workspaces.choiceProblem, credit.problem, signOutProblem].filter((p): p is string => p !== null);

  return (
    <div className="shell">
      <Sidebar
        destination={destination}
        navigate={navigate}
        activeWorkspace={workspaces.active}
        credit={credit.credit}
        email={account.email}
        signOut={() => void signOut()}
        signingOut={signingOut}
      />
      <main className={destination === "chat" ? "shell-main shell-main-chat" : "shell-main"} data-testid="shell-main">
        {(chats.vaultProblem !== null || banners.length > 0) && (
          <div className="banners">
            {chats.vaultProblem !== null && (
              <ErrorNotice
                testId="banner"
                action={
                  <button type="button" className="button button-quiet" onClick={() => chats.store.dismissVaultProblem()}>
                    Dismiss
                  </button>
                }
              >
                {chats.vaultProblem}
              </ErrorNotice>
            )}
            {banners.map((text) => (
              <ErrorNotice key={text} testId="banner">
                {text}
              </ErrorNotice>
            ))}
          </div>
        )}
        {screen()}
      </main>
    </div>
  );
}
