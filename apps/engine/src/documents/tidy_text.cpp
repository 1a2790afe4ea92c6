/*
 * Repairs the UTF-8 first, then filters byte by byte and trims the end, so the filter can copy
 * bytes from 0x80 up as parts of well-formed characters.
 */
#include "documents/tidy_text.hpp"

#include "base/utf8.hpp"

namespace engine::documents {

std::string tidyExtractedText(std::string_view text) {
  const std::string valid = tessaline::base::repairUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    if (c == '\r') {
      // Dropped here because the line feed after it is copied on the next turn.
      if (i + 1 < valid.size() && valid[i + 1] == '\n') continue;
      out.push_back('\n');
    } else if (c == '\f' || c == '\v') {
      out.push_back('\n');
    } else if (c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
      if (c != 0x7F) out.push_back(c);
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) {
    out.pop_back();
  }
  return out;
}

}  // namespace engine::documents
