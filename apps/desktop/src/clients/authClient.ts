// A thin layer over the host's sign-in commands that turns their failures into three kinds.
import { host } from "../bridge/host";

const fallback = "That did not work just now. Please try again.";

export class SignInFailed extends Error {
  constructor(message: string) {
    super(message);
    this.name = "SignInFailed";
  }
}

export class NeedsConfirmation extends Error {
  constructor(message: string) {
    super(message);
    this.name = "NeedsConfirmation";
  }
}

export class SessionDead extends Error {
  constructor() {
    super("Your session has ended. Please sign in again.");
    this.name = "SessionDead";
  }
}

export class SessionExpired extends Error {
  constructor() {
    super("You have been signed out. Please sign in again.");
    this.name = "SessionExpired";
  }
}

/**
 * The host's {code, message}. A thrown Error is the bridge itself breaking (a failed fetch, a
 * reply that is not JSON), whose words are not for the person: it gets the general sentence.
 */
function commandError(failure: unknown): { code: string | null; message: string | null } {
  if (failure instanceof Error) return { code: null, message: null };
  if (failure !== null && typeof failure === "object") {
    const { code, message } = failure as { code?: unknown; message?: unknown };
    return {
      code: typeof code === "string" ? code : null,
      message: typeof message === "string" && message.length > 0 ? message : null,
    };
  }
  return { code: null, message: typeof failure === "string" && failure.length > 0 ? failure : null };
}

function signInFailure(failure: unknown): Error {
  const { code, message } = commandError(failure);
  if (code === "needs_confirmation") return new NeedsConfirmation(message ?? fallback);
  return new SignInFailed(message ?? fallback);
}

async function signInCommand<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (failure) {
    throw signInFailure(failure);
  }
}

export const AuthClient = {
  async signIn(email: string, password: string): Promise<string> {
    return (await signInCommand(() => host.auth_sign_in({ email, password }))).identityToken;
  },
  async signUp(email: string, password: string): Promise<void> {
    await signInCommand(() => host.auth_sign_up({ email, password }));
  },
  async confirmSignUp(email: string, code: string, password: string): Promise<string> {
    return (await signInCommand(() => host.auth_confirm_sign_up({ email, code, password }))).identityToken;
  },
  async resendCode(email: string): Promise<void> {
    await signInCommand(() => host.auth_resend_code({ email }));
  },
  async forgotPassword(email: string): Promise<void> {
    await signInCommand(() => host.auth_forgot_password({ email }));
  },
  async resetPassword(email: string, code: string, password: string): Promise<string> {
    return (await signInCommand(() => host.auth_reset_password({ email, code, password }))).identityToken;
  },
  async identityToken(): Promise<string> {
    try {
      return (await host.auth_identity_token()).identityToken;
    } catch (failure) {
      if (commandError(failure).code === "signed_out") throw new SessionDead();
      throw signInFailure(failure);
    }
  },
  /** The token of the saved session, or null when there is none. Failures pass unchanged. */
  async restore(): Promise<string | null> {
    const reply = await host.auth_restore();
    return reply.signedIn && typeof reply.identityToken === "string" ? reply.identityToken : null;
  },
  async signOut(): Promise<void> {
    await host.auth_sign_out();
  },
  /** Once the service has closed the account: signs out and removes its things from this computer. */
  async closeAccount(): Promise<void> {
    await host.auth_close_account();
  },
};

export type AuthClientApi = typeof AuthClient;
