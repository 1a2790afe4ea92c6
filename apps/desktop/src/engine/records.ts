// The records the local engine's replies carry, as the bridge's table declares them.
export type {
  BuiltContext,
  ContextBuildReply,
  ContextPack,
  Disposition,
  EngineMode,
  ExtractedDocument,
  Hardware,
  Memory,
  ProcessedDocument,
  Redaction,
  ScanResult,
  ScanRouting,
  VerificationVerdict,
} from "@tessaline/contracts";
