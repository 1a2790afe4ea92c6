#pragma once
// Verifying Cognito identity tokens against the user pool's published keys.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "auth/identity.hpp"
#include "auth/rsa_key.hpp"

namespace standin {

// Where identity tokens come from: the Cognito user pool's issuer and the app client.
struct CognitoSettings {
  std::string endpoint;  // empty: the public Cognito service of the pool's region
  std::string userPoolId;
  std::string clientId;
};

// The issuer a token of this pool carries: the endpoint (or the regional Cognito address)
// followed by "/" and the pool id.
std::string issuerOf(const CognitoSettings& settings);

// Verifies Cognito identity tokens: an RS256 signature by a key of the issuer's JWKS, the
// issuer, the expiry, the token use and the app client. Keys are fetched on first use and again
// when a token names a key not seen yet (at most once every few seconds).
class TokenVerifier {
 public:
  // Fetches the JWKS document at a URL; replaced by tests that serve their own.
  using JwksFetcher = std::function<std::string(const std::string& url)>;

  explicit TokenVerifier(CognitoSettings settings, JwksFetcher fetcher = {});

  // Throws ApiError 401 "unauthorized" for a missing, malformed, forged or expired token, and
  // 503 "identity_unavailable" when the keys cannot be fetched.
  Identity verify(const std::string& token);

  // Reads "Bearer <token>" from an authorization header value; empty when absent.
  static std::string bearerToken(const std::string& header);

 private:
  PublicKey keyFor(const std::string& kid);

  CognitoSettings settings_;
  std::string issuer_;
  JwksFetcher fetcher_;
  std::mutex mutex_;
  std::map<std::string, PublicKey> keys_;
  std::chrono::steady_clock::time_point lastFetch_{};
  bool fetched_ = false;
};

}  // namespace standin
