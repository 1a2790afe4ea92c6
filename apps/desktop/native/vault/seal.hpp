#pragma once
// Sealing one text value with the vault key, for the columns that hold a person's own content.
// Stored form: standard padded base64 of nonce (12 random bytes) + AES-256-GCM ciphertext of the
// UTF-8 bytes + the 16-byte tag, with no associated data. A text of n bytes is stored as
// 4 * ceil((n + 28) / 3) characters; the empty text is sealed too.
#include <cstdint>
#include <string>
#include <string_view>

#include "vault/vault_slot.hpp"

namespace tessaline {

// Texts above this many bytes are refused rather than sealed.
inline constexpr std::uint64_t kSealLimitBytes = std::uint64_t{1} << 36;

// The sealed value, or throws the `SealFailed` command error (nothing has been written then).
std::string seal(const VaultKey& key, std::string_view text);

// The text, or throws the `UnsealFailed` command error: the same failure for bad base64, a
// value too short, a wrong key, a changed byte or a plaintext that is not UTF-8.
std::string unseal(const VaultKey& key, std::string_view stored);

}  // namespace tessaline
