// The records the vault's commands take and answer, with their members in the host's order.
// Timestamps are RFC 3339 texts; those made by the interface are stored unchanged.

export interface WorkspaceRecord {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly createdAt: string;
  /** Required when saving, but the host stores its own time instead. */
  readonly updatedAt: string;
}

export interface ConversationRecord {
  readonly id: string;
  /** null for Global memory. */
  readonly workspaceId: string | null;
  readonly title: string;
  readonly startedAt: string;
}

export interface ConversationTurnRecord {
  readonly id: string;
  readonly conversationId: string;
  /** The interface writes "user" or "assistant". */
  readonly role: string;
  readonly content: string;
  readonly model: string | null;
  readonly occurredAt: string;
}

/** A stored document; its text is the sanitised one, with placeholders unique to it. */
export interface DocumentRecord {
  readonly id: string;
  /** null for Global memory. */
  readonly workspaceId: string | null;
  readonly filename: string;
  readonly sha256: string;
  readonly sizeBytes: number;
  readonly characterCount: number;
  readonly usedOcr: boolean;
  readonly sanitisedText: string;
  readonly createdAt: string;
}

/** A file to read and scan for a destination; nothing is stored yet. */
export interface BeginDocumentRequest {
  readonly path: string;
  readonly workspaceId: string | null;
  readonly mode?: string | null;
  /** Left out or null: image reading is allowed. */
  readonly allowOcr?: boolean | null;
}

/** Scans a begun document again, for example after hidden words were added. */
export interface RescanDocumentRequest {
  readonly scanId: string;
  readonly workspaceId: string | null;
  readonly mode?: string | null;
}

/** Keeps a scanned document in its destination. */
export interface CommitDocumentRequest {
  readonly scanId: string;
  readonly workspaceId: string | null;
}

export interface CommittedDocument {
  readonly id: string;
  /** How many hidden values were kept for the document. */
  readonly stored: number;
}

/** A chat text to scan with the scope's hidden words and stored values. */
export interface ScanRequest {
  readonly text: string;
  readonly workspaceId: string | null;
  readonly mode?: string | null;
}

/** An answer in placeholders to put back into real values. */
export interface RestoreRequest {
  readonly scanId: string;
  readonly conversationId: string;
  readonly text: string;
}
