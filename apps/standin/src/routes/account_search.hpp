#pragma once
// Web search on behalf of one account, for own-key answers and managed answers alike.

#include <optional>
#include <string>
#include <vector>

#include "auth/identity.hpp"
#include "routes/service_context.hpp"

namespace standin {

// The results for `queries`, up to `perQuery` each, limited to the allowlist of the family and
// place: the service decides the allowlist itself, so no caller can widen it. Each call counts
// once against the account's daily limit. Throws ApiError "search_unavailable" (503 when search
// is not set up, 429 when the day's searches are used up).
std::vector<SearchResult> searchForAccount(ServiceContext& context, const Identity& identity,
                                           const std::vector<std::string>& queries,
                                           const std::string& family,
                                           const std::optional<std::string>& jurisdiction,
                                           std::size_t perQuery);

}  // namespace standin
