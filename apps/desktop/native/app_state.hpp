#pragma once
// The one process-wide state every command receives.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "accounts/account_vault.hpp"
#include "auth/auth_settings.hpp"
#include "common/host_events.hpp"
#include "common/http_client.hpp"
#include "engine/engine_candidates.hpp"
#include "engine/engine_slot.hpp"
#include "recogniser/recogniser_install.hpp"
#include "system/desktop.hpp"
#include "system/dialogs.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct AppState {
  // The engine is looked for beside the executable (and where TESSALINE_ENGINE_PYTHON names an
  // interpreter), read at each start so tests may set either before the first request.
  AppState() {
    engine.setCandidates([this] {
      std::optional<std::string> enginePython;
      if (const char* value = std::getenv("TESSALINE_ENGINE_PYTHON")) enginePython = value;
      return engineCandidates(enginePython, executableDir);
    });
  }
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The device vault, opened at start-up: the session, and which account came first.
  VaultSlot vault;
  KeySlot key;
  // The signed-in account's own vault; empty while nobody is signed in. Lock order: the account
  // slot, then the device vault slot, then the key slot.
  AccountSlot account;
  // Taken for the whole of opening, closing or removing an account, so switches never interleave.
  std::mutex accountSwitch;
  EngineSlot engine;
  AuthSettings authSettings;
  AuthState auth;
  HttpClient http20{std::chrono::seconds(20)};
  HttpClient http120{std::chrono::seconds(120)};
  // Where the vault and the installation id live; empty when the system has no such place.
  std::optional<std::filesystem::path> dataDir;
  // The folder of the running executable (the engine is looked for beside it).
  std::filesystem::path executableDir;
  std::shared_ptr<Dialogs> dialogs;
  // The browser and the clipboard: the desktop's in the window, recorded in tests.
  std::shared_ptr<Desktop> desktop;
  // What an engine keeping its memory in that folder (none: no memory) is told when it starts.
  std::function<EngineEnvironment(const std::optional<std::filesystem::path>& memoryFolder)>
      engineEnvironmentFor = [](const std::optional<std::filesystem::path>& memoryFolder) {
        EngineEnvironment out;
        out.variables.push_back("TESSALINE_ENGINE_DATA_DIR=" +
                                (memoryFolder ? memoryFolder->string() : std::string()));
        return out;
      };
  // What the page hears without asking (a long read's progress).
  HostEvents events;
  // The name recogniser's model on this computer: its install and the download under way.
  RecogniserInstall recogniser;

  // Runs `work(db, key)` on the signed-in account's vault, under its lock and the key's; fails
  // with "signed_out" while nobody is signed in (see withAccountVault).
  template <typename Work>
  auto withVault(Work&& work) {
    return tessaline::withAccountVault(account, key, std::forward<Work>(work));
  }

  // The same, with the account's kept values: work(db, key, KeptValues&).
  template <typename Work>
  auto withVaultKept(Work&& work) {
    return tessaline::withAccountVaultKept(account, key, std::forward<Work>(work));
  }

  // The same on the device vault (see withVault in vault_slot.hpp).
  template <typename Work>
  auto withDeviceVault(Work&& work) {
    return tessaline::withVault(vault, key, std::forward<Work>(work));
  }
};

}  // namespace tessaline
