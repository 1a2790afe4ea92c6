/*
 * Parses version texts and orders them by semantic-version precedence. The parser cuts the text
 * from the right, first the build part and then the pre-release, until three dot-separated numbers
 * remain. The comparison relies on what the parser enforced, above all that numeric pre-release
 * identifiers carry no leading zeros.
 */
#include "updater/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace tessaline {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool isNumeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

// Accepts "0" but not "01", and gives nullopt for an empty text or a value too large for 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!isNumeric(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Returns at least one part and keeps empty ones: "1..2" gives "1", "" and "2". The validity
// checks rely on this to refuse empty identifiers. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char by) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(by, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// With `numbersWithoutZeros`, "01" is refused while "0" and "01a" pass. Build metadata is checked
// without it, so "+001" is valid.
bool validIdentifiers(const std::vector<std::string_view>& ids, bool numbersWithoutZeros) {
  return std::all_of(ids.begin(), ids.end(), [&](std::string_view id) {
    if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierChar)) return false;
    return !numbersWithoutZeros || !isNumeric(id) || id.size() == 1 || id.front() != '0';
  });
}

}  // namespace

std::optional<SemanticVersion> parseSemanticVersion(std::string_view text) {
  // The build part goes first because it may hold a hyphen: in "1.0.0+a-b" the dash must not start
  // a pre-release.
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    if (!validIdentifiers(split(text.substr(plus + 1), '.'), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::vector<std::string_view> pre;
  // The first dash splits, so "1.0.0-rc-1" has the single identifier "rc-1".
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    pre = split(text.substr(dash + 1), '.');
    if (!validIdentifiers(pre, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]);
  auto minor = number(core[1]);
  auto patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  SemanticVersion v{*major, *minor, *patch, {}};
  for (std::string_view id : pre) v.preRelease.emplace_back(id);
  return v;
}

std::strong_ordering compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // With equal numbers, the side without a pre-release is larger: 1.0.0 comes after 1.0.0-rc.1.
  if (a.preRelease.empty() != b.preRelease.empty()) {
    return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    const std::string& x = a.preRelease[i];
    const std::string& y = b.preRelease[i];
    const bool xNum = isNumeric(x);
    const bool yNum = isNumeric(y);
    if (xNum && yNum) {
      // Compare as numbers of any length: the longer one (without leading zeros) is larger.
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      // Digit strings of equal length sort as text in the same order as their numbers.
      if (auto c = x <=> y; c != 0) return c;
    } else if (xNum != yNum) {
      return xNum ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared identifiers are equal here, so 1.0.0-rc sorts before 1.0.0-rc.1.
  return a.preRelease.size() <=> b.preRelease.size();
}

}  // namespace tessaline
