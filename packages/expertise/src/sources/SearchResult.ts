/** One web search result from a trusted site: only its title and snippet are ever read. */
export interface SearchResult {
  readonly title: string;
  readonly url: string;
  readonly snippet: string;
}
