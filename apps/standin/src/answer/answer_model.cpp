#include "answer/answer_model.hpp"

namespace standin {

long long estimate_tokens(const std::string& text) {
  return static_cast<long long>((text.size() + 3) / 4);
}

long long estimate_cost_micros(long long input_tokens, long long output_tokens) {
  const long long thousandths = input_tokens * 150 + output_tokens * 600;
  const long long micros = (thousandths + 999) / 1000;
  return micros < 1 ? 1 : micros;
}

}  // namespace standin
