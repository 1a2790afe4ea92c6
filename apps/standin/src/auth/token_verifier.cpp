#include "auth/token_verifier.hpp"

#include <cctype>
#include <nlohmann/json.hpp>
#include <vector>

#include "auth/base64url.hpp"
#include "base/json_depth.hpp"
#include "http/api_error.hpp"
#include "net/http_fetch.hpp"

namespace standin {

namespace {

constexpr auto kRefetchInterval = std::chrono::seconds(5);

ApiError not_verified() {
  return ApiError(401, "unauthorized", "The sign-in could not be verified. Sign in again.");
}

std::string trim_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string default_fetch(const std::string& url) {
  if (!is_permitted_url(url)) {
    throw ApiError(503, "identity_unavailable",
                   "The sign-in service address must use https unless it is on this computer.");
  }
  FetchResult result = http_get(url, 5);
  if (!result.reached || result.status != 200) {
    throw ApiError(503, "identity_unavailable",
                   "The sign-in keys could not be fetched. Try again in a moment.");
  }
  return result.body;
}

nlohmann::json decode_part(std::string_view part) {
  std::optional<std::string> bytes = base64url_decode(part);
  if (!bytes) throw not_verified();
  nlohmann::json value = tessaline::base::parseJson<nlohmann::json>(*bytes).value;
  if (value.is_discarded() || !value.is_object()) throw not_verified();
  return value;
}

std::string string_claim(const nlohmann::json& claims, const char* name) {
  auto it = claims.find(name);
  return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool audience_includes(const nlohmann::json& claims, const std::string& client_id) {
  auto it = claims.find("aud");
  if (it == claims.end()) return false;
  if (it->is_string()) return it->get<std::string>() == client_id;
  if (it->is_array()) {
    for (const auto& entry : *it) {
      if (entry.is_string() && entry.get<std::string>() == client_id) return true;
    }
  }
  return false;
}

}  // namespace

std::string issuer_of(const CognitoSettings& settings) {
  if (!settings.endpoint.empty()) {
    return trim_trailing_slashes(settings.endpoint) + "/" + settings.userPoolId;
  }
  const std::string region = settings.userPoolId.substr(0, settings.userPoolId.find('_'));
  return "https://cognito-idp." + region + ".amazonaws.com/" + settings.userPoolId;
}

TokenVerifier::TokenVerifier(CognitoSettings settings, JwksFetcher fetcher)
    : settings_(std::move(settings)),
      issuer_(issuer_of(settings_)),
      fetcher_(fetcher ? std::move(fetcher) : JwksFetcher(default_fetch)) {}

std::string TokenVerifier::bearer_token(const std::string& header) {
  static const std::string kScheme = "Bearer ";
  if (header.size() <= kScheme.size()) return "";
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) !=
        std::tolower(static_cast<unsigned char>(kScheme[i]))) {
      return "";
    }
  }
  return header.substr(kScheme.size());
}

PublicKey TokenVerifier::key_for(const std::string& kid) {
  std::lock_guard lock(mutex_);
  auto it = keys_.find(kid);
  if (it != keys_.end()) return it->second;
  const auto now = std::chrono::steady_clock::now();
  if (fetched_ && now - last_fetch_ < kRefetchInterval) throw not_verified();
  const std::string text = fetcher_(issuer_ + "/.well-known/jwks.json");
  last_fetch_ = now;
  fetched_ = true;
  const nlohmann::json jwks = tessaline::base::parseJson<nlohmann::json>(text).value;
  if (jwks.is_discarded() || !jwks.is_object() || !jwks.contains("keys") ||
      !jwks["keys"].is_array()) {
    throw ApiError(503, "identity_unavailable", "The sign-in keys could not be read.");
  }
  std::map<std::string, PublicKey> keys;
  for (const auto& jwk : jwks["keys"]) {
    if (!jwk.is_object() || string_claim(jwk, "kty") != "RSA") continue;
    const std::string alg = string_claim(jwk, "alg");
    if (!alg.empty() && alg != "RS256") continue;
    std::optional<std::string> n = base64url_decode(string_claim(jwk, "n"));
    std::optional<std::string> e = base64url_decode(string_claim(jwk, "e"));
    if (!n || !e) continue;
    std::optional<PublicKey> key = rsa_public_key(*n, *e);
    if (key) keys[string_claim(jwk, "kid")] = *key;
  }
  keys_ = std::move(keys);
  it = keys_.find(kid);
  if (it == keys_.end()) throw not_verified();
  return it->second;
}

Identity TokenVerifier::verify(const std::string& token) {
  if (token.empty()) {
    throw ApiError(401, "unauthorized", "Sign in to use Tessaline.");
  }
  const size_t first = token.find('.');
  const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    throw not_verified();
  }
  const std::string_view view(token);
  const nlohmann::json header = decode_part(view.substr(0, first));
  // Only RS256 is accepted: "none" and HMAC algorithms would let anyone mint tokens.
  if (string_claim(header, "alg") != "RS256") throw not_verified();
  std::optional<std::string> signature = base64url_decode(view.substr(second + 1));
  if (!signature) throw not_verified();
  const PublicKey key = key_for(string_claim(header, "kid"));
  if (!verify_rs256(key, token.substr(0, second), *signature)) throw not_verified();

  const nlohmann::json claims = decode_part(view.substr(first + 1, second - first - 1));
  if (string_claim(claims, "iss") != issuer_) throw not_verified();
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number()) throw not_verified();
  const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
  if (exp->get<double>() <= now) {
    throw ApiError(401, "unauthorized", "The sign-in has expired. Sign in again.");
  }
  const std::string use = string_claim(claims, "token_use");
  const bool client_matches = use == "id" ? audience_includes(claims, settings_.clientId)
                              : use == "access"
                                  ? string_claim(claims, "client_id") == settings_.clientId
                                  : false;
  if (!client_matches) throw not_verified();
  Identity identity{string_claim(claims, "sub"), string_claim(claims, "email")};
  if (identity.subject.empty()) throw not_verified();
  return identity;
}

}  // namespace standin
