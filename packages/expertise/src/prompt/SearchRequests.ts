/** The tag a model wraps a search query in: <search>query</search>. */
export const searchTag = "search";

export interface ParsedSearchRequests {
  /** At most the first three non-empty queries, whitespace collapsed. */
  readonly queries: readonly string[];
  /** True when the reply holds at least one query and nothing else. */
  readonly isRequestOnly: boolean;
}

/** How many of a reply's search requests are acted on. */
export const maxQueries = 3;

function requestPattern(): RegExp {
  return new RegExp(`<${searchTag}>([\\s\\S]*?)</${searchTag}>`, "gi");
}

export const SearchRequests = {
  /**
   * A reply that also holds an answer is an answer: its requests are never acted on, so a
   * model cannot stall an answer by asking to search forever.
   */
  parse(reply: string): ParsedSearchRequests {
    const queries: string[] = [];
    for (const match of reply.matchAll(requestPattern())) {
      const query = (match[1] ?? "").replace(/\s+/g, " ").trim();
      if (query !== "") queries.push(query);
    }
    const remainder = reply.replace(requestPattern(), "").trim();
    return { queries: queries.slice(0, maxQueries), isRequestOnly: queries.length > 0 && remainder === "" };
  },

  /** The reply without any search requests, tidied. */
  strip(reply: string): string {
    return reply
      .replace(requestPattern(), "")
      .replace(/(?:\r\n|\r|\n){3,}/g, "\n\n")
      .trim();
  },
};
