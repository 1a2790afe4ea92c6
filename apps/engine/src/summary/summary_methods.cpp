/*
 * Registers "summary.text", which reads the text and a sentence count bounded to 1 through 50, 3
 * by default, and returns the result of summarise.
 */
#include "summary/summary_methods.hpp"

#include "base/json_params.hpp"
#include "summary/extractive_summary.hpp"

namespace engine {

void addSummaryMethods(MethodTable& table) {
  table["summary.text"] = [](const Json& p) -> Json {
    const std::string& text = base::requireString(p, "text");
    const std::size_t sentences =
        base::clampedCount(p, "sentences", kDefaultSummarySentences, 1, kMaxRequestedSentences);
    return {{"summary", summarise(text, sentences)}};
  };
}

}  // namespace engine
