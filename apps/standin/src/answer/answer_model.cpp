/*
 * Estimates tokens from text size and cost from tokens, rounding up at both steps, so 5 bytes
 * count as 2 tokens.
 */
#include "answer/answer_model.hpp"

namespace standin {

long long estimateTokens(const std::string& text) {
  return static_cast<long long>((text.size() + 3) / 4);
}

long long estimateCostMicros(long long inputTokens, long long outputTokens) {
  // In thousandths of a micro, to stay in whole numbers: 1000 tokens in and 200 out give 270000,
  // hence 270 micros.
  const long long thousandths = inputTokens * 150 + outputTokens * 600;
  const long long micros = (thousandths + 999) / 1000;
  return micros < 1 ? 1 : micros;
}

}  // namespace standin
