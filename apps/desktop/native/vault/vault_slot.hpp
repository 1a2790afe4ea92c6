#pragma once
// The vault slot and the key slot, and the one way commands reach them: vault first, then key.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "common/host_error.hpp"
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

// Runs `work(db, key)` holding `slot` and then the key slot, releasing them in reverse.
// `connectionOf(value)` gives the connection the slot holds, or null when it holds none, which
// fails with `whenNone()` (before start-up has found the key: "the vault is not open yet"). A
// command error passes through and leaves the locks whole; any other failure breaks them.
template <typename T, typename ConnectionOf, typename WhenNone, typename Work>
auto withConnection(Slot<T>& slot, KeySlot& keySlot, ConnectionOf&& connectionOf,
                    WhenNone&& whenNone, Work&& work) {
  auto held = slot.take();
  if (!held) throw vaultError("the vault is busy");
  auto key = keySlot.take();
  if (!key) throw vaultError("the vault is busy");
  if (!key->value()) throw vaultError("the vault is not open yet");
  sqlite3* db = connectionOf(held->value());
  if (db == nullptr) throw whenNone();
  try {
    return work(db, *key->value());
  } catch (const base::CodedError&) {
    throw;
  } catch (...) {
    key->markBroken();
    held->markBroken();
    throw;
  }
}

// Runs `work(db, key)` on the vault slot's connection, holding both locks in the fixed order.
template <typename Work>
auto withVault(VaultSlot& vaultSlot, KeySlot& keySlot, Work&& work) {
  return withConnection(
      vaultSlot, keySlot,
      [](std::optional<Connection>& open) { return open && *open ? open->get() : nullptr; },
      [] { return vaultError("the vault is not open yet"); }, std::forward<Work>(work));
}

}  // namespace tessaline
