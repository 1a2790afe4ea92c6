import type { InstallationIdentity } from "@tessaline/contracts";
import { host } from "../bridge/host";

/** This copy of the application as the host reports it. */
export type { InstallationIdentity };

let pending: Promise<InstallationIdentity | null> | null = null;

/**
 * Asks the host once per page life; later calls share the same answer. Nothing depends on
 * it, so a failure gives null (kept too) instead of an error.
 */
export function installationIdentity(): Promise<InstallationIdentity | null> {
  pending ??= host.installation_identity().catch(() => null);
  return pending;
}

/** Forgets the kept answer; for tests only. */
export function resetInstallationIdentityForTests(): void {
  pending = null;
}
