/*
 * Reads the built-in model table into a manifest whose strings can be used as path parts.
 * readRecogniserManifest accepts the table whole or not at all, and recogniserManifest keeps the
 * one parsed copy for the life of the process.
 */
#include "recogniser/recogniser_manifest.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string_view>

namespace tessaline {

extern const char* const kRecogniserModelJson;

namespace {

bool isPlainName(std::string_view s) {
  // Refusing a leading dot also rules out "." and "..", and the character set below has no slash,
  // so a name cannot leave its folder.
  if (s.empty() || s.size() > 128 || s.front() == '.') return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

bool isLowerHex(std::string_view s, std::size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The pointer looks into `object` and is valid only while that stays alive and unchanged.
const std::string* textMember(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

std::uintmax_t RecogniserManifest::totalBytes() const {
  std::uintmax_t total = 0;
  for (const ModelFile& f : files) total += f.size;
  return total;
}

std::filesystem::path RecogniserManifest::installedDirectory(
    const std::filesystem::path& dataDir) const {
  // `name` holds a slash, so it adds two folder levels, owner and model.
  return dataDir / "models" / name / revision;
}

std::optional<RecogniserManifest> readRecogniserManifest(const Json& table) {
  if (!table.is_object()) return std::nullopt;
  const std::string* name = textMember(table, "name");
  const std::string* revision = textMember(table, "revision");
  auto files = table.find("files");
  if (!name || !revision || files == table.end() || !files->is_array() || files->empty()) {
    return std::nullopt;
  }
  const std::size_t slash = name->find('/');
  // Only the first slash splits: "a/b/c" gives "a" and "b/c", and the second part fails because a
  // slash is not a plain character.
  if (slash == std::string::npos || !isPlainName(std::string_view(*name).substr(0, slash)) ||
      !isPlainName(std::string_view(*name).substr(slash + 1)) || !isLowerHex(*revision, 40)) {
    return std::nullopt;
  }
  RecogniserManifest manifest{*name, *revision, {}};
  std::set<std::string> seen;
  for (const Json& f : *files) {
    if (!f.is_object()) return std::nullopt;
    const std::string* fileName = textMember(f, "name");
    const std::string* sha = textMember(f, "sha256");
    auto size = f.find("size");
    // An unsigned size too large for int64 turns negative in this conversion and is refused as
    // well. The insert comes last, so only names that passed the other tests are remembered, and a
    // repeated one fails.
    if (!fileName || !sha || size == f.end() || !size->is_number_integer() ||
        size->get<std::int64_t>() < 0 || !isPlainName(*fileName) || !isLowerHex(*sha, 64) ||
        !seen.insert(*fileName).second) {
      return std::nullopt;
    }
    manifest.files.push_back({*fileName, size->get<std::uintmax_t>(), *sha});
  }
  return manifest;
}

const RecogniserManifest& recogniserManifest() {
  static const RecogniserManifest manifest = [] {
    // Parsing without exceptions yields a discarded value for bad text; that is not an object, so
    // it ends in the same logic_error.
    auto read = readRecogniserManifest(Json::parse(kRecogniserModelJson, nullptr, false));
    if (!read) throw std::logic_error("the built-in recogniser manifest is malformed");
    return *read;
  }();
  return manifest;
}

}  // namespace tessaline
