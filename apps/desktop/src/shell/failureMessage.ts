/** What a failed operation says to the person: its own message, or the screen's fallback sentence when it has none. */
export function failureMessage(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message ? failure.message : fallback;
}
