// The legal documents a person accepts before using Tessaline: title, version and Markdown text.
import { currentLegalVersions, legalTitles } from "./legalVersions";
import { privacyNoticeText } from "./privacyNotice";
import { termsOfServiceText } from "./termsOfService";

export type LegalDocumentKey = keyof typeof currentLegalVersions;

export interface LegalDocument {
  readonly title: string;
  readonly version: string;
  /** Markdown, opening with a first-level heading that names the product and the document. */
  readonly text: string;
}

export const currentLegalDocuments: Readonly<Record<LegalDocumentKey, LegalDocument>> = {
  terms: { title: legalTitles.terms, version: currentLegalVersions.terms, text: termsOfServiceText },
  privacy: { title: legalTitles.privacy, version: currentLegalVersions.privacy, text: privacyNoticeText },
};

/** The text without its leading first-level heading and the blank lines after it. */
export function legalBodyOf(text: string): string {
  return text.replace(/^# [^\n]*\n(\s*\n)*/, "");
}
