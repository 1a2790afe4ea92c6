#pragma once
// Read-only view of a ZIP archive held in memory (Word, Excel, PowerPoint and OpenDocument
// files are ZIP archives). Expansion is bounded so a small file cannot unpack into gigabytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace engine::documents {

struct ZipLimits {
  std::uint64_t maxTotalBytes = 512ULL * 1024 * 1024;   // everything read from one archive
  std::uint64_t maxEntryBytes = 256ULL * 1024 * 1024;   // one member
  std::uint64_t maxRatio = 200;                         // expanded ÷ compressed, once past ...
  std::uint64_t ratioFloorBytes = 16ULL * 1024 * 1024;  // ... this many expanded bytes
  // Text a reader makes from the archive, as a multiple of the bytes it unpacked, once past
  // the floor: parts that refer to other parts many times must not multiply the text.
  std::uint64_t maxTextRatio = 8;
  std::uint64_t textFloorBytes = 32ULL * 1024 * 1024;
};

class ZipArchive {
 public:
  // Throws ReadingFailure with `damaged` when the bytes are not a readable archive. The
  // bytes must outlive the archive.
  ZipArchive(const std::string& bytes, const char* damaged, ZipLimits limits = {});
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  std::vector<std::string> names() const;
  bool has(const std::string& name) const;
  // The member's bytes, or nothing when it is absent. Throws ReadingFailure for a damaged
  // member or one that unpacks past the limits.
  std::optional<std::string> read(const std::string& name);
  // Throws ReadingFailure when `textBytes` of text is out of proportion to what was unpacked.
  // Readers call it as their text grows.
  void checkTextSize(std::size_t textBytes) const;

 private:
  zip* archive_ = nullptr;
  const char* damaged_;
  ZipLimits limits_;
  std::uint64_t totalRead_ = 0;
};

// Resolves a relationship target against the folder of the part that names it
// ("word/document.xml" + "media/a.png" → "word/media/a.png"; "/ppt/x.xml" → "ppt/x.xml").
std::string resolvePartPath(const std::string& fromPart, const std::string& target);

}  // namespace engine::documents
