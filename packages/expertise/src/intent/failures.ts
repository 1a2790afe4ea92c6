/** Searching is not possible for this answer; the message is shown under the answer. */
export class SearchUnavailable extends Error {
  override readonly name = "SearchUnavailable";
}

/** A model that answered with nothing at all. */
export class EmptyAnswer extends Error {
  override readonly name = "EmptyAnswer";
  constructor() {
    super("The AI model returned no answer. Try again in a moment.");
  }
}
