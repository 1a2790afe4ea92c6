#pragma once
// The Secret Service (libsecret) as the key store: a generic item with the attributes
// service and account, its secret the raw bytes as application/octet-stream.
#include "system/key_store.hpp"

namespace tessaline {

class SecretServiceKeyStore : public KeyStore {
 public:
  KeyLookup find(const KeyItemName& item) override;
  KeyStoreStatus add(const KeyItemName& item, const Bytes& data) override;
  KeyStoreStatus update(const KeyItemName& item, const Bytes& data) override;
};

}  // namespace tessaline
