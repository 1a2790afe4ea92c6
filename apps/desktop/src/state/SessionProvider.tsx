// Puts the one Session into React for every screen.
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import type { Account, PlanLimits } from "../clients/apiTypes";
import { Session, type SessionSnapshot } from "./session";

const SessionContext = createContext<Session | null>(null);

export function SessionProvider({ children, session }: { children: ReactNode; session?: Session }) {
  const [owned] = useState(() => session ?? new Session());
  useEffect(() => owned.attach(), [owned]);
  return <SessionContext.Provider value={owned}>{children}</SessionContext.Provider>;
}

function useSessionObject(): Session {
  const session = useContext(SessionContext);
  if (!session) throw new Error("useSession is used outside SessionProvider");
  return session;
}

/** For screens before sign-in: the state, the restore problem and every operation. */
export function useSession(): { session: Session } & SessionSnapshot {
  const session = useSessionObject();
  const snapshot = useSyncExternalStore(
    (notify) => session.subscribe(notify),
    () => session.current,
  );
  return { session, ...snapshot };
}

/** For screens after sign-in; being used in any other state is a programming error. */
export function useSignedInSession(): { session: Session; account: Account; limits: PlanLimits; consentRequired: boolean } {
  const { session, state } = useSession();
  if (state.kind !== "signedIn") throw new Error("useSignedInSession is used while not signed in");
  return { session, account: state.account, limits: state.limits, consentRequired: state.consentRequired };
}
