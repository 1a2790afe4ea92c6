/** What a failed operation says to the person: its own message, or the screen's fallback sentence when it has none. */
export function failureMessage(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message ? failure.message : fallback;
}

/**
 * The words a failure carries, whatever shape it came in (an Error, or the host's {code, message});
 * null when it has none, so each caller picks its own fallback.
 */
export function failureWords(failure: unknown): string | null {
  if (failure !== null && typeof failure === "object" && "message" in failure) {
    const { message } = failure as { message: unknown };
    if (typeof message === "string" && message.trim() !== "") return message;
  }
  return null;
}
