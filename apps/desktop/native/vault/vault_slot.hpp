#pragma once
// The vault slot and the key slot, and the one way commands reach them: vault first, then key.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <memory>

#include "host_error.hpp"
#include "vault/slot.hpp"

namespace tessaline {

using VaultKey = std::array<std::uint8_t, 32>;

// Owns an open SQLCipher connection; closes it when the slot's value goes.
struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, SqliteCloser>;

using VaultSlot = Slot<Connection>;
using KeySlot = Slot<VaultKey>;

// Runs `work(db, key)` holding both locks in the fixed order and releasing them in reverse.
// A command error passes through and leaves the locks whole; any other failure breaks them.
template <typename Work>
auto withVault(VaultSlot& vaultSlot, KeySlot& keySlot, Work&& work) {
  auto vault = vaultSlot.take();
  if (!vault) throw vaultError("the vault is busy");
  auto key = keySlot.take();
  if (!key) throw vaultError("the vault is busy");
  if (!vault->value() || !*vault->value() || !key->value()) {
    throw vaultError("the vault is not open yet");
  }
  try {
    return work(vault->value()->get(), *key->value());
  } catch (const base::CodedError&) {
    throw;
  } catch (...) {
    key->markBroken();
    vault->markBroken();
    throw;
  }
}

}  // namespace tessaline
