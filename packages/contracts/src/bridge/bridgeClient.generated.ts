// Generated from bridge.contract.json by generateBridgeClient.ts: change the table, then run
// `npm run contracts:generate`. The host checks its commands against the same table.

export type EngineMode = "fast" | "standard" | "highSecurity" | "enterprise";

export type Disposition = "autoRedact" | "needsReview" | "keepInClear";

export type VerdictOutcome = "allowed" | "needsReview" | "blocked";

export type HardwareMode = "fast" | "balanced" | "thorough";

export type RecogniserActivity = "idle" | "downloading" | "copying";

export type OwnKeyProvider = "openai" | "anthropic" | "gemini" | "openrouter";

export type CommandRiskLevel = "read" | "change" | "danger";

export interface WorkspaceRecord {
  readonly id: string;
  readonly name: string;
  readonly description: string;
  readonly createdAt: string;
  readonly updatedAt: string;
}

export interface ConversationRecord {
  readonly id: string;
  readonly workspaceId: string | null;
  readonly title: string;
  readonly startedAt: string;
}

export interface ConversationTurnRecord {
  readonly id: string;
  readonly conversationId: string;
  readonly role: string;
  readonly content: string;
  readonly model: string | null;
  readonly occurredAt: string;
}

export interface ConversationMatch {
  readonly conversationId: string;
  readonly inTitle: boolean;
  readonly excerpt: string | null;
}

export interface DocumentRecord {
  readonly id: string;
  readonly workspaceId: string | null;
  readonly filename: string;
  readonly sha256: string;
  readonly sizeBytes: number;
  readonly characterCount: number;
  readonly usedOcr: boolean;
  readonly sanitisedText: string;
  readonly createdAt: string;
}

export interface RestoreRequest {
  readonly scanId: string | null;
  readonly conversationId: string | null;
  readonly text: string;
}

export interface RestoredText {
  readonly text: string;
}

export interface CommittedDocument {
  readonly id: string;
  readonly stored: number;
}

export interface InstallationIdentity {
  readonly installationId: string;
  readonly platform: string;
  readonly osVersion: string;
  readonly appVersion: string;
}

export interface CommandResult {
  readonly exitCode: number | null;
  readonly output: string;
  readonly truncated: boolean;
  readonly timedOut: boolean;
}

export interface CommandRisk {
  readonly level: CommandRiskLevel;
  readonly reason: string | null;
}

export interface SavedOwnKey {
  readonly provider: OwnKeyProvider;
  readonly model: string;
  readonly keyHint: string;
  readonly savedAt: string;
}

export interface OwnKeyModels {
  readonly models: readonly string[];
}

export interface OwnKeyTurn {
  readonly role: string;
  readonly content: string;
}

export interface OwnKeyAnswer {
  readonly text: string;
  readonly model: string;
  readonly inputTokens: number;
  readonly outputTokens: number;
  readonly latencyMs: number;
}

export interface IdentityToken {
  readonly identityToken: string;
}

export interface RestoredSession {
  readonly signedIn: boolean;
  readonly identityToken?: string | null;
}

export interface FileFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

export interface RecogniserFileProgress {
  readonly name: string;
  readonly doneBytes: number;
  readonly totalBytes: number;
}

export interface RecogniserState {
  readonly model: string;
  readonly revision: string;
  readonly installed: boolean;
  readonly activity: RecogniserActivity;
  readonly doneBytes: number;
  readonly totalBytes: number;
  readonly files: readonly RecogniserFileProgress[];
  readonly problem: string | null;
}

export interface Redaction {
  readonly start: number;
  readonly end: number;
  readonly category: string;
  readonly placeholder: string;
  readonly confidence: number;
  readonly detector: string;
  readonly disposition: Disposition;
}

export interface ScanRouting {
  readonly mode: string;
  readonly detectorsUsed: readonly string[];
}

export interface ScanResult {
  readonly scanId: string;
  readonly sanitisedText: string;
  readonly redactions: readonly Redaction[];
  readonly needsReview: readonly Redaction[];
  readonly countsByCategory: Readonly<Record<string, number>>;
  readonly routing: ScanRouting;
  readonly degraded: readonly string[];
}

export interface ExtractedDocument {
  readonly filename: string;
  readonly format: string;
  readonly sha256: string;
  readonly sizeBytes: number;
  readonly characterCount: number;
  readonly usedOcr: boolean;
  readonly pageCount: number | null;
  readonly degraded: readonly string[];
}

export interface ProcessedDocument {
  readonly document: ExtractedDocument;
  readonly scan: ScanResult;
}

export interface ContextPack {
  readonly rendered: string;
  readonly tokenEstimate?: number | null;
}

export interface VerificationVerdict {
  readonly outcome: VerdictOutcome;
  readonly mayTransmit: boolean;
  readonly message: string;
}

export interface BuiltContext {
  readonly pack: ContextPack;
  readonly verification: VerificationVerdict;
}

export interface ContextDocument {
  readonly id: string;
  readonly version: string;
  readonly text?: string | null;
}

export interface ContextBuildReply {
  readonly pack?: ContextPack | null;
  readonly verification?: VerificationVerdict | null;
  readonly missingDocuments?: readonly string[] | null;
}

export interface Memory {
  readonly id: string;
  readonly content: string;
  readonly workspaceId: string | null;
  readonly pinned: boolean;
  readonly observationCount: number;
  readonly source: string;
}

export interface Memories {
  readonly memories?: readonly Memory[] | null;
}

export interface RecogniserStatus {
  readonly state: string;
  readonly model: string | null;
  readonly message: string | null;
}

export interface Hardware {
  readonly systemClass: string;
  readonly recommendedMode: HardwareMode;
  readonly totalMemoryBytes: number;
  readonly hasGpu: boolean;
}

export interface Pong {
  readonly pong?: unknown | null;
}

export interface KeptInClear {
  readonly scanId: string;
  readonly keptInClear: readonly string[];
}

export interface SanitisedText {
  readonly sanitisedText: string;
}

export interface RestoredEngineText {
  readonly restoredText: string;
}

export interface Closed {
  readonly closed: boolean;
}

export interface Summary {
  readonly summary?: string | null;
}

/** Every host command: how it runs, its arguments and its result. */
export interface HostCommands {
  workspace_list: {
    runs: "Sync";
    args: Record<string, never>;
    result: WorkspaceRecord[];
  };
  workspace_save: {
    runs: "Sync";
    args: {
      readonly record: WorkspaceRecord;
    };
    result: null;
  };
  workspace_delete: {
    runs: "Sync";
    args: {
      readonly id: string;
    };
    result: null;
  };
  conversation_list: {
    runs: "Sync";
    args: Record<string, never>;
    result: ConversationRecord[];
  };
  conversation_save: {
    runs: "Sync";
    args: {
      readonly record: ConversationRecord;
    };
    result: null;
  };
  conversation_delete: {
    runs: "Sync";
    args: {
      readonly id: string;
    };
    result: null;
  };
  conversation_append_turn: {
    runs: "Sync";
    args: {
      readonly record: ConversationTurnRecord;
    };
    result: null;
  };
  conversation_delete_turns: {
    runs: "Sync";
    args: {
      readonly conversationId: string;
      readonly ids: readonly string[];
    };
    result: null;
  };
  conversation_turns: {
    runs: "Sync";
    args: {
      readonly conversationId: string;
    };
    result: ConversationTurnRecord[];
  };
  conversation_search: {
    runs: "Task";
    args: {
      readonly text: string;
    };
    result: ConversationMatch[];
  };
  protected_terms_save: {
    runs: "Sync";
    args: {
      readonly scope: string;
      readonly terms: readonly string[];
    };
    result: null;
  };
  protected_terms_load: {
    runs: "Sync";
    args: {
      readonly scope: string;
    };
    result: string[];
  };
  setting_write: {
    runs: "Sync";
    args: {
      readonly key: string;
      readonly value: string;
    };
    result: null;
  };
  setting_read: {
    runs: "Sync";
    args: {
      readonly key: string;
    };
    result: string | null;
  };
  global_scope_name: {
    runs: "Sync";
    args: Record<string, never>;
    result: string;
  };
  installation_identity: {
    runs: "Sync";
    args: Record<string, never>;
    result: InstallationIdentity;
  };
  engine_request: {
    runs: "Sync";
    args: {
      readonly method: string;
      readonly params: unknown;
    };
    result: unknown;
  };
  chat_scan: {
    runs: "Sync";
    args: {
      readonly text: string;
      readonly workspaceId?: string | null;
      readonly mode?: string | null;
    };
    result: ScanResult;
  };
  chat_restore: {
    runs: "Sync";
    args: {
      readonly request: RestoreRequest;
    };
    result: RestoredText;
  };
  protected_terms_in_effect: {
    runs: "Sync";
    args: {
      readonly workspaceId?: string | null;
    };
    result: string[];
  };
  document_begin: {
    runs: "Task";
    args: {
      readonly path: string;
      readonly workspaceId?: string | null;
      readonly mode?: string | null;
      readonly allowOcr?: boolean | null;
    };
    result: ProcessedDocument;
  };
  document_rescan: {
    runs: "Sync";
    args: {
      readonly scanId: string;
      readonly workspaceId?: string | null;
      readonly mode?: string | null;
    };
    result: ScanResult;
  };
  document_commit: {
    runs: "Sync";
    args: {
      readonly scanId: string;
      readonly workspaceId?: string | null;
    };
    result: CommittedDocument;
  };
  document_list: {
    runs: "Sync";
    args: {
      readonly workspaceId?: string | null;
    };
    result: DocumentRecord[];
  };
  document_delete: {
    runs: "Sync";
    args: {
      readonly id: string;
    };
    result: null;
  };
  document_cancel: {
    runs: "Sync";
    args: Record<string, never>;
    result: boolean;
  };
  command_assess: {
    runs: "Sync";
    args: {
      readonly command: string;
    };
    result: CommandRisk;
  };
  command_run: {
    runs: "Task";
    args: {
      readonly command: string;
    };
    result: CommandResult;
  };
  own_key_list: {
    runs: "Sync";
    args: Record<string, never>;
    result: SavedOwnKey[];
  };
  own_key_check: {
    runs: "Task";
    args: {
      readonly provider: string;
      readonly key: string;
    };
    result: OwnKeyModels;
  };
  own_key_save: {
    runs: "Sync";
    args: {
      readonly provider: string;
      readonly key: string;
      readonly model: string;
    };
    result: null;
  };
  own_key_remove: {
    runs: "Sync";
    args: {
      readonly provider: string;
    };
    result: null;
  };
  own_key_complete: {
    runs: "Task";
    args: {
      readonly provider: string;
      readonly system: string;
      readonly turns: readonly OwnKeyTurn[];
      readonly maxOutputTokens: number;
    };
    result: OwnKeyAnswer;
  };
  auth_sign_in: {
    runs: "Task";
    args: {
      readonly email: string;
      readonly password: string;
    };
    result: IdentityToken;
  };
  auth_sign_up: {
    runs: "Task";
    args: {
      readonly email: string;
      readonly password: string;
    };
    result: null;
  };
  auth_confirm_sign_up: {
    runs: "Task";
    args: {
      readonly email: string;
      readonly code: string;
      readonly password: string;
    };
    result: IdentityToken;
  };
  auth_resend_code: {
    runs: "Task";
    args: {
      readonly email: string;
    };
    result: null;
  };
  auth_forgot_password: {
    runs: "Task";
    args: {
      readonly email: string;
    };
    result: null;
  };
  auth_reset_password: {
    runs: "Task";
    args: {
      readonly email: string;
      readonly code: string;
      readonly password: string;
    };
    result: IdentityToken;
  };
  auth_identity_token: {
    runs: "Task";
    args: Record<string, never>;
    result: IdentityToken;
  };
  auth_restore: {
    runs: "Task";
    args: Record<string, never>;
    result: RestoredSession;
  };
  auth_sign_out: {
    runs: "Task";
    args: Record<string, never>;
    result: null;
  };
  auth_close_account: {
    runs: "Task";
    args: Record<string, never>;
    result: null;
  };
  export_save: {
    runs: "Task";
    args: {
      readonly suggestedName: string;
      readonly kind: string;
      readonly contentBase64: string;
    };
    result: string | null;
  };
  dialog_alert: {
    runs: "Sync";
    args: {
      readonly message: string;
    };
    result: null;
  };
  dialog_confirm: {
    runs: "Sync";
    args: {
      readonly message: string;
    };
    result: boolean;
  };
  dialog_open: {
    runs: "Task";
    args: {
      readonly title?: string | null;
      readonly filters?: readonly FileFilter[] | null;
    };
    result: string | null;
  };
  link_open: {
    runs: "Sync";
    args: {
      readonly address: string;
    };
    result: null;
  };
  clipboard_write: {
    runs: "Sync";
    args: {
      readonly text: string;
      readonly html?: string | null;
    };
    result: null;
  };
  recogniser_state: {
    runs: "Sync";
    args: Record<string, never>;
    result: RecogniserState;
  };
  recogniser_download: {
    runs: "Task";
    args: Record<string, never>;
    result: RecogniserState;
  };
  recogniser_cancel: {
    runs: "Sync";
    args: Record<string, never>;
    result: boolean;
  };
  recogniser_install_folder: {
    runs: "Task";
    args: Record<string, never>;
    result: RecogniserState | null;
  };
}

export type HostCommandName = keyof HostCommands;

/** The engine methods the interface may send through `engine_request`. */
export interface EngineMethods {
  "ping": {
    params: Record<string, never>;
    result: Pong;
  };
  "hardware.detect": {
    params: Record<string, never>;
    result: Hardware;
  };
  "privacy.scanText": {
    params: {
      readonly text: string;
      readonly mode?: string | null;
      readonly style?: string | null;
      readonly protectedTerms?: readonly string[] | null;
    };
    result: ScanResult;
  };
  "privacy.keepInClear": {
    params: {
      readonly scanId: string;
      readonly placeholders: readonly string[];
    };
    result: KeptInClear;
  };
  "privacy.sanitise": {
    params: {
      readonly scanId: string;
      readonly text: string;
    };
    result: SanitisedText;
  };
  "privacy.verifyOutbound": {
    params: {
      readonly text: string;
    };
    result: VerificationVerdict;
  };
  "privacy.closeScan": {
    params: {
      readonly scanId: string;
    };
    result: Closed;
  };
  "context.build": {
    params: {
      readonly query: string;
      readonly workspaceId: string | null;
      readonly documentContext?: readonly string[] | null;
      readonly documents?: readonly ContextDocument[] | null;
    };
    result: ContextBuildReply;
  };
  "memory.remember": {
    params: {
      readonly content: string;
      readonly workspaceId: string | null;
      readonly source: string;
      readonly confidence?: number | null;
    };
    result: unknown;
  };
  "memory.search": {
    params: {
      readonly text?: string | null;
      readonly limit?: number | null;
    };
    result: Memories;
  };
  "memory.pin": {
    params: {
      readonly memoryId: string;
      readonly pinned: boolean;
    };
    result: unknown;
  };
  "memory.edit": {
    params: {
      readonly memoryId: string;
      readonly content: string;
    };
    result: unknown;
  };
  "memory.forget": {
    params: {
      readonly memoryId: string;
    };
    result: unknown;
  };
  "memory.forgetWorkspace": {
    params: {
      readonly workspaceId: string | null;
    };
    result: unknown;
  };
  "summary.text": {
    params: {
      readonly text: string;
      readonly sentences?: number | null;
    };
    result: Summary;
  };
  "recogniser.status": {
    params: Record<string, never>;
    result: RecogniserStatus;
  };
}

export type EngineMethodName = keyof EngineMethods;

/** Carries one call to the host; fails with the host's failure value unchanged. */
export type BridgeSend = <T>(command: HostCommandName, args?: object) => Promise<T>;

/** One function per host command, each taking the table's arguments. */
export function makeHostClient(send: BridgeSend) {
  return {
    workspace_list: () => send<HostCommands["workspace_list"]["result"]>("workspace_list"),
    workspace_save: (args: HostCommands["workspace_save"]["args"]) =>
      send<HostCommands["workspace_save"]["result"]>("workspace_save", args),
    workspace_delete: (args: HostCommands["workspace_delete"]["args"]) =>
      send<HostCommands["workspace_delete"]["result"]>("workspace_delete", args),
    conversation_list: () => send<HostCommands["conversation_list"]["result"]>("conversation_list"),
    conversation_save: (args: HostCommands["conversation_save"]["args"]) =>
      send<HostCommands["conversation_save"]["result"]>("conversation_save", args),
    conversation_delete: (args: HostCommands["conversation_delete"]["args"]) =>
      send<HostCommands["conversation_delete"]["result"]>("conversation_delete", args),
    conversation_append_turn: (args: HostCommands["conversation_append_turn"]["args"]) =>
      send<HostCommands["conversation_append_turn"]["result"]>("conversation_append_turn", args),
    conversation_delete_turns: (args: HostCommands["conversation_delete_turns"]["args"]) =>
      send<HostCommands["conversation_delete_turns"]["result"]>("conversation_delete_turns", args),
    conversation_turns: (args: HostCommands["conversation_turns"]["args"]) =>
      send<HostCommands["conversation_turns"]["result"]>("conversation_turns", args),
    conversation_search: (args: HostCommands["conversation_search"]["args"]) =>
      send<HostCommands["conversation_search"]["result"]>("conversation_search", args),
    protected_terms_save: (args: HostCommands["protected_terms_save"]["args"]) =>
      send<HostCommands["protected_terms_save"]["result"]>("protected_terms_save", args),
    protected_terms_load: (args: HostCommands["protected_terms_load"]["args"]) =>
      send<HostCommands["protected_terms_load"]["result"]>("protected_terms_load", args),
    setting_write: (args: HostCommands["setting_write"]["args"]) =>
      send<HostCommands["setting_write"]["result"]>("setting_write", args),
    setting_read: (args: HostCommands["setting_read"]["args"]) =>
      send<HostCommands["setting_read"]["result"]>("setting_read", args),
    global_scope_name: () => send<HostCommands["global_scope_name"]["result"]>("global_scope_name"),
    installation_identity: () => send<HostCommands["installation_identity"]["result"]>("installation_identity"),
    engine_request: (args: HostCommands["engine_request"]["args"]) =>
      send<HostCommands["engine_request"]["result"]>("engine_request", args),
    chat_scan: (args: HostCommands["chat_scan"]["args"]) =>
      send<HostCommands["chat_scan"]["result"]>("chat_scan", args),
    chat_restore: (args: HostCommands["chat_restore"]["args"]) =>
      send<HostCommands["chat_restore"]["result"]>("chat_restore", args),
    protected_terms_in_effect: (args: HostCommands["protected_terms_in_effect"]["args"]) =>
      send<HostCommands["protected_terms_in_effect"]["result"]>("protected_terms_in_effect", args),
    document_begin: (args: HostCommands["document_begin"]["args"]) =>
      send<HostCommands["document_begin"]["result"]>("document_begin", args),
    document_rescan: (args: HostCommands["document_rescan"]["args"]) =>
      send<HostCommands["document_rescan"]["result"]>("document_rescan", args),
    document_commit: (args: HostCommands["document_commit"]["args"]) =>
      send<HostCommands["document_commit"]["result"]>("document_commit", args),
    document_list: (args: HostCommands["document_list"]["args"]) =>
      send<HostCommands["document_list"]["result"]>("document_list", args),
    document_delete: (args: HostCommands["document_delete"]["args"]) =>
      send<HostCommands["document_delete"]["result"]>("document_delete", args),
    document_cancel: () => send<HostCommands["document_cancel"]["result"]>("document_cancel"),
    command_assess: (args: HostCommands["command_assess"]["args"]) =>
      send<HostCommands["command_assess"]["result"]>("command_assess", args),
    command_run: (args: HostCommands["command_run"]["args"]) =>
      send<HostCommands["command_run"]["result"]>("command_run", args),
    own_key_list: () => send<HostCommands["own_key_list"]["result"]>("own_key_list"),
    own_key_check: (args: HostCommands["own_key_check"]["args"]) =>
      send<HostCommands["own_key_check"]["result"]>("own_key_check", args),
    own_key_save: (args: HostCommands["own_key_save"]["args"]) =>
      send<HostCommands["own_key_save"]["result"]>("own_key_save", args),
    own_key_remove: (args: HostCommands["own_key_remove"]["args"]) =>
      send<HostCommands["own_key_remove"]["result"]>("own_key_remove", args),
    own_key_complete: (args: HostCommands["own_key_complete"]["args"]) =>
      send<HostCommands["own_key_complete"]["result"]>("own_key_complete", args),
    auth_sign_in: (args: HostCommands["auth_sign_in"]["args"]) =>
      send<HostCommands["auth_sign_in"]["result"]>("auth_sign_in", args),
    auth_sign_up: (args: HostCommands["auth_sign_up"]["args"]) =>
      send<HostCommands["auth_sign_up"]["result"]>("auth_sign_up", args),
    auth_confirm_sign_up: (args: HostCommands["auth_confirm_sign_up"]["args"]) =>
      send<HostCommands["auth_confirm_sign_up"]["result"]>("auth_confirm_sign_up", args),
    auth_resend_code: (args: HostCommands["auth_resend_code"]["args"]) =>
      send<HostCommands["auth_resend_code"]["result"]>("auth_resend_code", args),
    auth_forgot_password: (args: HostCommands["auth_forgot_password"]["args"]) =>
      send<HostCommands["auth_forgot_password"]["result"]>("auth_forgot_password", args),
    auth_reset_password: (args: HostCommands["auth_reset_password"]["args"]) =>
      send<HostCommands["auth_reset_password"]["result"]>("auth_reset_password", args),
    auth_identity_token: () => send<HostCommands["auth_identity_token"]["result"]>("auth_identity_token"),
    auth_restore: () => send<HostCommands["auth_restore"]["result"]>("auth_restore"),
    auth_sign_out: () => send<HostCommands["auth_sign_out"]["result"]>("auth_sign_out"),
    auth_close_account: () => send<HostCommands["auth_close_account"]["result"]>("auth_close_account"),
    export_save: (args: HostCommands["export_save"]["args"]) =>
      send<HostCommands["export_save"]["result"]>("export_save", args),
    dialog_alert: (args: HostCommands["dialog_alert"]["args"]) =>
      send<HostCommands["dialog_alert"]["result"]>("dialog_alert", args),
    dialog_confirm: (args: HostCommands["dialog_confirm"]["args"]) =>
      send<HostCommands["dialog_confirm"]["result"]>("dialog_confirm", args),
    dialog_open: (args: HostCommands["dialog_open"]["args"]) =>
      send<HostCommands["dialog_open"]["result"]>("dialog_open", args),
    link_open: (args: HostCommands["link_open"]["args"]) =>
      send<HostCommands["link_open"]["result"]>("link_open", args),
    clipboard_write: (args: HostCommands["clipboard_write"]["args"]) =>
      send<HostCommands["clipboard_write"]["result"]>("clipboard_write", args),
    recogniser_state: () => send<HostCommands["recogniser_state"]["result"]>("recogniser_state"),
    recogniser_download: () => send<HostCommands["recogniser_download"]["result"]>("recogniser_download"),
    recogniser_cancel: () => send<HostCommands["recogniser_cancel"]["result"]>("recogniser_cancel"),
    recogniser_install_folder: () => send<HostCommands["recogniser_install_folder"]["result"]>("recogniser_install_folder"),
  };
}

export type HostClient = ReturnType<typeof makeHostClient>;
