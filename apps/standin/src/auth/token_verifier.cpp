/*
 * Turns a bearer token into an Identity or throws the ApiError for the refusal. verify splits the
 * token, decodes its header, gets the signing key from keyFor, checks the signature and then reads
 * the claims. keyFor answers from a map filled from the issuer's JWKS document and goes to the
 * network when the key id is not in it. The map and the fetch times are shared between threads
 * under one mutex; the settings and issuer stay as the constructor set them.
 */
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

ApiError notVerified() {
  return ApiError(401, "unauthorized", "The sign-in could not be verified. Sign in again.");
}

std::string trimTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string defaultFetch(const std::string& url) {
  if (!isPermittedUrl(url)) {
    throw ApiError(503, "identity_unavailable",
                   "The sign-in service address must use https unless it is on this computer.");
  }
  FetchResult result = httpGet(url, 5);
  if (!result.reached || result.status != 200) {
    throw ApiError(503, "identity_unavailable",
                   "The sign-in keys could not be fetched. Try again in a moment.");
  }
  return result.body;
}

nlohmann::json decodePart(std::string_view part) {
  std::optional<std::string> bytes = base64urlDecode(part);
  if (!bytes) throw notVerified();
  nlohmann::json value = tessaline::base::parseJson<nlohmann::json>(*bytes).value;
  if (value.is_discarded() || !value.is_object()) throw notVerified();
  return value;
}

// A claim that is absent or not a string comes back empty, so a comparison with a required value
// fails without a separate case.
std::string stringClaim(const nlohmann::json& claims, const char* name) {
  auto it = claims.find(name);
  return it != claims.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool audienceIncludes(const nlohmann::json& claims, const std::string& clientId) {
  auto it = claims.find("aud");
  if (it == claims.end()) return false;
  if (it->is_string()) return it->get<std::string>() == clientId;
  if (it->is_array()) {
    for (const auto& entry : *it) {
      if (entry.is_string() && entry.get<std::string>() == clientId) return true;
    }
  }
  return false;
}

}  // namespace

std::string issuerOf(const CognitoSettings& settings) {
  if (!settings.endpoint.empty()) {
    return trimTrailingSlashes(settings.endpoint) + "/" + settings.userPoolId;
  }
  // The region is what precedes the first underscore: pool id "eu-west-1_Ab12" gives "eu-west-1".
  const std::string region = settings.userPoolId.substr(0, settings.userPoolId.find('_'));
  return "https://cognito-idp." + region + ".amazonaws.com/" + settings.userPoolId;
}

// issuer_ is built from settings_ because the parameter has been moved from by then, which relies
// on settings_ being declared before issuer_. An empty fetcher selects defaultFetch.
TokenVerifier::TokenVerifier(CognitoSettings settings, JwksFetcher fetcher)
    : settings_(std::move(settings)),
      issuer_(issuerOf(settings_)),
      fetcher_(fetcher ? std::move(fetcher) : JwksFetcher(defaultFetch)) {}

std::string TokenVerifier::bearerToken(const std::string& header) {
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

PublicKey TokenVerifier::keyFor(const std::string& kid) {
  // Held through the fetch as well, so threads that miss the same key wait for one download and
  // then find its result in keys_.
  std::lock_guard lock(mutex_);
  auto it = keys_.find(kid);
  if (it != keys_.end()) return it->second;
  const auto now = std::chrono::steady_clock::now();
  // For five seconds after a completed fetch an unknown key id is refused without another, so
  // tokens with made-up ids cannot cause a request each. fetched_ marks that lastFetch_ holds a
  // real time and not its initial value.
  if (fetched_ && now - lastFetch_ < kRefetchInterval) throw notVerified();
  const std::string text = fetcher_(issuer_ + "/.well-known/jwks.json");
  lastFetch_ = now;
  fetched_ = true;
  const nlohmann::json jwks = tessaline::base::parseJson<nlohmann::json>(text).value;
  if (jwks.is_discarded() || !jwks.is_object() || !jwks.contains("keys") ||
      !jwks["keys"].is_array()) {
    throw ApiError(503, "identity_unavailable", "The sign-in keys could not be read.");
  }
  // Built aside and swapped in whole, so keys the issuer has withdrawn go at the next fetch, while
  // an unreadable document throws above and leaves keys_ as it was. An unusable entry is skipped
  // without failing the others.
  std::map<std::string, PublicKey> keys;
  for (const auto& jwk : jwks["keys"]) {
    if (!jwk.is_object() || stringClaim(jwk, "kty") != "RSA") continue;
    const std::string alg = stringClaim(jwk, "alg");
    if (!alg.empty() && alg != "RS256") continue;
    std::optional<std::string> n = base64urlDecode(stringClaim(jwk, "n"));
    std::optional<std::string> e = base64urlDecode(stringClaim(jwk, "e"));
    if (!n || !e) continue;
    std::optional<PublicKey> key = rsaPublicKey(*n, *e);
    if (key) keys[stringClaim(jwk, "kid")] = *key;
  }
  keys_ = std::move(keys);
  it = keys_.find(kid);
  if (it == keys_.end()) throw notVerified();
  return it->second;
}

Identity TokenVerifier::verify(const std::string& token) {
  if (token.empty()) {
    throw ApiError(401, "unauthorized", "Sign in to use Tessaline.");
  }
  const size_t first = token.find('.');
  // Exactly two dots are required. For "aaa.bbb.ccc" first is 3 and second is 7: the signed text
  // is "aaa.bbb", the claims are the 3 characters from 4, and the signature starts at 8.
  const size_t second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
    throw notVerified();
  }
  const std::string_view view(token);
  const nlohmann::json header = decodePart(view.substr(0, first));
  // Only RS256 is accepted: "none" and HMAC algorithms would let anyone mint tokens.
  if (stringClaim(header, "alg") != "RS256") throw notVerified();
  std::optional<std::string> signature = base64urlDecode(view.substr(second + 1));
  if (!signature) throw notVerified();
  const PublicKey key = keyFor(stringClaim(header, "kid"));
  if (!verifyRs256(key, token.substr(0, second), *signature)) throw notVerified();

  // The claims are decoded only once the signature holds, so nothing below acts on unsigned
  // content.
  const nlohmann::json claims = decodePart(view.substr(first + 1, second - first - 1));
  if (stringClaim(claims, "iss") != issuer_) throw notVerified();
  auto exp = claims.find("exp");
  if (exp == claims.end() || !exp->is_number()) throw notVerified();
  const double now = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count());
  // There is no allowance for clock drift: a token whose exp equals the current second has
  // expired.
  if (exp->get<double>() <= now) {
    throw ApiError(401, "unauthorized", "The sign-in has expired. Sign in again.");
  }
  const std::string use = stringClaim(claims, "token_use");
  // Cognito names the app client in "aud" on id tokens and in "client_id" on access tokens, so
  // token_use decides which is compared; any other use is refused.
  const bool clientMatches = use == "id" ? audienceIncludes(claims, settings_.clientId)
                             : use == "access"
                                 ? stringClaim(claims, "client_id") == settings_.clientId
                                 : false;
  if (!clientMatches) throw notVerified();
  Identity identity{stringClaim(claims, "sub"), stringClaim(claims, "email")};
  if (identity.subject.empty()) throw notVerified();
  return identity;
}

}  // namespace standin
