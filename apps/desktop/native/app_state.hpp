#pragma once
// The one process-wide state every command receives.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "auth/auth_settings.hpp"
#include "engine/engine_slot.hpp"
#include "host_events.hpp"
#include "http_client.hpp"
#include "platform/dialogs.hpp"
#include "recogniser/recogniser_install.hpp"
#include "vault/vault_slot.hpp"

namespace tessaline {

struct AppState {
  VaultSlot vault;
  KeySlot key;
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
  // What the page hears without asking (a long read's progress).
  HostEvents events;
  // The name recogniser's model on this computer: its install and the download under way.
  RecogniserInstall recogniser;

  // Runs `work(db, key)` under the vault and key locks (see withVault).
  template <typename Work>
  auto withVault(Work&& work) {
    return tessaline::withVault(vault, key, std::forward<Work>(work));
  }
};

}  // namespace tessaline
