#pragma once
// The name recogniser's model as the program knows it: the hub model, the one revision it is
// taken at, and every file with the size and SHA-256 it must have. Compiled in from
// packages/contracts/src/recogniser/recogniserModel.json (the engine reads the same file), so a
// download can never be talked into another model or another version of this one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"

namespace tessaline {

struct ModelFile {
  std::string name;  // a plain file name: no folder, no leading dot
  std::uintmax_t size = 0;
  std::string sha256;  // 64 lowercase hexadecimal digits
};

struct RecogniserManifest {
  std::string name;      // "owner/model" on the hub
  std::string revision;  // the commit, 40 lowercase hexadecimal digits
  std::vector<ModelFile> files;

  std::uintmax_t totalBytes() const;
  // Where an installed copy lives under the data directory: models/<owner>/<model>/<revision>.
  std::filesystem::path installedDirectory(const std::filesystem::path& dataDir) const;
};

// The compiled-in manifest, read on first use. Throws std::logic_error when the file built in
// is not a manifest that readRecogniserManifest accepts (a build fault, caught by the tests).
const RecogniserManifest& recogniserManifest();

// nullopt unless every member is present and safe to use in a path and an address: a hub name
// of two parts of letters, digits, ".", "_" and "-" (neither starting with a dot), a 40-digit
// revision, and at least one file, each with a distinct plain name, a size and a 64-digit
// SHA-256.
std::optional<RecogniserManifest> readRecogniserManifest(const Json& table);

}  // namespace tessaline
