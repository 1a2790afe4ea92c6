/*
 * Loads a regular file into memory within a size limit and computes SHA-256 fingerprints. Checks
 * run on the path first and again on the open descriptor, and the size seen there fixes how much
 * is read. System errors are turned into ReadingFailure sentences.
 */
#include "documents/file_bytes.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "documents/reading_failure.hpp"

namespace engine::documents {

namespace {

// Closes the descriptor on every way out, including the throws after opening. It must not be
// copied, or both copies would close the same number.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Never returns, so callers can go on as if the system call had succeeded. Overlong names and
// symbolic link loops are reported as missing files.
[[noreturn]] void failForErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      throw ReadingFailure(sentences::kMissing);
    case EACCES:
    case EPERM:
      throw ReadingFailure(sentences::kUnreadable);
    case EISDIR:
      throw ReadingFailure(sentences::kDirectory);
    case ENAMETOOLONG:
    case ELOOP:
      throw ReadingFailure(sentences::kMissing);
    default:
      throw ReadingFailure(sentences::kReadFailed);
  }
}

std::string baseName(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

FileBytes readDocumentFile(const std::string& path) {
  if (path.empty()) throw ReadingFailure(sentences::kNoPath);
  // c_str() would end at the embedded null, and the system would then look up a shorter path than
  // the one given.
  if (path.find('\0') != std::string::npos) throw ReadingFailure(sentences::kBadPath);

  // Look before opening: opening a pipe or a device could block or have effects.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) failForErrno(errno);
  if (S_ISDIR(st.st_mode)) throw ReadingFailure(sentences::kDirectory);
  if (!S_ISREG(st.st_mode)) throw ReadingFailure(sentences::kNotRegular);

  Fd f;
  // If the path has become a pipe since the check, O_NONBLOCK keeps open from waiting for a
  // writer. O_NOCTTY stops a terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (f.fd < 0) failForErrno(errno);
  // The path may have been swapped between the look and the open; trust only the open file.
  if (::fstat(f.fd, &st) != 0) failForErrno(errno);
  if (S_ISDIR(st.st_mode)) throw ReadingFailure(sentences::kDirectory);
  if (!S_ISREG(st.st_mode)) throw ReadingFailure(sentences::kNotRegular);
  if (st.st_size == 0) throw ReadingFailure(sentences::kEmpty);
  // A file of exactly kMaxDocumentBytes is still accepted.
  if (st.st_size > kMaxDocumentBytes) throw ReadingFailure(sentences::kTooLarge);

  FileBytes out;
  out.filename = baseName(path);
  out.bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < out.bytes.size()) {
    // One read may return fewer bytes than asked for, so each call continues at offset `got`. An
    // interrupted call is repeated.
    const ssize_t n = ::read(f.fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      failForErrno(errno);
    }
    if (n == 0) break;  // it shrank while being read
    got += static_cast<std::size_t>(n);
  }
  // Drops the zero-filled tail if the file shrank, so that size and hash cover only bytes really
  // read.
  out.bytes.resize(got);
  // Only the size seen at opening is read, so a file that grows meanwhile stays bounded.
  if (out.bytes.empty()) throw ReadingFailure(sentences::kEmpty);
  return out;
}

std::string sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Each OpenSSL step returns 1 on success, and the chain stops at the first failure. The context
  // is freed even when this throws.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &len) != 1) {
    throw ReadingFailure("The file's fingerprint could not be computed.");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    // High half first: byte 0xAF gives "af", so a 32-byte digest becomes 64 characters.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace engine::documents
