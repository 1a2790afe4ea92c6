#pragma once
// Checks minisign signatures with OpenSSL: the Ed25519 signature of a file (the legacy form
// over the file itself, or the pre-hashed form over its BLAKE2b-512 digest) and the global
// signature that binds the trusted comment to it. Pure functions; safe from any thread.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool preHashed = false;  // "ED": signs the BLAKE2b-512 digest; "Ed": signs the file itself
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};
};

// The text of a public-key file (an untrusted-comment line and the key line), or that text
// encoded as base64 (the form the program is configured with). nullopt when malformed.
std::optional<MinisignPublicKey> parseMinisignPublicKey(std::string_view text);

// The text of a signature file (four lines), or that text encoded as base64.
std::optional<MinisignSignature> parseMinisignSignature(std::string_view text);

// True only when the signature is by `key` and its global signature binds the trusted comment
// to the file's signature. Needs no file, so an offer can be judged before its download.
bool verifyTrustedComment(const MinisignSignature& signature, const MinisignPublicKey& key);

// True only when the signature is by `key` and both the file's signature and the global
// signature over the trusted comment check out. Files larger than `maxBytes` are refused.
bool verifyMinisign(const std::filesystem::path& file, const MinisignSignature& signature,
                    const MinisignPublicKey& key, std::uintmax_t maxBytes);

}  // namespace tessaline
