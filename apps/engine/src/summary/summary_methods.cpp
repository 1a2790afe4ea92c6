#include "summary/summary_methods.hpp"

#include "context/method_params.hpp"
#include "summary/extractive_summary.hpp"

namespace engine {

void addSummaryMethods(MethodTable& table) {
  table["summary.text"] = [](const Json& p) -> Json {
    const std::string& text = method_params::text(p, "text", "the text to summarise");
    const std::size_t sentences = method_params::clampedCount(
        p, "sentences", kDefaultSummarySentences, 1, kMaxRequestedSentences);
    return {{"summary", summarise(text, sentences)}};
  };
}

}  // namespace engine
