// Where the privacy-receipt button sits in the chat header; shown by the screen only when a
// conversation is active and holds an answer.
import type { Turn } from "../../state/chatStore";
import { useSignedInSession } from "../../state/SessionProvider";
import type { ConversationRecord } from "../../clients/vaultRecords";
import { ReceiptButton } from "./ReceiptButton";

export interface HeaderReceiptSlotProps {
  readonly conversation: ConversationRecord;
  readonly turns: readonly Turn[];
  /** "Global memory", the workspace's name, or "A deleted workspace". */
  readonly placeName: string;
}

export function HeaderReceiptSlot({ conversation, turns, placeName }: HeaderReceiptSlotProps) {
  const { account } = useSignedInSession();
  return <ReceiptButton title={conversation.title} turns={turns} placeName={placeName} account={account} />;
}
