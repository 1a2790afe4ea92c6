// The records the local engine's replies carry, as the interface reads them.

/** A check level, in the engine's own vocabulary; screens translate it into their words. */
export type EngineMode = "fast" | "standard" | "highSecurity" | "enterprise";

export type Disposition = "autoRedact" | "needsReview" | "keepInClear";

/** One hidden value of a scan. */
export interface Redaction {
  readonly start: number;
  readonly end: number;
  readonly category: string;
  /** The text put in the value's place, such as "[PERSON_001]". */
  readonly placeholder: string;
  /** 0 to 1; shown as a whole percentage. */
  readonly confidence: number;
  readonly detector: string;
  readonly disposition: Disposition;
}

export interface ScanRouting {
  readonly mode: string;
  readonly detectorsUsed: readonly string[];
}

/** A scan, kept inside the engine under `scanId` until it is closed. */
export interface ScanResult {
  readonly scanId: string;
  readonly sanitisedText: string;
  readonly redactions: readonly Redaction[];
  readonly needsReview: readonly Redaction[];
  readonly countsByCategory: Readonly<Record<string, number>>;
  readonly routing: ScanRouting;
  /** Sentences saying what could not be done fully. */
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
  /** The full text prepared for the model. */
  readonly rendered: string;
  readonly tokenEstimate?: number;
}

export interface VerificationVerdict {
  readonly outcome: "allowed" | "needsReview" | "blocked";
  readonly mayTransmit: boolean;
  /** A sentence for the person. */
  readonly message: string;
}

export interface BuiltContext {
  readonly pack: ContextPack;
  readonly verification: VerificationVerdict;
}

export interface Memory {
  readonly id: string;
  readonly content: string;
  /** null for Global memory. */
  readonly workspaceId: string | null;
  readonly pinned: boolean;
  readonly observationCount: number;
  /** Where it came from, such as "chat". */
  readonly source: string;
}

export interface Hardware {
  readonly systemClass: string;
  readonly recommendedMode: "fast" | "balanced" | "thorough";
  readonly totalMemoryBytes: number;
  readonly hasGpu: boolean;
}
