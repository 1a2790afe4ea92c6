#pragma once
// The memory file's key in the Secret Service, for an engine started without one in its
// environment. Built only when the engine links libsecret (TESSALINE_HAVE_LIBSECRET); otherwise
// every call says the Secret Service is not available and the key must come from the host.
//
// The item: attributes service "Tessaline" and account "engine-memory-key" (matched by
// attributes alone, so the host can make or read the same item), the secret being the key as 64
// hexadecimal digits.
#include <optional>
#include <string>

namespace engine {

struct SecretServiceKey {
  std::optional<std::string> keyHex;  // the key, when one was found or made
  std::string problem;                // otherwise a sentence saying why not
};

// Looks the key up. When there is none and `mayCreate` (no memory file exists yet, so no data
// can be orphaned), makes 32 random bytes, stores them, and returns them. A Secret Service that
// cannot be reached or refuses is a problem, never a reason to make a new key.
// `account` is only ever changed by tests, which must not touch the person's real item.
inline constexpr const char* kMemoryKeyAccount = "engine-memory-key";
SecretServiceKey memoryKeyFromSecretService(bool mayCreate,
                                            const char* account = kMemoryKeyAccount);

// Removes the item of `account`; true when the Secret Service answered.
bool forgetMemoryKeyInSecretService(const char* account);

}  // namespace engine
