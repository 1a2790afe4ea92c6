/**
 * The versions of the current legal documents. Changing a document's text means changing its
 * version here, which asks everyone to accept again.
 */
export const currentLegalVersions = {
  terms: "2026-12-09",
  privacy: "2026-12-10",
} as const;

export const legalTitles = {
  terms: "Terms of Service",
  privacy: "Privacy Notice",
} as const;

/** Where questions, requests and complaints about the account and its data go. */
export const supportEmail = "support@tessaline.app";
