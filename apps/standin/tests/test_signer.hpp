#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace standin::testing {

// An RSA key that signs identity tokens the way Cognito does, and publishes its JWKS.
class TestSigner {
 public:
  explicit TestSigner(std::string kid = "test-key");

  std::string jwks() const;
  // A token with this header and these claims, signed RS256 with the key.
  std::string sign(const nlohmann::json& header, const nlohmann::json& claims) const;
  // A valid id token for `subject` from `issuer` for `clientId`.
  std::string idToken(const std::string& issuer, const std::string& clientId,
                      const std::string& subject, const std::string& email,
                      long long lifetimeSeconds = 3600) const;

  const std::string& kid() const { return kid_; }

 private:
  std::string kid_;
  std::shared_ptr<EVP_PKEY> key_;
};

long long unixNow();

}  // namespace standin::testing
