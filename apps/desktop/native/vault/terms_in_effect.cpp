/*
 * Builds one list from two scopes, checking each workspace word against everything gathered so
 * far.
 */
#include "vault/terms_in_effect.hpp"

#include <algorithm>

#include "vault/protected_terms.hpp"

namespace tessaline {

void appendDistinct(std::vector<std::string>& terms, const std::string& term) {
  if (std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(term);
}

std::vector<std::string> termsInEffect(sqlite3* db, const std::optional<std::string>& workspaceId) {
  std::vector<std::string> terms = loadProtectedTerms(db, "global");
  // Global a, c with workspace b, c gives a, c, b: the merged list is not sorted again.
  if (workspaceId) {
    for (const std::string& term : loadProtectedTerms(db, *workspaceId))
      appendDistinct(terms, term);
  }
  return terms;
}

}  // namespace tessaline
