#include "commands/account_switch.hpp"

#include <openssl/crypto.h>

#include <mutex>
#include <system_error>

#include "accounts/account_vault.hpp"
#include "app_state.hpp"
#include "auth/identity_subject.hpp"
#include "auth/sign_in_problem.hpp"
#include "system/data_dir.hpp"
#include "vault/host_time.hpp"
#include "vault/open_vault.hpp"
#include "vault/settings.hpp"

namespace tessaline {

namespace {

constexpr const char* kMemoryFileName = "engine-memory.db";

// Empties the account slot, answering the folder of the account that was open.
std::optional<std::filesystem::path> takeOutAccount(AppState& state) {
  auto slot = state.account.take();
  if (!slot) throw vaultError("the vault is busy");
  std::optional<std::filesystem::path> folder;
  if (slot->value()) folder = slot->value()->folder;
  slot->value().reset();
  return folder;
}

// Ends the engine, and has the next one keep its memory in `folder` (none: no memory at all).
void moveEngineTo(AppState& state, const std::optional<std::filesystem::path>& folder) {
  auto environmentFor = state.engineEnvironmentFor;
  state.engine.restartWith([environmentFor, folder] { return environmentFor(folder); });
}

VaultKey vaultKey(AppState& state) {
  auto slot = state.key.take();
  if (!slot) throw vaultError("the vault is busy");
  if (!slot->value()) throw vaultError("the vault is not open yet");
  return *slot->value();
}

// The engine's memory from before accounts were kept apart goes to the first account, files
// moved together so its write-ahead log stays with it. The engine is not running.
void moveEarlierMemory(const std::filesystem::path& dataDir, const std::filesystem::path& folder) {
  std::error_code ec;
  const std::filesystem::path earlier = dataDir / kMemoryFileName;
  if (!std::filesystem::exists(earlier, ec) ||
      std::filesystem::exists(folder / kMemoryFileName, ec)) {
    return;
  }
  for (const char* suffix : {"-wal", "-shm", ""}) {
    const std::filesystem::path from = dataDir / (std::string(kMemoryFileName) + suffix);
    if (std::filesystem::exists(from, ec)) {
      std::filesystem::rename(from, folder / from.filename(), ec);
      if (ec) throw vaultError("the engine's memory could not be moved to your account");
    }
  }
}

}  // namespace

void openAccountOf(AppState& state, const std::string& identityToken) {
  const std::optional<std::string> subject = identitySubject(identityToken);
  if (!subject) throw SignInError(SignInProblem::ServiceFault);
  const std::string id = accountIdFor(state.authSettings.userPoolId, *subject);

  std::lock_guard turn(state.accountSwitch);
  {
    auto slot = state.account.take();
    if (!slot) throw vaultError("the vault is busy");
    if (slot->value() && slot->value()->id == id) return;
  }
  // Whoever was open goes first, engine and all, so nothing of theirs is reachable meanwhile.
  takeOutAccount(state);
  moveEngineTo(state, std::nullopt);
  if (!state.dataDir) throw vaultError("no application data directory on this computer");

  const std::filesystem::path folder = accountFolder(*state.dataDir, id);
  // The folder of every account's folder is as private as the data folder.
  if (preparePrivateFolder(accountsFolder(*state.dataDir))) {
    throw vaultError(
        "the vault could not be opened: the vault could not be opened on this computer");
  }
  VaultKey key = vaultKey(state);
  auto opened = openVaultFile(accountVaultFile(folder), key);
  if (auto* problem = std::get_if<std::string>(&opened)) {
    OPENSSL_cleanse(key.data(), key.size());
    throw vaultError(*problem);
  }

  // The first account to sign in is named once; only it is given the earlier data.
  const bool first = state.withDeviceVault([&](sqlite3* device, const VaultKey& deviceKey) {
    std::optional<std::string> owner = readSetting(device, kFirstAccountSetting);
    if (!owner) {
      writeSetting(device, kFirstAccountSetting, id, nowRfc3339());
      owner = id;
    }
    if (*owner != id) return false;
    moveDeviceRowsInto(device, accountVaultFile(folder), deviceKey);
    return true;
  });
  OPENSSL_cleanse(key.data(), key.size());
  if (first) moveEarlierMemory(*state.dataDir, folder);

  {
    auto slot = state.account.take();
    if (!slot) throw vaultError("the vault is busy");
    slot->value() = OpenAccount{id, folder, std::move(std::get<Connection>(opened)), KeptValues{}};
  }
  moveEngineTo(state, folder);
}

void closeOpenAccount(AppState& state) {
  std::lock_guard turn(state.accountSwitch);
  takeOutAccount(state);
  moveEngineTo(state, std::nullopt);
}

void removeOpenAccount(AppState& state) {
  std::lock_guard turn(state.accountSwitch);
  const std::optional<std::filesystem::path> folder = takeOutAccount(state);
  moveEngineTo(state, std::nullopt);
  if (!folder) return;
  std::error_code ec;
  std::filesystem::remove_all(*folder, ec);
  if (ec) throw vaultError("this account's files could not be removed from this computer");
}

}  // namespace tessaline
