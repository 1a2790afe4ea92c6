// A real Session over fake service and sign-in clients, for screens tested without a host.
import { vi } from "vitest";
import type { AccountResponse } from "../clients/apiTypes";
import type { AuthClientApi } from "../clients/authClient";
import { Session } from "./session";
import type { TessalineApi } from "../clients/tessalineApi";

export function accountReply(overrides: Partial<AccountResponse["account"]> = {}, consentRequired = false): AccountResponse {
  return {
    account: {
      id: "a1",
      email: "ana@example.com",
      displayName: "Ana",
      occupation: null,
      occupationId: null,
      jurisdiction: null,
      jurisdictionRegion: null,
      onboardedAt: "2026-12-01T09:00:00+00:00",
      status: "active",
      plan: "free",
      ...overrides,
    },
    limits: { freeCreditMicros: 5_000_000, byokAllowed: false },
    consentRequired,
  };
}

export function testSession(reply: AccountResponse = accountReply()) {
  const api = {
    currentAccount: vi.fn().mockResolvedValue(reply),
    updateProfile: vi.fn().mockResolvedValue(reply),
    acceptConsent: vi.fn().mockResolvedValue({ ...reply, consentRequired: false }),
    closeAccount: vi.fn(),
    reportInstallation: vi.fn().mockResolvedValue(undefined),
    usage: vi.fn().mockResolvedValue({
      usage: { creditRemainingMicros: 4_200_000, lifetimeCostMicros: 800_000 },
      limits: { freeCreditMicros: 5_000_000 },
    }),
  };
  const auth = {
    restore: vi.fn().mockResolvedValue("tok-1"),
    identityToken: vi.fn().mockResolvedValue("tok-2"),
    signOut: vi.fn().mockResolvedValue(undefined),
    closeAccount: vi.fn().mockResolvedValue(undefined),
  };
  const session = new Session({
    api: api as unknown as TessalineApi,
    auth: auth as unknown as AuthClientApi,
    installationIdentity: () => Promise.resolve(null),
    setInterval: () => 0,
    clearInterval: () => {},
  });
  return { session, api, auth };
}
