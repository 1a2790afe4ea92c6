/*
 * Turns minisign key and signature text into fixed-size fields and checks files against them with
 * OpenSSL's Ed25519. Both parsers take the same path: undo an optional base64 wrapping, split into
 * lines, check the line count and prefixes, then cut the decoded bytes at fixed offsets.
 * Verification compares key ids and checks the comment's signature before it reads the file.
 * Malformed text gives nullopt and a failed check gives false.
 */
#include "updater/minisign.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "base/base64.hpp"

namespace tessaline {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// A file's text as given, or decoded from base64 when it is given in that form.
std::string fileText(std::string_view text) {
  // The prefix holds a space and a colon, which base64 never contains, so the two forms cannot be
  // confused.
  if (text.starts_with(kUntrusted)) return std::string(text);
  std::string compact;
  for (char c : text) {
    if (c != '\n' && c != '\r') compact.push_back(c);
  }
  auto decoded = base::base64DecodeStrict(compact);
  // Empty text splits into no lines, so the parsers' line counts reject it.
  if (!decoded) return {};
  return std::string(decoded->begin(), decoded->end());
}

// A final newline adds no line: "a\nb\n" gives two, but "a\nb\n\n" gives three, the last one
// empty, which the parsers' exact counts then refuse.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

template <std::size_t N>
void copyInto(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& from,
              std::size_t at) {
  // Nothing is bounds-checked here; the caller must first have made sure that `from` holds at
  // least `at` + N bytes.
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool ed25519Verify(const MinisignPublicKey& key, const std::uint8_t* signature,
                   const std::uint8_t* message, std::size_t length) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return false;
  // The digest stays null because Ed25519 does its own hashing and takes the message in one call,
  // so the whole message must be in memory.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature, 64, message, length) == 1;
}

// The file's bytes (legacy form) or its BLAKE2b-512 digest (pre-hashed form).
std::optional<std::vector<std::uint8_t>> signedMessage(const std::filesystem::path& file,
                                                       bool preHashed, std::uintmax_t maxBytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (preHashed && (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1)) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> whole;
  std::vector<char> buffer(1 << 16);
  std::uintmax_t total = 0;
  // The last read usually comes up short and ends the loop, yet its bytes still count: 70000 bytes
  // arrive as 65536 and then 4464.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    // Counted again while reading, since the file may have grown after its size was taken.
    if (total > maxBytes) return std::nullopt;
    if (preHashed) {
      if (EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1) return std::nullopt;
    } else {
      whole.insert(whole.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
  }
  // Reaching the end also sets the stream's fail state, so only bad() tells a read error from a
  // normal finish.
  if (in.bad()) return std::nullopt;
  if (!preHashed) return whole;
  std::vector<std::uint8_t> digest(64);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != 64) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text) {
  const auto parts = lines(fileText(text));
  if (parts.size() != 2 || !parts[0].starts_with(kUntrusted)) return std::nullopt;
  auto raw = base::base64DecodeStrict(parts[1]);
  // 42 bytes are the two algorithm letters, 8 of key id and 32 of key. The letters are "Ed" here
  // even when the key's signatures use the pre-hashed form.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return std::nullopt;
  MinisignPublicKey key;
  copyInto(key.keyId, *raw, 2);
  copyInto(key.key, *raw, 10);
  return key;
}

std::optional<MinisignSignature> parseMinisignSignature(std::string_view text) {
  const auto parts = lines(fileText(text));
  if (parts.size() != 4 || !parts[0].starts_with(kUntrusted) || !parts[2].starts_with(kTrusted)) {
    return std::nullopt;
  }
  auto raw = base::base64DecodeStrict(parts[1]);
  auto global = base::base64DecodeStrict(parts[3]);
  // 74 bytes are two algorithm letters, 8 of key id and 64 of signature; the global signature is a
  // bare 64.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return std::nullopt;
  MinisignSignature sig;
  if ((*raw)[0] != 'E') return std::nullopt;
  if ((*raw)[1] == 'D') {
    sig.preHashed = true;
  } else if ((*raw)[1] != 'd') {
    return std::nullopt;
  }
  copyInto(sig.keyId, *raw, 2);
  copyInto(sig.signature, *raw, 10);
  // The prefix is cut off because the global signature covers only the comment text after it.
  sig.trustedComment = parts[2].substr(kTrusted.size());
  copyInto(sig.globalSignature, *global, 0);
  return sig;
}

bool verifyTrustedComment(const MinisignSignature& signature, const MinisignPublicKey& key) {
  // A matching id only shows which key is meant; the signature check below decides.
  if (CRYPTO_memcmp(signature.keyId.data(), key.keyId.data(), key.keyId.size()) != 0) {
    return false;
  }
  // The signed bytes are the 64 of the file's signature followed by the comment, so a 20-byte
  // comment makes a message of 84.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  return ed25519Verify(key, signature.globalSignature.data(), global.data(), global.size());
}

bool verifyMinisign(const std::filesystem::path& file, const MinisignSignature& signature,
                    const MinisignPublicKey& key, std::uintmax_t maxBytes) {
  if (!verifyTrustedComment(signature, key)) return false;
  auto message = signedMessage(file, signature.preHashed, maxBytes);
  if (!message) return false;
  return ed25519Verify(key, signature.signature.data(), message->data(), message->size());
}

}  // namespace tessaline
