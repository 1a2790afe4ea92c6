/*
 * Turns a saved key record into sealed text in the vault's settings and back, and into the record
 * shown to the interface. Writing goes from the struct to JSON, then through seal to writeSetting;
 * reading runs the same steps backwards and gives none as soon as one of them yields nothing
 * usable. Both directions need the same vault key and build the setting's name in the same way.
 */
#include "own_keys/stored_own_key.hpp"

#include "base/json_depth.hpp"
#include "own_keys/model_server_address.hpp"
#include "vault/seal.hpp"
#include "vault/settings.hpp"

namespace tessaline {

std::string ownKeySettingKey(OwnKeyProvider provider) {
  return "own_key." + std::string(providerId(provider));
}

std::string storedOwnKeyText(const StoredOwnKey& stored) {
  Json value{{"key", stored.key}, {"model", stored.model}, {"saved_at", stored.savedAt}};
  // Without an address both server members are left out, so such a record holds just the three
  // common ones.
  if (!stored.address.empty()) {
    value["address"] = stored.address;
    value["send_in_clear"] = stored.sendInClear;
  }
  return value.dump();
}

std::optional<StoredOwnKey> parseStoredOwnKey(const std::string& text) {
  const Json value = base::parseJson<Json>(text).value;
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  // These members are checked first because `value` is const, and indexing a const JSON object
  // with a missing name is undefined.
  for (const char* member : {"key", "model", "saved_at"}) {
    auto it = value.find(member);
    if (it == value.end() || !it->is_string()) return std::nullopt;
  }
  StoredOwnKey stored{value["key"].get<std::string>(), value["model"].get<std::string>(),
                      value["saved_at"].get<std::string>()};
  if (auto address = value.find("address"); address != value.end()) {
    if (!address->is_string()) return std::nullopt;
    stored.address = address->get<std::string>();
    auto clear = value.find("send_in_clear");
    // Only a JSON true turns this on; a missing member, the text "true" or the number 1 leaves it
    // false.
    stored.sendInClear = clear != value.end() && *clear == true;
  }
  // A model is required in each record, while an empty key is accepted only beside an address.
  if (stored.model.empty() || (stored.key.empty() && stored.address.empty())) return std::nullopt;
  return stored;
}

std::string keyHint(const std::string& key) {
  // Count back four characters, not bytes, so a hint never splits one.
  std::size_t start = key.size();
  // For "abcé12" the loop steps back five bytes, over "2", "1", the two bytes of "é" and "c", and
  // the hint ends in "cé12".
  for (int characters = 0; characters < 4 && start > 0;) {
    --start;
    if ((static_cast<unsigned char>(key[start]) & 0xC0) != 0x80) ++characters;
  }
  return "\u2026" + key.substr(start);
}

Json savedOwnKeyJson(OwnKeyProvider provider, const StoredOwnKey& stored) {
  Json record{{"provider", providerId(provider)},
              {"model", stored.model},
              {"keyHint", stored.key.empty() ? "" : keyHint(stored.key)},
              {"savedAt", stored.savedAt}};
  if (provider == OwnKeyProvider::Server) {
    // The server's name only: a path in the address is the person's business, not the page's.
    const auto address = readModelServerAddress(stored.address, [](const std::string&) {
      return std::vector<std::string>{"127.0.0.1"};  // naming needs no look-up
    });
    // An address that cannot be read still gives the record a name, so the listing does not fail
    // over it.
    record["serverName"] = std::holds_alternative<ModelServerAddress>(address)
                               ? std::get<ModelServerAddress>(address).name
                               : std::string("your server");
    record["sendsInClear"] = stored.sendInClear;
  }
  return record;
}

void writeOwnKey(sqlite3* db, const VaultKey& vaultKey, OwnKeyProvider provider,
                 const StoredOwnKey& stored, const std::string& now) {
  std::string sealed;
  try {
    // Sealing comes before the write, so when it fails the setting keeps its earlier value.
    sealed = seal(vaultKey, storedOwnKeyText(stored));
  } catch (const base::CodedError&) {
    throw vaultError(kKeyNotSaved);
  }
  writeSetting(db, ownKeySettingKey(provider), sealed, now);
}

void clearOwnKey(sqlite3* db, OwnKeyProvider provider, const std::string& now) {
  writeSetting(db, ownKeySettingKey(provider), "", now);
}

std::optional<StoredOwnKey> readOwnKey(sqlite3* db, const VaultKey& vaultKey,
                                       OwnKeyProvider provider) {
  const std::optional<std::string> raw = readSetting(db, ownKeySettingKey(provider));
  // The empty text left by clearOwnKey is treated like a missing setting and is never passed to
  // unseal.
  if (!raw || raw->empty()) return std::nullopt;
  std::string text;
  try {
    text = unseal(vaultKey, *raw);
  } catch (const base::CodedError&) {
    return std::nullopt;  // an unreadable value counts as no key
  }
  return parseStoredOwnKey(text);
}

}  // namespace tessaline
