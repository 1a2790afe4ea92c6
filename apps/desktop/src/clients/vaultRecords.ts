// The records the vault's commands take and answer, as the bridge's table declares them (members
// in the host's order). Timestamps are RFC 3339 texts; those made by the interface are stored
// unchanged. A WorkspaceRecord's `updatedAt` is required when saving, but the host stores its own
// time instead; a null `workspaceId` is Global memory.
import type { HostCommands } from "@tessaline/contracts";

export type {
  CommittedDocument,
  ConversationMatch,
  ConversationRecord,
  ConversationTurnRecord,
  DocumentRecord,
  RestoreRequest,
  WorkspaceRecord,
} from "@tessaline/contracts";

/** A file to read and scan for a destination; nothing is stored yet. */
export type BeginDocumentRequest = HostCommands["document_begin"]["args"];

/** Scans a begun document again, for example after hidden words were added. */
export type RescanDocumentRequest = HostCommands["document_rescan"]["args"];

/** Keeps a scanned document in its destination. */
export type CommitDocumentRequest = HostCommands["document_commit"]["args"];

/** A chat text to scan with the scope's hidden words and stored values. */
export type ScanRequest = HostCommands["chat_scan"]["args"];
