// How any failed call to the local engine reaches a screen.

const UNAVAILABLE = "The local processing engine did not respond. Restart Tessaline and try again.";

export class EngineFailure extends Error {
  override readonly name = "EngineFailure";

  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }

  /** Not an error the person caused: the screens show the setup card instead. */
  get isNotInstalled(): boolean {
    return this.code === "engine_not_installed";
  }

  /**
   * The host's {code, message} as a failure; anything else (an argument error's plain text,
   * a broken bridge) reads as an engine that did not respond.
   */
  static from(cause: unknown): EngineFailure {
    if (typeof cause === "object" && cause !== null && "code" in cause && "message" in cause) {
      return new EngineFailure(String(cause.code), String(cause.message));
    }
    return new EngineFailure("engine_unavailable", UNAVAILABLE);
  }
}
