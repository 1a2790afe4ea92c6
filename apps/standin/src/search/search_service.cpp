/*
 * Loads canned results from a file once and answers queries from memory by shared key words. The
 * constructor leaves the service unavailable when no file is given, and otherwise either loads the
 * complete list or throws. Searching changes no state.
 */
#include "search/search_service.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "knowledge/question_text.hpp"

namespace standin {

SearchService::SearchService(const std::optional<std::filesystem::path>& resultsFile) {
  if (!resultsFile) return;
  std::ifstream in(*resultsFile, std::ios::binary);
  if (!in)
    throw std::runtime_error("the search results file " + resultsFile->string() +
                             " cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, malformed JSON gives a discarded value, which the next check
  // turns into an error.
  const nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
  if (list.is_discarded() || !list.is_array()) {
    throw std::runtime_error("the search results file must hold a JSON list");
  }
  for (const auto& entry : list) {
    // Each contains test must precede its lookup, because reading a missing key from a const JSON
    // object is undefined.
    if (!entry.is_object() || !entry.contains("title") || !entry["title"].is_string() ||
        !entry.contains("url") || !entry["url"].is_string() || !entry.contains("snippet") ||
        !entry["snippet"].is_string()) {
      throw std::runtime_error("each search result needs the strings title, url and snippet");
    }
    results_.push_back({entry["title"], entry["url"], entry["snippet"]});
  }
  // Set last, and also for an empty list: search then counts as available but finds nothing.
  configured_ = true;
}

std::vector<SearchResult> SearchService::search(const std::vector<std::string>& queries,
                                                std::size_t perQuery) const {
  std::vector<SearchResult> found;
  std::set<std::string> urls;
  for (const std::string& query : queries) {
    const std::vector<std::string> terms = keyTerms(query);
    std::size_t taken = 0;
    for (const SearchResult& result : results_) {
      // Results are taken in file order, not ranked, so the earliest matches win.
      if (taken >= perQuery) break;
      const std::vector<std::string> words = keyTerms(result.title + " " + result.snippet, 400);
      const std::set<std::string> present(words.begin(), words.end());
      bool matches = false;
      // One shared term is enough. A query without key terms matches nothing.
      for (const std::string& term : terms) matches = matches || present.count(term) != 0;
      if (!matches) continue;
      ++taken;
      // A repeated address is skipped but has already used a place. With perQuery at 2, a query
      // matching A, B and C after A was found earlier adds only B.
      if (urls.insert(result.url).second) found.push_back(result);
    }
  }
  return found;
}

nlohmann::json searchResultWire(const SearchResult& result) {
  return {{"title", result.title}, {"url", result.url}, {"snippet", result.snippet}};
}

}  // namespace standin
