#pragma once
// Semantic versions ("MAJOR.MINOR.PATCH", an optional "-pre.release" and "+build") and their
// order of precedence, which decides whether an offered version is newer than the running one.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;  // empty for a release; build metadata is dropped
};

// nullopt unless the text is a well-formed semantic version (no leading zeros in numbers, no
// "v" prefix, no empty identifiers).
std::optional<SemanticVersion> parseSemanticVersion(std::string_view text);

// Precedence: numbers first, then a pre-release sorts before its release; pre-release
// identifiers compare numerically when both are numbers, numbers before words, and a longer
// list wins a tie. Build metadata never counts.
std::strong_ordering compareVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace tessaline
