/*
 * Keeps the items in a map under service and account, with public flags that steer the answers.
 * The flags are read on each call, so a test can change one between two calls; the three fail
 * flags win over whatever the map holds.
 */
#pragma once
// A key store held in memory, for tests; each operation can be made to fail.
#include <map>
#include <utility>

#include "system/key_store.hpp"

namespace tessaline {

class MemoryKeyStore : public KeyStore {
 public:
  std::map<std::pair<std::string, std::string>, Bytes> items;
  bool failFind = false;
  // A found item then answers Ok without data; a missing one still answers NotFound.
  bool findReturnsNonData = false;
  bool failAdd = false;
  // Answers Duplicate even when the map has no such item.
  bool addSaysDuplicate = false;
  bool failUpdate = false;

  KeyLookup find(const KeyItemName& item) override {
    if (failFind) return {KeyStoreStatus::Failed, std::nullopt};
    auto it = items.find({item.service, item.account});
    if (it == items.end()) return {KeyStoreStatus::NotFound, std::nullopt};
    if (findReturnsNonData) return {KeyStoreStatus::Ok, std::nullopt};
    return {KeyStoreStatus::Ok, it->second};
  }
  KeyStoreStatus add(const KeyItemName& item, const Bytes& data) override {
    if (failAdd) return KeyStoreStatus::Failed;
    if (addSaysDuplicate || items.count({item.service, item.account})) {
      return KeyStoreStatus::Duplicate;
    }
    items[{item.service, item.account}] = data;
    return KeyStoreStatus::Ok;
  }
  // Inserts a missing item too, so no earlier add is needed.
  KeyStoreStatus update(const KeyItemName& item, const Bytes& data) override {
    if (failUpdate) return KeyStoreStatus::Failed;
    items[{item.service, item.account}] = data;
    return KeyStoreStatus::Ok;
  }
};

}  // namespace tessaline
