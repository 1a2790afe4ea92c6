// Where the flow that adds a document stands: choosing a file, saying where it goes and how
// carefully it is read, reading it, and reviewing the sanitised preview until it is saved.
import type { ExtractedDocument, ScanResult } from "../../engine/records";

export type Stage =
  | { readonly kind: "idle" }
  | { readonly kind: "confirming"; readonly path: string; readonly fileName: string }
  | { readonly kind: "processing"; readonly fileName: string }
  | {
      readonly kind: "review";
      readonly fileName: string;
      readonly document: ExtractedDocument;
      readonly scan: ScanResult;
      readonly saved: boolean;
      readonly termsVersion: number;
    };
