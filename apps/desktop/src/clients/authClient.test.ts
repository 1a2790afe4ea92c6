import { beforeEach, describe, expect, it, vi } from "vitest";

// A plain stub rather than a spy: a spy's own bookkeeping of a rejected promise is reported
// as unhandled when the value is not an Error.
const calls: unknown[][] = [];
let answer: () => Promise<unknown> = () => Promise.resolve(null);
const invoke = {
  mockReset: () => {
    calls.length = 0;
    answer = () => Promise.resolve(null);
  },
  mockResolvedValue: (v: unknown) => (answer = () => Promise.resolve(v)),
  mockImplementation: (f: () => Promise<unknown>) => (answer = f),
  mock: { calls },
};
vi.mock("../bridge/invoke", () => ({
  invoke: (...a: unknown[]) => {
    calls.push(a);
    return answer();
  },
}));

import { AuthClient, NeedsConfirmation, SessionDead, SignInFailed } from "./authClient";

beforeEach(() => invoke.mockReset());

describe("AuthClient", () => {
  it("sends each command with its arguments and answers the token", async () => {
    invoke.mockResolvedValue({ identityToken: "tok" });
    expect(await AuthClient.signIn("a@b.c", "pw")).toBe("tok");
    expect(await AuthClient.confirmSignUp("a@b.c", "123456", "pw")).toBe("tok");
    expect(await AuthClient.resetPassword("a@b.c", "654321", "pw2")).toBe("tok");
    expect(invoke.mock.calls).toEqual([
      ["auth_sign_in", { email: "a@b.c", password: "pw" }],
      ["auth_confirm_sign_up", { email: "a@b.c", code: "123456", password: "pw" }],
      ["auth_reset_password", { email: "a@b.c", code: "654321", password: "pw2" }],
    ]);
  });

  it("turns each command error into its kind with the host's message", async () => {
    const cases: [unknown, new (m: string) => Error, string][] = [
      [{ code: "needs_confirmation", message: "Check your email for a code." }, NeedsConfirmation, "Check your email for a code."],
      [{ code: "sign_in_failed", message: "That email or password is not right." }, SignInFailed, "That email or password is not right."],
      [{ code: "unreachable", message: "" }, SignInFailed, "That did not work just now. Please try again."],
      ["invalid args `email` for command `auth_sign_in`: x", SignInFailed, "invalid args `email` for command `auth_sign_in`: x"],
      [new TypeError("Failed to fetch"), SignInFailed, "That did not work just now. Please try again."],
    ];
    for (const [failure, kind, message] of cases) {
      invoke.mockImplementation(() => Promise.reject(failure));
      const error = await AuthClient.signIn("a@b.c", "pw").then(
        () => null,
        (e: unknown) => e,
      );
      expect(error).toBeInstanceOf(kind);
      expect((error as Error).message).toBe(message);
    }
  });

  it("reads a dead session from identityToken and passes restore failures unchanged", async () => {
    invoke.mockImplementation(() => Promise.reject({ code: "signed_out", message: "gone" }));
    await expect(AuthClient.identityToken()).rejects.toBeInstanceOf(SessionDead);
    const failure = { code: "restore_unreachable", message: "x" };
    invoke.mockImplementation(() => Promise.reject(failure));
    await expect(AuthClient.restore()).rejects.toBe(failure);
  });

  it("counts signedIn without a token as no session", async () => {
    invoke.mockResolvedValue({ signedIn: true });
    expect(await AuthClient.restore()).toBeNull();
  });
});
