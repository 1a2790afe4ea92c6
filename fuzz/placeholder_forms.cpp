// Placeholders in a model's answer, which is text from outside: whatever the answer holds, the
// finder reports only placeholders the caller knows, in order, without overlaps and inside the
// text, an exact form is exactly its placeholder, and putting each found placeholder back in its
// exact form finds the same placeholders again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "base/placeholder_forms.hpp"

namespace {

const std::set<std::string, std::less<>> kKnown = {
    "[PERSON_001]", "[ORG_002]", "[ACCOUNT_NUMBER_001]", "[EMAIL_3fa2b1c0d4e5_001]"};

bool known(std::string_view p) {
  return kKnown.count(p) > 0;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto found = tessaline::base::findPlaceholders(text, known);
  std::size_t at = 0;
  std::string exact;
  for (const auto& f : found) {
    check(f.begin >= at && f.begin < f.end && f.end <= text.size());
    check(known(f.placeholder) && tessaline::base::isPlaceholderToken(f.placeholder));
    if (f.form == tessaline::base::PlaceholderForm::exact)
      check(text.substr(f.begin, f.end - f.begin) == f.placeholder);
    exact.append(text, at, f.begin - at);
    exact += f.placeholder;
    at = f.end;
  }
  exact.append(text, at, std::string_view::npos);
  std::multiset<std::string> before;
  for (const auto& f : found) before.insert(f.placeholder);
  std::multiset<std::string> after;
  for (const auto& f : tessaline::base::findPlaceholders(exact, known)) after.insert(f.placeholder);
  // Written whole, each comes back; a neighbour may now read differently, never fewer.
  for (const auto& p : before) check(after.count(p) >= before.count(p));
  return 0;
}
