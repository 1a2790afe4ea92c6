/*
 * Takes base64 content for a Word or PDF file, checks it, asks for a location and puts the decoded
 * bytes there through a temporary file. exportSave drives the sequence: checkExport turns the
 * input into a CheckedExport, cleanSuggestedName prepares the name the dialog offers,
 * withExtension settles the final path, and writeReplacing stores the bytes. The ExportKind found
 * at the start goes along with the content, so the byte check, dialog filter and extension agree.
 * No state is kept between calls; failures leave as vaultError exceptions, while a cancelled
 * dialog is an empty result.
 */
#include "export/export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "base/base64.hpp"
#include "base/hex.hpp"
#include "base/trim.hpp"
#include "base/utf8.hpp"
#include "common/host_error.hpp"

namespace tessaline {

namespace {

// exportKind hands out pointers into this table, so its static lifetime keeps CheckedExport::kind
// valid.
constexpr std::array kKinds = {
    ExportKind{"docx", "Word document", "docx", std::string_view("PK\x03\x04", 4)},
    ExportKind{"pdf", "PDF", "pdf", "%PDF-"},
};

constexpr std::string_view kFallbackName = "Tessaline answer";
constexpr std::size_t kMaxNameCharacters = 80;

// Reads the length from the lead byte alone, so the text must already be valid UTF-8 and the
// position must be the start of a character.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// Joins the payload bits of one sequence: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, "é".
std::uint32_t decodeAt(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
}

// Takes a decoded code point, not a byte: 0x80 to 0x9F are controls as code points but also occur
// as continuation bytes inside ordinary letters.
bool isControl(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string_view trimDotsAndSpace(std::string_view text) {
  text = base::trim(text);
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return base::trim(text);
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(text[i]) != lower(suffix[i])) return false;
  }
  return true;
}

// The error is a parameter because clean-up calls made before this one may change errno.
[[noreturn]] void failSaving(int error) {
  throw vaultError("the file could not be saved: " + std::system_category().message(error));
}

// A name beside the target that no other file has: the target's own name, hidden, with a random
// tail. Created exclusively, so an existing file is never opened by mistake.
int createBeside(const std::filesystem::path& path, std::filesystem::path& created) {
  // Only a name already taken is worth another attempt; other open errors return at once with
  // errno set for the caller.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::array<std::uint8_t, 6> tail{};
    if (RAND_bytes(tail.data(), static_cast<int>(tail.size())) != 1) return -1;
    // The same folder keeps the later rename within one file system. Six random bytes give twelve
    // hex digits, as in ".report.pdf.0a1b2c3d4e5f.part".
    created = path.parent_path() /
              ("." + path.filename().string() + "." + base::lowercaseHex(tail) + ".part");
    // The umask narrows 0666, and the rename carries the resulting mode to the saved file.
    int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

const ExportKind* exportKind(std::string_view kind) {
  for (const ExportKind& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

CheckedExport checkExport(std::string_view kind, std::string_view contentBase64) {
  const ExportKind* k = exportKind(kind);
  if (!k) throw vaultError("only Word and PDF files can be saved");
  if (contentBase64.size() > kMaxExportBase64) {
    throw vaultError("the document is too large to save");
  }
  auto bytes = base::base64DecodeStrict(contentBase64);
  if (!bytes) throw vaultError("the document could not be read");
  // The length is capped at what was decoded, so content shorter than the magic, even empty,
  // compares unequal and is refused without reading past its end.
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                              std::min(bytes->size(), k->magic.size()));
  if (head != k->magic) throw vaultError("the document is not a valid file of that type");
  return {k, std::move(*bytes)};
}

std::string cleanSuggestedName(std::string_view suggested, const ExportKind& kind) {
  std::string storage;
  const std::string_view text = base::validUtf8(suggested, storage);
  std::string replaced;
  replaced.reserve(text.size());
  // Steps by whole characters so that multi-byte ones are copied intact: "Q1/Q2: é" becomes
  // "Q1-Q2- é".
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = std::min(sequenceLength(text[at]), text.size() - at);
    const std::uint32_t c = decodeAt(text, at, length);
    if (c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
        c == '\\' || c == '|') {
      replaced += '-';
    } else if (isControl(c)) {
      replaced += ' ';
    } else {
      replaced.append(text.substr(at, length));
    }
    at += length;
  }
  std::string_view name = trimDotsAndSpace(replaced);
  // Counts characters but advances in bytes, so the cut never splits one: eighty "é" keep all 160
  // bytes. The extension is added afterwards and is not counted.
  std::size_t at = 0;
  for (std::size_t characters = 0; at < name.size() && characters < kMaxNameCharacters;
       ++characters) {
    at += std::min(sequenceLength(name[at]), name.size() - at);
  }
  // The cut can fall just after a space, hence the second trim.
  name = base::trim(name.substr(0, at));
  std::string out(name.empty() ? kFallbackName : name);
  out += '.';
  out += kind.extension;
  return out;
}

std::filesystem::path withExtension(const std::filesystem::path& chosen, const ExportKind& kind) {
  const std::string dotted = "." + std::string(kind.extension);
  if (endsWithIgnoringCase(chosen.filename().string(), dotted)) return chosen;
  std::filesystem::path out = chosen;
  // Appends to the whole name, where replace_extension would drop an existing ending.
  out += dotted;
  return out;
}

void writeReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary;
  const int fd = createBeside(path, temporary);
  if (fd < 0) failSaving(errno != 0 ? errno : EIO);
  // Does not return, since failSaving throws; the write loop relies on that to stop.
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    failSaving(error);
  };
  // A write may take only part: if 4,096 of 10,000 bytes go out, the next call starts at 4,096
  // with 5,904 left.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon(errno);
    // Zero progress counts as an I/O error, as retrying could loop forever.
    if (n == 0) abandon(EIO);
    done += static_cast<std::size_t>(n);
  }
  // On the disk before it takes the name, so a crash cannot leave an empty file under it.
  if (::fsync(fd) != 0) abandon(errno);
  // A failed close does not go through abandon, which would close the descriptor a second time
  // when its number may already belong to another thread's file.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    failSaving(error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    failSaving(error);
  }
}

std::optional<std::filesystem::path> saveStartFolder(
    const std::optional<std::filesystem::path>& lastFolder,
    const std::optional<std::filesystem::path>& documentsFolder) {
  // Order is preference. With the error code overload, a folder that is gone or unreadable is
  // passed over instead of throwing.
  for (const auto* folder : {&lastFolder, &documentsFolder}) {
    std::error_code ec;
    if (*folder && folder->value().is_absolute() && std::filesystem::is_directory(**folder, ec)) {
      return *folder;
    }
  }
  return std::nullopt;
}

std::optional<std::string> exportSave(Dialogs& dialogs, std::string_view suggestedName,
                                      std::string_view kind, std::string_view contentBase64,
                                      const std::optional<std::filesystem::path>& startFolder) {
  CheckedExport content = checkExport(kind, contentBase64);
  const FileFilter filter{std::string(content.kind->filterName),
                          {std::string(content.kind->extension)}};
  const SaveChoice choice = dialogs.saveFile(
      "Save answer", cleanSuggestedName(suggestedName, *content.kind), filter, startFolder);
  switch (choice.outcome) {
    case SaveChoice::Outcome::cancelled:
      return std::nullopt;
    case SaveChoice::Outcome::vanished:
      throw vaultError("the save dialog closed unexpectedly");
    case SaveChoice::Outcome::notLocal:
      throw vaultError("that location cannot be saved to");
    case SaveChoice::Outcome::chosen:
      break;
  }
  // An empty path is not absolute either, so it is refused here too.
  if (!choice.path.is_absolute()) throw vaultError("that location cannot be saved to");
  const std::filesystem::path path = withExtension(choice.path, *content.kind);
  writeReplacing(path, content.bytes);
  // Returns the path written, which can differ from the one picked: "notes" saved as a PDF comes
  // back ending in "notes.pdf".
  return path.string();
}

}  // namespace tessaline
