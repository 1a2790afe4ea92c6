#pragma once
// The knowledge base: passages by jurisdiction and domain, and their search.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

// One passage of the knowledge base.
struct KnowledgePassage {
  std::string id;
  std::string title;
  std::optional<std::string> citation;
  std::optional<std::string> url;
  std::string body;
  std::string kind;  // "primary" or "editorial"
  std::string family;
  std::optional<std::string> jurisdiction;  // none: applies in every place
};

nlohmann::json passageWire(const KnowledgePassage& passage);

// The built-in corpus: a few passages per field and place, enough to show retrieval, sources
// and citations working end to end.
const std::vector<KnowledgePassage>& builtinCorpus();

// The passages of `family` for `jurisdiction` (every place when null) that contain at least one
// of `terms`, most matching terms first, corpus order among equals, at most `limit`.
std::vector<KnowledgePassage> retrievePassages(const std::vector<std::string>& terms,
                                               const std::string& family,
                                               const std::optional<std::string>& jurisdiction,
                                               std::size_t limit);

}  // namespace standin
