/*
 * Reads, creates and removes the memory key held as a Secret Service item, through libsecret. A
 * lookup that fails or finds a malformed key ends with a problem text; only a lookup that succeeds
 * and finds nothing can go on to make a key, and then only if the caller allows it. A new key is
 * returned only after it has been stored. Builds without libsecret get versions that report
 * failure and never make a key.
 */
#include "memory/secret_service_key.hpp"

#ifdef TESSALINE_HAVE_LIBSECRET
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#endif

namespace engine {

#ifdef TESSALINE_HAVE_LIBSECRET
namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"com.tessaline.Secret",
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
  return &s;
}

constexpr const char* kService = "Tessaline";

// Takes hexadecimal digits in either case, though keys made here are lower case. An empty or short
// string leaves the loop normally and fails on the count.
bool isKey(const char* s) {
  std::size_t n = 0;
  for (; s[n]; ++n) {
    const char c = s[n];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return n == 64;
}

}  // namespace

SecretServiceKey memoryKeyFromSecretService(bool mayCreate, const char* account) {
  SecretServiceKey out;
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", kService,
                                             "account", account, nullptr);
  // Tested before `found`, because a null result can mean a failure as well as no such item, and
  // only the second may lead to a new key.
  if (error) {
    g_error_free(error);
    out.problem =
        "The engine's memory key could not be read from the Secret Service, so memory is locked.";
    return out;
  }
  if (found) {
    if (isKey(found)) {
      out.keyHex = std::string(found);
    } else {
      out.problem =
          "The engine's memory key in the Secret Service is damaged, so memory is locked.";
    }
    secret_password_free(found);
    return out;
  }
  if (!mayCreate) {
    out.problem =
        "The engine's memory key is missing from the Secret Service, so the memory already on "
        "this computer cannot be opened.";
    return out;
  }
  unsigned char raw[32];
  if (RAND_bytes(raw, sizeof raw) != 1) {
    out.problem = "The engine could not make a key for its memory.";
    return out;
  }
  // High half of each byte first: 0xA7 becomes "a7", so 32 bytes give the 64 digits that isKey
  // expects.
  std::string hex;
  for (unsigned char b : raw) {
    hex.push_back("0123456789abcdef"[b >> 4]);
    hex.push_back("0123456789abcdef"[b & 15]);
  }
  OPENSSL_cleanse(raw, sizeof raw);
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, "Tessaline engine memory key", hex.c_str(), nullptr,
      &error, "service", kService, "account", account, nullptr);
  // A key that was not saved is wiped and withheld: memory written under it could not be opened
  // after a restart.
  if (!stored || error) {
    if (error) g_error_free(error);
    OPENSSL_cleanse(hex.data(), hex.size());
    out.problem =
        "The engine's memory key could not be saved in the Secret Service, so nothing was "
        "remembered.";
    return out;
  }
  out.keyHex = std::move(hex);
  return out;
}

// The call's own result, whether an item was removed, is ignored, so clearing an absent item also
// returns true.
bool forgetMemoryKeyInSecretService(const char* account) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account", account,
                             nullptr);
  if (!error) return true;
  g_error_free(error);
  return false;
}

#else

bool forgetMemoryKeyInSecretService(const char* /*account*/) {
  return false;
}

SecretServiceKey memoryKeyFromSecretService(bool /*mayCreate*/, const char* /*account*/) {
  return {std::nullopt,
          "The engine's memory is locked because no key was given for it, so nothing was read or "
          "remembered. Restart Tessaline and try again."};
}

#endif

}  // namespace engine
