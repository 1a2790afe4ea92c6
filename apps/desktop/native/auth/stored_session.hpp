#pragma once
// The session kept between runs: the vault setting "session.cognito_refresh_token". A session is
// stored sealed with the vault key (on top of the file's own encryption), so the refresh token
// is never in the clear even in a copy of the decrypted database; no session is the empty text.
// Both take the vault lock (vault slot, then key slot); call them without the auth lock held.
#include <optional>
#include <string>

#include "vault/vault_slot.hpp"

namespace tessaline {

struct AuthState;

inline constexpr const char* kSessionSettingKey = "session.cognito_refresh_token";

// Upserts the setting with the sealed refresh token, or the empty text when there is none.
// Vault failures are thrown as their "vault_error" command errors.
void storeSession(AuthState& auth, VaultSlot& vault, KeySlot& key,
                  const std::optional<std::string>& refreshToken);

// The stored refresh token; none for a missing row, a value that is blank, or a value that
// cannot be unsealed (damaged, or sealed under another key), which is then emptied.
std::optional<std::string> loadStoredSession(VaultSlot& vault, KeySlot& key);

}  // namespace tessaline
