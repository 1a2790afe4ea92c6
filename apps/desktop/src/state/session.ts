// The interface's one view of who is signed in. Pure state and operations; SessionProvider
// puts it into React.
import { currentLegalVersions } from "@tessaline/contracts";
import { ApiRejected } from "../clients/apiErrors";
import type { Account, AccountResponse, PlanLimits, ProfileFields } from "../clients/apiTypes";
import { AuthClient, SessionDead, SessionExpired, type AuthClientApi } from "../clients/authClient";
import { installationIdentity as askInstallationIdentity, type InstallationIdentity } from "../clients/installationIdentity";
import { TessalineApi } from "../clients/tessalineApi";

export const HEARTBEAT_MS = 600_000;

export type SessionState =
  | { kind: "restoring" }
  | { kind: "signedOut" }
  | { kind: "signedIn"; account: Account; limits: PlanLimits; consentRequired: boolean };

export const restoreFailedText =
  "Tessaline could not check for your saved session. If you were signed in before, sign in again.";
export const accountNotLoadedText =
  "Tessaline found your saved session but could not load your account just now. Sign in again, or try later.";

export const closedWithFilesLeftText =
  "Your account is closed, but some of its files could not be removed from this computer.";

export interface SessionDeps {
  api: TessalineApi;
  auth: AuthClientApi;
  installationIdentity: () => Promise<InstallationIdentity | null>;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (handle: unknown) => void;
}

export interface SessionSnapshot {
  state: SessionState;
  restoreProblem: string | null;
}

export class Session {
  readonly api: TessalineApi;
  private readonly deps: SessionDeps;
  private snapshot: SessionSnapshot = { state: { kind: "restoring" }, restoreProblem: null };
  // In memory only; never stored, never shown.
  private token: string | null = null;
  private heartbeat: unknown = null;
  private disposed = false;
  private restoring: Promise<void> | null = null;
  private readonly listeners = new Set<(s: SessionSnapshot) => void>();

  constructor(deps: Partial<SessionDeps> = {}) {
    this.deps = {
      api: deps.api ?? new TessalineApi(),
      auth: deps.auth ?? AuthClient,
      installationIdentity: deps.installationIdentity ?? askInstallationIdentity,
      setInterval: deps.setInterval ?? ((fn, ms) => globalThis.setInterval(fn, ms)),
      clearInterval:
        deps.clearInterval ?? ((h) => globalThis.clearInterval(h as ReturnType<typeof globalThis.setInterval>)),
    };
    this.api = this.deps.api;
  }

  get current(): SessionSnapshot {
    return this.snapshot;
  }

  subscribe(listener: (s: SessionSnapshot) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Puts the session to work for whoever shows it: restores once, and keeps the heartbeat while
   * signed in. The returned detach stops the heartbeat and drops the outcome of anything still
   * running. Attaching again after a detach takes up where it left off instead of staying dead,
   * because React's development mode detaches and attaches every provider once on mount; a
   * restore whose outcome was dropped is run again.
   */
  attach(): () => void {
    this.disposed = false;
    if (this.snapshot.state.kind === "signedIn") this.startHeartbeat();
    if (this.snapshot.state.kind === "restoring" && this.restoring === null) void this.restore();
    return () => this.dispose();
  }

  /** Stops the heartbeat and drops the outcome of anything still running. */
  dispose(): void {
    this.disposed = true;
    this.stopHeartbeat();
  }

  private set(next: Partial<SessionSnapshot>): void {
    if (this.disposed) return;
    const wasSignedIn = this.snapshot.state.kind === "signedIn";
    this.snapshot = { ...this.snapshot, ...next };
    const state = this.snapshot.state;
    if (state.kind === "signedIn" && !wasSignedIn) this.startHeartbeat();
    if (state.kind !== "signedIn" && wasSignedIn) this.stopHeartbeat();
    for (const l of this.listeners) l(this.snapshot);
  }

  private enterSignedIn(reply: AccountResponse): void {
    this.set({
      state: { kind: "signedIn", account: reply.account, limits: reply.limits, consentRequired: reply.consentRequired },
    });
  }

  private enterSignedOut(): void {
    this.token = null;
    this.set({ state: { kind: "signedOut" } });
  }

  restore(): Promise<void> {
    if (this.restoring === null) {
      this.restoring = this.restoreOnce().finally(() => {
        this.restoring = null;
      });
    }
    return this.restoring;
  }

  private async restoreOnce(): Promise<void> {
    let token: string | null;
    try {
      token = await this.deps.auth.restore();
    } catch {
      if (this.disposed) return;
      this.set({ state: { kind: "signedOut" }, restoreProblem: restoreFailedText });
      return;
    }
    if (this.disposed) return;
    if (token === null) {
      this.set({ state: { kind: "signedOut" } });
      void this.reportInstallation(null);
      return;
    }
    try {
      await this.loadAccount(token);
    } catch {
      if (this.disposed) return;
      this.set({ state: { kind: "signedOut" }, restoreProblem: accountNotLoadedText });
    }
  }

  private async loadAccount(token: string): Promise<void> {
    const reply = await this.api.currentAccount(token);
    if (this.disposed) return;
    this.token = token;
    this.enterSignedIn(reply);
    void this.reportInstallation(token);
  }

  async adoptIdentityToken(token: string): Promise<void> {
    await this.loadAccount(token);
    this.set({ restoreProblem: null });
  }

  private async reportInstallation(token: string | null): Promise<void> {
    try {
      const identity = await this.deps.installationIdentity();
      if (identity !== null) await this.api.reportInstallation(token, identity);
    } catch {
      // Counting installations is bookkeeping; it never reaches the person.
    }
  }

  private async renew(): Promise<string> {
    try {
      const token = await this.deps.auth.identityToken();
      this.token = token;
      return token;
    } catch (failure) {
      if (failure instanceof SessionDead) {
        this.enterSignedOut();
        throw new SessionExpired();
      }
      throw failure;
    }
  }

  /** Runs a service call with a valid token, renewing once after a 401 or when none is held. */
  async withIdentityToken<T>(call: (token: string) => Promise<T>): Promise<T> {
    if (this.token !== null) {
      try {
        return await call(this.token);
      } catch (failure) {
        if (!(failure instanceof ApiRejected) || failure.status !== 401) throw failure;
      }
    }
    const renewed = await this.renew();
    return call(renewed);
  }

  async updateProfile(fields: ProfileFields): Promise<void> {
    const reply = await this.withIdentityToken((t) => this.api.updateProfile(t, fields));
    this.enterSignedIn(reply);
  }

  async acceptConsent(): Promise<void> {
    const identity = await this.deps.installationIdentity();
    const reply = await this.withIdentityToken((t) =>
      this.api.acceptConsent(
        t,
        {
          termsVersion: currentLegalVersions.terms,
          privacyVersion: currentLegalVersions.privacy,
          confirmedAdult: true,
          installationId: identity?.installationId ?? null,
        },
        identity?.appVersion ?? null,
      ),
    );
    this.enterSignedIn(reply);
  }

  async closeAccount(): Promise<void> {
    await this.withIdentityToken((t) => this.api.closeAccount(t));
    let leftBehind = false;
    try {
      // Its workspaces, documents, conversations, hidden words and memories go with it.
      await this.deps.auth.closeAccount();
    } catch {
      // The account is gone on the service; the local session can only be thrown away.
      leftBehind = true;
      await this.deps.auth.signOut().catch(() => {});
    }
    this.enterSignedOut();
    if (leftBehind) this.set({ restoreProblem: closedWithFilesLeftText });
  }

  async signOut(): Promise<void> {
    await this.deps.auth.signOut();
    this.token = null;
    this.set({ state: { kind: "signedOut" }, restoreProblem: null });
  }

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeat = this.deps.setInterval(() => {
      void this.withIdentityToken((t) => this.reportInstallation(t)).catch(() => {});
    }, HEARTBEAT_MS);
  }

  private stopHeartbeat(): void {
    if (this.heartbeat !== null) this.deps.clearInterval(this.heartbeat);
    this.heartbeat = null;
  }
}
