#pragma once
// Web search for own-key answers, from canned results when given.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct SearchResult {
  std::string title;
  std::string url;
  std::string snippet;
};

// Web search for answers made with the person's own key. This service has no search provider;
// it can be given a file of canned results (a JSON list of {title, url, snippet}) so the
// search path can be exercised offline. Without one, search is unavailable.
class SearchService {
 public:
  // Throws std::runtime_error when the file cannot be read as such a list.
  explicit SearchService(const std::optional<std::filesystem::path>& resultsFile);

  bool available() const { return configured_; }

  // Up to `perQuery` results for each query that share a key word with it; a result appears
  // once however many queries found it.
  std::vector<SearchResult> search(const std::vector<std::string>& queries,
                                   std::size_t perQuery) const;

  static constexpr long long kDailyLimit = 50;

 private:
  bool configured_ = false;
  std::vector<SearchResult> results_;
};

nlohmann::json searchResultWire(const SearchResult& result);

}  // namespace standin
