/*
 * Uses up one of the account's daily searches, runs the queries and keeps the results whose
 * address is on the list for the family and jurisdiction. The order matters: an unavailable search
 * is refused before the count is touched, and the count is taken before the search runs, so a call
 * that finds nothing still counts.
 */
#include "routes/account_search.hpp"

#include "expertise/expertise_texts.hpp"
#include "http/api_error.hpp"
#include "store/clock.hpp"

namespace standin {

std::vector<SearchResult> searchForAccount(ServiceContext& context, const Identity& identity,
                                           const std::vector<std::string>& queries,
                                           const std::string& family,
                                           const std::optional<std::string>& jurisdiction,
                                           std::size_t perQuery) {
  if (!context.search->available()) {
    throw ApiError(503, "search_unavailable",
                   "Web search is not set up on this service, so answers rely on "
                   "the knowledge base and the model alone.");
  }
  const std::string today = todayUtc();
  bool allowed = false;
  context.store->update(identity.subject, identity.email, [&](Account& stored) {
    if (stored.searchDay != today) {
      stored.searchDay = today;
      stored.searchesToday = 0;
    }
    // With a limit of 50, a call that reads 49 is allowed and stores 50; the next reads 50 and is
    // refused without raising the count.
    allowed = stored.searchesToday < SearchService::kDailyLimit;
    if (allowed) stored.searchesToday += 1;
  });
  if (!allowed) {
    throw ApiError(429, "search_unavailable",
                   "Today's web searches are used up, so answers rely on the "
                   "knowledge base and the model alone until tomorrow.");
  }
  const std::vector<std::string> domains = searchDomains(family, jurisdiction);
  std::vector<SearchResult> kept;
  for (const SearchResult& result : context.search->search(queries, perQuery)) {
    // The filter runs after the perQuery cap, so a query can end up with fewer results than
    // perQuery even when further matches would have been permitted.
    if (allowedAddress(result.url, domains)) kept.push_back(result);
  }
  return kept;
}

}  // namespace standin
