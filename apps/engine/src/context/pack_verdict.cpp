/*
 * Masks what the standard scan finds, rechecks the masked copy as outbound text and turns the
 * result into a verdict. A recheck that does not come back as "allowed" is returned as it stands,
 * so it outranks the milder "needsReview". A standard exception from any step ends as "blocked".
 */
#include "context/pack_verdict.hpp"

#include <exception>
#include <string>

#include "privacy/scanner.hpp"

namespace engine {

Json verifyPack(std::string_view rendered) {
  try {
    const privacy::ScanOptions options{privacy::Mode::standard, {}};
    const auto findings = privacy::findSensitive(rendered, options);
    std::string after;
    after.reserve(rendered.size());
    std::size_t at = 0;
    bool uncertain = false;
    for (const auto& f : findings) {
      // Copies the clear text between findings. This relies on findings in ascending order without
      // overlap, because `at` jumps to the end of each one.
      after.append(rendered.substr(at, f.start - at));
      after.append("[");
      after.append(privacy::placeholderLabel(f.category));
      // Different values share the number 001, which is enough because this copy is rechecked and
      // then dropped.
      after.append("_001]");
      at = f.end;
      uncertain = uncertain || f.uncertain;
    }
    after.append(rendered.substr(at));

    Json checked = privacy::verifyOutbound(after);
    if (checked.value("outcome", std::string()) != "allowed") return checked;
    if (uncertain) {
      return verdict("needsReview", true,
                     "Some values may be sensitive and will stay hidden unless you choose to send "
                     "them. Check them before sending.");
    }
    return verdict("allowed", true,
                   "Nothing sensitive that the privacy check recognises would leave in clear.");
  } catch (const std::exception&) {
    return verdict("blocked", false,
                   "This request could not be checked for private details, so it cannot be sent. "
                   "Try again, and restart Tessaline if it keeps happening.");
  }
}

}  // namespace engine
