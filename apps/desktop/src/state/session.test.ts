import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiRejected, ApiUnavailable } from "../clients/apiErrors";
import { SessionDead, SessionExpired, SignInFailed, type AuthClientApi } from "../clients/authClient";
import { HEARTBEAT_MS, Session, accountNotLoadedText, closedWithFilesLeftText, restoreFailedText } from "./session";
import type { TessalineApi } from "../clients/tessalineApi";
import { accountReply } from "./testSession.fixture";

const reply = accountReply({ onboardedAt: null }, true);
const identity = { installationId: "i-1", platform: "linux", osVersion: "Debian", appVersion: "0.1.2" };

function fakeApi() {
  return {
    currentAccount: vi.fn().mockResolvedValue(reply),
    updateProfile: vi.fn(),
    acceptConsent: vi.fn().mockResolvedValue({ ...reply, consentRequired: false }),
    closeAccount: vi.fn().mockResolvedValue(undefined),
    reportInstallation: vi.fn().mockResolvedValue(undefined),
    usage: vi.fn(),
  };
}

function fakeAuth() {
  return {
    restore: vi.fn().mockResolvedValue("tok-1"),
    identityToken: vi.fn().mockResolvedValue("tok-2"),
    signOut: vi.fn().mockResolvedValue(undefined),
    closeAccount: vi.fn().mockResolvedValue(undefined),
  };
}

let api: ReturnType<typeof fakeApi>;
let auth: ReturnType<typeof fakeAuth>;
let timers: { fn: () => void; ms: number }[];
let ask: ReturnType<typeof vi.fn>;

function makeSession() {
  return new Session({
    api: api as unknown as TessalineApi,
    auth: auth as unknown as AuthClientApi,
    installationIdentity: ask as unknown as () => Promise<typeof identity | null>,
    setInterval: (fn, ms) => {
      timers.push({ fn, ms });
      return timers.length;
    },
    clearInterval: (h) => {
      timers.splice((h as number) - 1, 1, { fn: () => {}, ms: -1 });
    },
  });
}

beforeEach(() => {
  api = fakeApi();
  auth = fakeAuth();
  timers = [];
  ask = vi.fn().mockResolvedValue(identity);
});

const live = () => timers.filter((t) => t.ms === HEARTBEAT_MS);

describe("restore at start", () => {
  it("loads the account of the saved session and reports the installation with the token", async () => {
    const s = makeSession();
    expect(s.current.state.kind).toBe("restoring");
    await s.restore();
    expect(s.current.state).toMatchObject({ kind: "signedIn", consentRequired: true });
    await vi.waitFor(() => expect(api.reportInstallation).toHaveBeenCalledWith("tok-1", identity));
    expect(live()).toHaveLength(1);
  });

  it("with no saved session is signed out and counts the installation without a token", async () => {
    auth.restore.mockResolvedValue(null);
    const s = makeSession();
    await s.restore();
    expect(s.current).toEqual({ state: { kind: "signedOut" }, restoreProblem: null });
    await vi.waitFor(() => expect(api.reportInstallation).toHaveBeenCalledWith(null, identity));
    expect(live()).toHaveLength(0);
  });

  it.each([
    ["the check fails", () => auth.restore.mockRejectedValue({ code: "restore_unreachable", message: "x" }), restoreFailedText],
    ["the account does not load", () => api.currentAccount.mockRejectedValue(new ApiUnavailable(null)), accountNotLoadedText],
  ])("says so when %s", async (_, arrange, text) => {
    arrange();
    const s = makeSession();
    await s.restore();
    expect(s.current).toEqual({ state: { kind: "signedOut" }, restoreProblem: text });
  });

  it("drops the outcome when taken down before it finishes", async () => {
    let finish: (t: string) => void = () => {};
    auth.restore.mockReturnValue(new Promise((r) => (finish = r)));
    const s = makeSession();
    const running = s.restore();
    s.dispose();
    finish("tok-1");
    await running;
    expect(s.current.state.kind).toBe("restoring");
    expect(api.currentAccount).not.toHaveBeenCalled();
  });

  it("clears the restore problem when a token is adopted", async () => {
    auth.restore.mockRejectedValue(new Error("offline"));
    const s = makeSession();
    await s.restore();
    await s.adoptIdentityToken("tok-9");
    expect(s.current.restoreProblem).toBeNull();
    expect(s.current.state.kind).toBe("signedIn");
  });
});

describe("withIdentityToken", () => {
  async function signedIn() {
    const s = makeSession();
    await s.restore();
    return s;
  }

  it("renews exactly once after a 401 and fails with the second rejection", async () => {
    const s = await signedIn();
    const second = new ApiRejected(401, "unauthorized", "no");
    const call = vi.fn().mockRejectedValueOnce(new ApiRejected(401, "unauthorized", "no")).mockRejectedValueOnce(second);
    await expect(s.withIdentityToken(call)).rejects.toBe(second);
    expect(auth.identityToken).toHaveBeenCalledTimes(1);
    expect(call.mock.calls).toEqual([["tok-1"], ["tok-2"]]);
  });

  it.each([new ApiRejected(403, "forbidden", "no"), new ApiRejected(500, "unexpected_error", "x"), new ApiUnavailable(null)])(
    "passes %s through without renewing",
    async (failure) => {
      const s = await signedIn();
      await expect(s.withIdentityToken(() => Promise.reject(failure))).rejects.toBe(failure);
      expect(auth.identityToken).not.toHaveBeenCalled();
    },
  );

  it("renews first when no token is held", async () => {
    const s = makeSession();
    const call = vi.fn().mockResolvedValue("ok");
    expect(await s.withIdentityToken(call)).toBe("ok");
    expect(call).toHaveBeenCalledWith("tok-2");
  });

  it("signs out with SessionExpired when the session is dead", async () => {
    const s = await signedIn();
    auth.identityToken.mockRejectedValue(new SessionDead());
    await expect(s.withIdentityToken(() => Promise.reject(new ApiRejected(401, "u", "x")))).rejects.toBeInstanceOf(
      SessionExpired,
    );
    expect(s.current.state.kind).toBe("signedOut");
    expect(live()).toHaveLength(0);
  });

  it("keeps the session when renewal is merely unreachable", async () => {
    const s = await signedIn();
    auth.identityToken.mockRejectedValue(new SignInFailed("Tessaline could not reach the sign-in service."));
    await expect(s.withIdentityToken(() => Promise.reject(new ApiRejected(401, "u", "x")))).rejects.toMatchObject({
      name: "SignInFailed",
      message: "Tessaline could not reach the sign-in service.",
    });
    expect(s.current.state.kind).toBe("signedIn");
  });
});

describe("account operations", () => {
  it("records consent with the current versions, the installation id and the app version", async () => {
    const s = makeSession();
    await s.restore();
    await s.acceptConsent();
    expect(api.acceptConsent).toHaveBeenCalledWith(
      "tok-1",
      { termsVersion: "2026-12-09", privacyVersion: "2026-12-10", confirmedAdult: true, installationId: "i-1" },
      "0.1.2",
    );
    expect(s.current.state).toMatchObject({ consentRequired: false });
    expect(live()).toHaveLength(1);
  });

  it("records consent without an identity when the host cannot say", async () => {
    ask.mockResolvedValue(null);
    const s = makeSession();
    await s.restore();
    await s.acceptConsent();
    expect(api.acceptConsent.mock.calls[0]?.[1]).toMatchObject({ installationId: null });
    expect(api.acceptConsent.mock.calls[0]?.[2]).toBeNull();
  });

  it("adopts the profile the service stored, not the one submitted", async () => {
    const stored = { ...reply, account: { ...reply.account, displayName: "Ana M" } };
    api.updateProfile.mockResolvedValue(stored);
    const s = makeSession();
    await s.restore();
    await s.updateProfile({ displayName: "  Ana M  " });
    expect(s.current.state).toMatchObject({ account: { displayName: "Ana M" } });
  });

  it("closing the account removes its things here and ends signed out, saying so when removing fails", async () => {
    const s = makeSession();
    await s.restore();
    await s.closeAccount();
    expect(auth.closeAccount).toHaveBeenCalledTimes(1);
    expect(auth.signOut).not.toHaveBeenCalled();
    expect(s.current).toMatchObject({ state: { kind: "signedOut" }, restoreProblem: null });

    auth.closeAccount.mockRejectedValue({ code: "vault_error", message: "the vault is busy" });
    auth.signOut.mockRejectedValue(new Error("vault busy"));
    await s.restore();
    await s.closeAccount();
    expect(s.current).toMatchObject({ state: { kind: "signedOut" }, restoreProblem: closedWithFilesLeftText });
  });

  it("closes nothing on this computer when the service does not close the account", async () => {
    api.closeAccount.mockRejectedValue(new Error("offline"));
    const s = makeSession();
    await s.restore();
    await expect(s.closeAccount()).rejects.toThrow("offline");
    expect(auth.closeAccount).not.toHaveBeenCalled();
    expect(s.current.state.kind).toBe("signedIn");
  });

  it("stays signed in when signing out fails", async () => {
    const s = makeSession();
    await s.restore();
    auth.signOut.mockRejectedValue({ code: "vault_error", message: "the vault is busy" });
    await expect(s.signOut()).rejects.toEqual({ code: "vault_error", message: "the vault is busy" });
    expect(s.current.state.kind).toBe("signedIn");
  });
});

describe("heartbeat", () => {
  it("reports every ten minutes while signed in and stops on sign-out", async () => {
    const s = makeSession();
    await s.restore();
    await vi.waitFor(() => expect(api.reportInstallation).toHaveBeenCalledTimes(1));
    live()[0]?.fn();
    await vi.waitFor(() => expect(api.reportInstallation).toHaveBeenCalledTimes(2));
    await s.updateProfile({}).catch(() => {});
    expect(live()).toHaveLength(1);
    await s.signOut();
    expect(live()).toHaveLength(0);
  });

  it("never beats while signed out or restoring", async () => {
    auth.restore.mockResolvedValue(null);
    const s = makeSession();
    expect(live()).toHaveLength(0);
    await s.restore();
    expect(live()).toHaveLength(0);
  });
});
