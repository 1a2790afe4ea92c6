// Puts the one ChatStore into React for the signed-in shell, so conversations outlive the chat
// screen: leaving it for another screen and coming back keeps what was on it.
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { LocalEngine } from "../engine/localEngine";
import { ChatStore, type ChatStoreSnapshot } from "./chatStore";
import { VaultStore } from "../clients/vaultStore";

const ChatStoreContext = createContext<ChatStore | null>(null);

export function ChatStoreProvider({ children, store }: { children: ReactNode; store?: ChatStore }) {
  const [owned] = useState(() => store ?? new ChatStore({ vault: VaultStore, memory: LocalEngine }));
  useEffect(() => {
    void owned.start();
  }, [owned]);
  return <ChatStoreContext.Provider value={owned}>{children}</ChatStoreContext.Provider>;
}

/** The store and its current state; used inside ChatStoreProvider only. */
export function useChatStore(): { store: ChatStore } & ChatStoreSnapshot {
  const store = useContext(ChatStoreContext);
  if (!store) throw new Error("useChatStore is used outside ChatStoreProvider");
  const snapshot = useSyncExternalStore(
    (notify) => store.subscribe(notify),
    () => store.current,
  );
  return { store, ...snapshot };
}

/** The shell's store when one is mounted, else null: for screens that only tell it of changes. */
export function useOptionalChatStore(): ChatStore | null {
  return useContext(ChatStoreContext);
}
