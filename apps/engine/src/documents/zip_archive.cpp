/*
 * Opens a ZIP archive from memory through libzip and hands out its members by name. Every byte
 * unpacked adds to one running total, which limits further reads and also sets how much text a
 * reader may build, so members must be read before the text made from them is checked. Failures
 * are thrown as ReadingFailure. Paths written in one part are turned into plain member names by a
 * separate function that needs no archive.
 */
#include "documents/zip_archive.hpp"

#include <zip.h>

#include <algorithm>

#include "documents/reading_failure.hpp"

namespace engine::documents {

// The damaged text is kept as a pointer, so it must live as long as the archive.
ZipArchive::ZipArchive(const std::string& bytes, const char* damaged, ZipLimits limits)
    : damaged_(damaged), limits_(limits) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (src == nullptr) {
    zip_error_fini(&err);
    throw ReadingFailure(damaged_);
  }
  archive_ = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (archive_ == nullptr) {
    // libzip takes over the source only when opening succeeds. The destructor does not run after a
    // throw from here, so the source is freed by hand.
    zip_source_free(src);
    throw ReadingFailure(damaged_);
  }
}

ZipArchive::~ZipArchive() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::vector<std::string> ZipArchive::names() const {
  std::vector<std::string> out;
  const zip_int64_t n = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0)) {
      out.emplace_back(name);
    }
  }
  return out;
}

bool ZipArchive::has(const std::string& name) const {
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::optional<std::string> ZipArchive::read(const std::string& name) {
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
    throw ReadingFailure(damaged_);
  }
  // Checked before opening the member, so that an encrypted file gets its own message and not the
  // one for damage.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
    throw ReadingFailure(sentences::kEncryptedOffice);
  }
  const std::uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) throw ReadingFailure(damaged_);
  std::string out;
  char buffer[65536];
  // The sizes in the archive's directory are not trusted: bytes are counted as they come.
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_fclose(file);
      throw ReadingFailure(damaged_);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    totalRead_ += static_cast<std::uint64_t>(n);
    const bool tooMuch = out.size() > limits_.maxEntryBytes || totalRead_ > limits_.maxTotalBytes;
    // With the default limits, a member of 100,000 compressed bytes may grow to 20,000,000. For
    // one of 50,000 the ratio allows only 10,000,000, so the 16 MiB floor decides. An unknown
    // compressed size counts as 1.
    const bool tooDense = out.size() > limits_.ratioFloorBytes &&
                          out.size() > limits_.maxRatio * std::max<std::uint64_t>(compressed, 1);
    if (tooMuch || tooDense) {
      zip_fclose(file);
      throw ReadingFailure(sentences::kZipBomb);
    }
  }
  zip_fclose(file);
  return out;
}

void ZipArchive::checkTextSize(std::size_t textBytes) const {
  // By default, 5 MiB unpacked allows 40 MiB of text, while 1 MiB unpacked still allows the 32 MiB
  // floor.
  if (textBytes > limits_.textFloorBytes && textBytes > limits_.maxTextRatio * totalRead_) {
    throw ReadingFailure(sentences::kRepeatedParts);
  }
}

std::string resolvePartPath(const std::string& fromPart, const std::string& target) {
  std::string joined;
  if (!target.empty() && target[0] == '/') {
    joined = target.substr(1);
  } else {
    const auto slash = fromPart.find_last_of('/');
    joined = (slash == std::string::npos ? std::string() : fromPart.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    const auto end = joined.find('/', start);
    const std::string part =
        joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Steps up one folder; at the root there is nothing to remove and the step is ignored.
    // "xl/workbook.xml" with "../docProps/a.xml" gives "docProps/a.xml".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

}  // namespace engine::documents
