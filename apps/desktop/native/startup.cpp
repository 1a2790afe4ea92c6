/*
 * Opens the vault, then moves its connection and copies its key into the shared state, returning
 * the first failure as text.
 */
#include "startup.hpp"

#include <iostream>

#include "app_state.hpp"
#include "vault/open_vault.hpp"

namespace tessaline {

std::optional<std::string> runStartupStep(AppState& state, KeyStore& keys) {
  OpenVaultResult opened = openVault(state.dataDir, keys);
  if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
  auto& vault = std::get<OpenedVault>(opened);
  {
    // Each slot is held only to the end of its block, so the two are never held together.
    auto slot = state.vault.take();
    if (!slot) return std::string("the vault is busy");
    slot->value() = std::move(vault.connection);
  }
  {
    auto slot = state.key.take();
    if (!slot) return std::string("the vault is busy");
    slot->value() = vault.key;
  }
  return std::nullopt;
}

void reportStartupFailure(const std::string& text) {
  std::cerr << "Failed to setup app: error encountered during setup hook: " << text << std::endl;
}

}  // namespace tessaline
