#pragma once
// RSA public keys from JSON web keys, and RS256 signature checks.

#include <memory>
#include <optional>
#include <string>

#include <openssl/evp.h>

namespace standin {

using PublicKey = std::shared_ptr<EVP_PKEY>;

// Builds an RSA public key from the big-endian modulus and exponent bytes of a JWK.
std::optional<PublicKey> rsaPublicKey(const std::string& modulus, const std::string& exponent);

// Whether `signature` is a valid RSASSA-PKCS1-v1_5 SHA-256 signature of `message`.
bool verifyRs256(const PublicKey& key, const std::string& message, const std::string& signature);

}  // namespace standin
