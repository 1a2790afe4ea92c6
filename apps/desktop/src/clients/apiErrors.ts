// The two ways a service call fails: it could not be made, or the service said no.

export class ApiUnavailable extends Error {
  override readonly cause: unknown;
  constructor(cause: unknown) {
    super("Tessaline could not be reached. Check your internet connection and try again.");
    this.name = "ApiUnavailable";
    this.cause = cause;
  }
}

export class ApiRejected extends Error {
  readonly status: number;
  readonly code: string;
  constructor(status: number, code: string, message: string) {
    super(message);
    this.name = "ApiRejected";
    this.status = status;
    this.code = code;
  }
}

const fallbackMessage = "That request did not succeed.";

/** The service's {error: {code, message}} body at the top level, or a generic rejection. */
export function rejectionOf(status: number, payload: unknown): ApiRejected {
  if (payload !== null && typeof payload === "object" && "error" in payload) {
    const error = (payload as { error: unknown }).error;
    if (error !== null && typeof error === "object") {
      const { code, message } = error as { code?: unknown; message?: unknown };
      if (typeof code === "string" && typeof message === "string") {
        return new ApiRejected(status, code, message);
      }
    }
  }
  return new ApiRejected(status, "unexpected_error", fallbackMessage);
}
