/*
 * Finds, adds and updates items in the Secret Service through libsecret's blocking calls. find and
 * add both search through findItem; add goes on to update once the search has shown that no item
 * is there. Failures arrive as a GError, which is freed and turned into the Failed status, so its
 * message does not reach the caller.
 */
#include "system/key_store_secret.hpp"

#include <libsecret/secret.h>

#include <cstring>

namespace tessaline {

namespace {

// Static, so the pointer stays valid for the whole run. The entry with a null name ends the
// attribute list.
const SecretSchema* schema() {
  // No name check on the schema: items are matched by the two attributes alone.
  static const SecretSchema kSchema = {"ai.tessaline.desktop.Key",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                       0,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
  return &kSchema;
}

// The table borrows its strings and has no free functions: `item` must outlive it, and the
// caller's unref frees the table alone.
GHashTable* attributes(const KeyItemName& item) {
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>(item.service.c_str()));
  g_hash_table_insert(attrs, const_cast<char*>("account"), const_cast<char*>(item.account.c_str()));
  return attrs;
}

// Looks up the one item with these attributes, unlocking it; nullptr when there is none.
SecretItem* findItem(const KeyItemName& item, GError** error) {
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, error);
  if (service == nullptr) return nullptr;
  GHashTable* attrs = attributes(item);
  // Without SECRET_SEARCH_ALL libsecret answers at most one match. LOAD_SECRETS fetches the secret
  // along with the item, which find needs for secret_item_get_secret.
  GList* items = secret_service_search_sync(
      service, schema(), attrs,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      error);
  g_hash_table_unref(attrs);
  g_object_unref(service);
  SecretItem* found = nullptr;
  if (items != nullptr) {
    // Takes a reference of its own before the list drops those it holds, else the item could be
    // freed before it is returned.
    found = SECRET_ITEM(g_object_ref(items->data));
    g_list_free_full(items, g_object_unref);
  }
  return found;
}

}  // namespace

KeyLookup SecretServiceKeyStore::find(const KeyItemName& item) {
  GError* error = nullptr;
  SecretItem* found = findItem(item, &error);
  // Checked before the null test below, so that a failed search is not reported as NotFound.
  if (error != nullptr) {
    g_error_free(error);
    if (found != nullptr) g_object_unref(found);
    return {KeyStoreStatus::Failed, std::nullopt};
  }
  if (found == nullptr) return {KeyStoreStatus::NotFound, std::nullopt};
  // Null when no secret is loaded for the item. The value carries its own reference, so the item
  // can be released first.
  SecretValue* value = secret_item_get_secret(found);
  g_object_unref(found);
  if (value == nullptr) return {KeyStoreStatus::Ok, std::nullopt};
  gsize length = 0;
  const gchar* raw = secret_value_get(value, &length);
  // Copied by length, since raw key bytes may include zeros, and before the unref that may free
  // the buffer.
  Bytes data(reinterpret_cast<const std::uint8_t*>(raw),
             reinterpret_cast<const std::uint8_t*>(raw) + length);
  secret_value_unref(value);
  return {KeyStoreStatus::Ok, std::move(data)};
}

KeyStoreStatus SecretServiceKeyStore::add(const KeyItemName& item, const Bytes& data) {
  GError* error = nullptr;
  SecretItem* existing = findItem(item, &error);
  if (error != nullptr) {
    g_error_free(error);
    return KeyStoreStatus::Failed;
  }
  // Storing would replace an existing secret without complaint, so the item has to be refused
  // here.
  if (existing != nullptr) {
    g_object_unref(existing);
    return KeyStoreStatus::Duplicate;
  }
  return update(item, data);
}

// Creates the item when there is none, which add relies on.
KeyStoreStatus SecretServiceKeyStore::update(const KeyItemName& item, const Bytes& data) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) {
    if (error != nullptr) g_error_free(error);
    return KeyStoreStatus::Failed;
  }
  SecretValue* value =
      secret_value_new(reinterpret_cast<const gchar*>(data.data()),
                       static_cast<gssize>(data.size()), "application/octet-stream");
  GHashTable* attrs = attributes(item);
  // Storing with the same attributes replaces the secret of the existing item.
  gboolean stored = secret_service_store_sync(service, schema(), attrs, SECRET_COLLECTION_DEFAULT,
                                              "Tessaline", value, nullptr, &error);
  g_hash_table_unref(attrs);
  secret_value_unref(value);
  g_object_unref(service);
  if (error != nullptr) g_error_free(error);
  return stored ? KeyStoreStatus::Ok : KeyStoreStatus::Failed;
}

}  // namespace tessaline
