#pragma once
// What reading one file yields, before it is scanned.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::documents {

// The text of a file as one reader produced it.
struct ExtractedText {
  std::string text;  // UTF-8
  std::string format;
  std::optional<std::int64_t> pageCount;
  bool usedOcr = false;
  std::vector<std::string> degraded;  // sentences for the person
};

// The reader's text together with the file's own details (`ExtractedDocument`).
struct ExtractedDocument {
  std::string filename;
  std::string format;
  std::string sha256;
  std::int64_t sizeBytes = 0;
  std::int64_t characterCount = 0;
  bool usedOcr = false;
  std::optional<std::int64_t> pageCount;
  std::vector<std::string> degraded;
  std::string text;
};

}  // namespace engine::documents
