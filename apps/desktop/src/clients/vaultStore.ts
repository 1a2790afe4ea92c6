// The interface's client of the vault commands. Every method calls one host command and lets
// its failure through unchanged (the host's {code, message} object, or the plain string of an
// argument error). No method returns a redaction mapping or sends a document's content:
// documents travel as paths and scan ids, and originals never reach the interface.
import { host } from "../bridge/host";
import type { ProcessedDocument, ScanResult } from "../engine/records";
import type {
  BeginDocumentRequest,
  CommitDocumentRequest,
  CommittedDocument,
  ConversationMatch,
  ConversationRecord,
  ConversationTurnRecord,
  DocumentRecord,
  RescanDocumentRequest,
  RestoreRequest,
  ScanRequest,
  WorkspaceRecord,
} from "./vaultRecords";

async function nothing(call: Promise<null>): Promise<void> {
  await call;
}

export const VaultStore = {
  workspaces(): Promise<WorkspaceRecord[]> {
    return host.workspace_list();
  },

  saveWorkspace(record: WorkspaceRecord): Promise<void> {
    return nothing(host.workspace_save({ record }));
  },

  deleteWorkspace(id: string): Promise<void> {
    return nothing(host.workspace_delete({ id }));
  },

  /** The scope's documents, newest first. */
  documents(workspaceId: string | null): Promise<DocumentRecord[]> {
    return host.document_list({ workspaceId });
  },

  beginDocument(request: BeginDocumentRequest): Promise<ProcessedDocument> {
    return host.document_begin({ ...request });
  },

  /** Asks the engine to stop the file being read; false when nothing was being read. */
  cancelDocument(): Promise<boolean> {
    return host.document_cancel();
  },

  rescanDocument(request: RescanDocumentRequest): Promise<ScanResult> {
    return host.document_rescan({ ...request });
  },

  commitDocument(request: CommitDocumentRequest): Promise<CommittedDocument> {
    return host.document_commit({ ...request });
  },

  deleteDocument(id: string): Promise<void> {
    return nothing(host.document_delete({ id }));
  },

  scanOutbound(request: ScanRequest): Promise<ScanResult> {
    return host.chat_scan({ ...request });
  },

  /** The answer's text with its placeholders put back into real values. */
  async restoreAnswer(request: RestoreRequest): Promise<string> {
    const reply = await host.chat_restore({ request });
    return reply.text;
  },

  /** Every conversation, newest first. */
  conversations(): Promise<ConversationRecord[]> {
    return host.conversation_list();
  },

  saveConversation(record: ConversationRecord): Promise<void> {
    return nothing(host.conversation_save({ record }));
  },

  deleteConversation(id: string): Promise<void> {
    return nothing(host.conversation_delete({ id }));
  },

  appendTurn(record: ConversationTurnRecord): Promise<void> {
    return nothing(host.conversation_append_turn({ record }));
  },

  /** Deletes these turns of the conversation; ids it does not hold are passed over. */
  deleteTurns(conversationId: string, ids: readonly string[]): Promise<void> {
    return nothing(host.conversation_delete_turns({ conversationId, ids: [...ids] }));
  },

  /** The conversation's turns, oldest first. */
  turns(conversationId: string): Promise<ConversationTurnRecord[]> {
    return host.conversation_turns({ conversationId });
  },

  /** The conversations whose title and turns hold every word of the text, newest first. */
  searchConversations(text: string): Promise<ConversationMatch[]> {
    return host.conversation_search({ text });
  },

  /** Replaces the scope's hidden words; `scope` is a scope key (see scopeKey). */
  saveProtectedTerms(scope: string, terms: readonly string[]): Promise<void> {
    return nothing(host.protected_terms_save({ scope, terms: [...terms] }));
  },

  /** The scope's own hidden words, in byte order. */
  protectedTerms(scope: string): Promise<string[]> {
    return host.protected_terms_load({ scope });
  },

  /** Global memory's hidden words followed by the workspace's own. */
  termsInEffect(workspaceId: string | null): Promise<string[]> {
    return host.protected_terms_in_effect({ workspaceId });
  },

  /** Keys begin with "chat." or "ui."; the host refuses any other. */
  writeSetting(key: string, value: string): Promise<void> {
    return nothing(host.setting_write({ key, value }));
  },

  /** The stored value, or null when it was never written. */
  readSetting(key: string): Promise<string | null> {
    return host.setting_read({ key });
  },
};

export type VaultStoreClient = typeof VaultStore;
