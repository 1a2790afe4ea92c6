// Where the privacy-receipt button sits in the chat header; shown by the screen only when a
// conversation is active and holds an answer. Empty until the receipt lands.
import type { Turn } from "../../session/chatStore";
import type { ConversationRecord } from "../../session/vaultRecords";

export interface HeaderReceiptSlotProps {
  readonly conversation: ConversationRecord;
  readonly turns: readonly Turn[];
  /** "Global memory", the workspace's name, or "A deleted workspace". */
  readonly placeName: string;
}

export function HeaderReceiptSlot(_props: HeaderReceiptSlotProps) {
  return null;
}
