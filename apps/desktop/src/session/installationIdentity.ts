import { invoke } from "../bridge/invoke";

/** This copy of the application as the host reports it. */
export interface InstallationIdentity {
  installationId: string;
  platform: string;
  osVersion: string;
  appVersion: string;
}

let pending: Promise<InstallationIdentity | null> | null = null;

/**
 * Asks the host once per page life; later calls share the same answer. Nothing depends on
 * it, so a failure gives null (kept too) instead of an error.
 */
export function installationIdentity(): Promise<InstallationIdentity | null> {
  pending ??= invoke<InstallationIdentity>("installation_identity").catch(() => null);
  return pending;
}

/** Forgets the kept answer; for tests only. */
export function resetInstallationIdentityForTests(): void {
  pending = null;
}
