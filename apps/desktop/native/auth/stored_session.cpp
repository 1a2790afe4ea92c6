#include "auth/stored_session.hpp"

#include <algorithm>
#include <cctype>

#include "auth/auth_state.hpp"
#include "base/coded_error.hpp"
#include "vault/host_time.hpp"
#include "vault/seal.hpp"
#include "vault/settings.hpp"

namespace tessaline {

namespace {

bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

void storeSession(AuthState& auth, VaultSlot& vault, KeySlot& key,
                  const std::optional<std::string>& refreshToken) {
  if (auth.beforeSessionWrite) auth.beforeSessionWrite();
  withVault(vault, key, [&](sqlite3* db, const VaultKey& vaultKey) {
    const std::string value = refreshToken ? seal(vaultKey, *refreshToken) : std::string();
    writeSetting(db, kSessionSettingKey, value, nowRfc3339());
  });
}

std::optional<std::string> loadStoredSession(VaultSlot& vault, KeySlot& vaultKey) {
  return withVault(vault, vaultKey,
                   [&](sqlite3* db, const VaultKey& key) -> std::optional<std::string> {
                     const std::optional<std::string> stored = readSetting(db, kSessionSettingKey);
                     if (!stored || isBlank(*stored)) return std::nullopt;
                     std::string token;
                     try {
                       token = unseal(key, *stored);
                     } catch (const base::CodedError&) {
                       // A session that cannot be read back is no session: the person signs in
                       // again rather than meeting the same failure on every start. The damaged
                       // value goes, so the next start does not try it again.
                       writeSetting(db, kSessionSettingKey, "", nowRfc3339());
                       return std::nullopt;
                     }
                     if (isBlank(token)) return std::nullopt;
                     return token;
                   });
}

}  // namespace tessaline
