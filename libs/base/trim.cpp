/*
 * Finds the outermost characters that are not white space and returns the view between them, which
 * shares the caller's storage.
 */
#include "base/trim.hpp"

namespace tessaline::base {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kAsciiSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kAsciiSpace);
  return text.substr(first, last - first + 1);
}

std::string trimmed(std::string_view text) {
  return std::string(trim(text));
}

}  // namespace tessaline::base
