#pragma once
// Word terms for ranking passages, matching memories and scoring sentences.
// A term is a run of ASCII letters, digits and "_" or of any non-ASCII bytes (so words of other
// scripts stay whole), lower-cased (ASCII only) and lightly stemmed so "contracts" finds
// "contract". Terms are compared by a 64-bit hash: cheap enough to run over megabytes per request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using TermHash = std::uint64_t;

// Longer words are cut to this many bytes before hashing; no real word is affected.
inline constexpr std::size_t kMaxTermBytes = 48;

inline bool isTermByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c >= 0x80;
}

// Lower-cases and stems one raw word in place; returns the term's length in `buffer`.
std::size_t normaliseTerm(std::string_view word, char (&buffer)[kMaxTermBytes]);

TermHash hashTerm(std::string_view term);

// Calls f(hash) for every term of the text, in order.
template <typename F>
void forEachTerm(std::string_view text, F&& f) {
  char buffer[kMaxTermBytes];
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    while (i < size && !isTermByte(data[i])) ++i;
    const std::size_t begin = i;
    while (i < size && isTermByte(data[i])) ++i;
    if (i > begin) {
      const std::size_t length = normaliseTerm(text.substr(begin, i - begin), buffer);
      f(hashTerm(std::string_view(buffer, length)));
    }
  }
}

// Common English function words; they carry no meaning for ranking.
bool isStopTerm(TermHash hash);

// The distinct meaningful terms of a text (stop words left out), in first-seen order, at most
// `limit` of them.
std::vector<TermHash> distinctQueryTerms(std::string_view text, std::size_t limit);

}  // namespace engine
