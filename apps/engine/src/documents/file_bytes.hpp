#pragma once
// Reads the file the person chose, refusing anything that is not an ordinary, readable file
// of a sensible size.
#include <cstdint>
#include <string>

namespace engine::documents {

inline constexpr std::int64_t kMaxDocumentBytes = 200LL * 1024 * 1024;

struct FileBytes {
  std::string filename;  // the part of the path after the last "/" or "\"
  std::string bytes;
};

// Throws ReadingFailure with a sentence for a missing, unreadable, special, empty or
// oversized file.
FileBytes readDocumentFile(const std::string& path);

// Lowercase hexadecimal SHA-256 of the bytes.
std::string sha256Hex(const std::string& bytes);

}  // namespace engine::documents
