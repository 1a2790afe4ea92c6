/*
 * Makes an RSA key, signs JWTs with it and publishes the public half as a JWKS. idToken() builds
 * the header and claims and hands them to sign(), which serialises, signs and joins the three
 * parts. The same kid goes into idToken()'s header and into the key set, so a verifier can pair
 * them. sign() takes its header as given and signs with RSA and SHA-256 whatever "alg" says, which
 * lets a test forge a header.
 */
#include "test_signer.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "auth/base64url.hpp"

namespace standin::testing {

long long unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TestSigner::TestSigner(std::string kid) : kid_(std::move(kid)) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  if (key == nullptr) throw std::runtime_error("no RSA key");
  // The deleter travels with the shared pointer, so copies of a signer share one key and the last
  // one frees it.
  key_.reset(key, EVP_PKEY_free);
}

namespace {
std::string bigNumber(EVP_PKEY* key, const char* name) {
  // Starting from null makes OpenSSL allocate the number, so it has to be freed here once its
  // big-endian bytes are copied out.
  BIGNUM* value = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &value) != 1) throw std::runtime_error("no key part");
  std::vector<unsigned char> bytes(static_cast<size_t>(BN_num_bytes(value)));
  BN_bn2bin(value, bytes.data());
  BN_free(value);
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

std::string TestSigner::jwks() const {
  const nlohmann::json jwk = {{"kty", "RSA"},
                              {"alg", "RS256"},
                              {"use", "sig"},
                              {"kid", kid_},
                              {"n", base64urlEncode(bigNumber(key_.get(), OSSL_PKEY_PARAM_RSA_N))},
                              {"e", base64urlEncode(bigNumber(key_.get(), OSSL_PKEY_PARAM_RSA_E))}};
  return nlohmann::json{{"keys", {jwk}}}.dump();
}

std::string TestSigner::sign(const nlohmann::json& header, const nlohmann::json& claims) const {
  // The signature covers the encoded text, not the JSON, so this exact string must also be the
  // start of the token.
  const std::string input = base64urlEncode(header.dump()) + "." + base64urlEncode(claims.dump());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get());
  // A null buffer only asks for the largest signature size; the second call signs and sets the
  // real length, to which the string is then cut.
  EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(input.data()),
                 input.size());
  std::string signature(length, '\0');
  EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(input.data()), input.size());
  signature.resize(length);
  return input + "." + base64urlEncode(signature);
}

std::string TestSigner::idToken(const std::string& issuer, const std::string& clientId,
                                const std::string& subject, const std::string& email,
                                long long lifetimeSeconds) const {
  // One clock reading serves both times, so "exp" minus "iat" is exactly the lifetime; a negative
  // lifetime gives an expired token.
  const long long now = unixNow();
  return sign({{"alg", "RS256"}, {"kid", kid_}, {"typ", "JWT"}}, {{"sub", subject},
                                                                  {"email", email},
                                                                  {"token_use", "id"},
                                                                  {"aud", clientId},
                                                                  {"iss", issuer},
                                                                  {"iat", now},
                                                                  {"exp", now + lifetimeSeconds}});
}

}  // namespace standin::testing
