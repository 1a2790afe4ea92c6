// Identity token verification against a JWKS, with tokens signed by a test key.
#include <gtest/gtest.h>

#include "auth/base64url.hpp"
#include "auth/token_verifier.hpp"
#include "http/api_error.hpp"
#include "test_signer.hpp"

namespace standin::testing {
namespace {

// The endpoint ends in a slash on purpose: kIssuer has a single slash before the pool, so
// issuerOf() must not double it.
const CognitoSettings kSettings{"http://127.0.0.1:9229/", "local_Pool1", "client-1"};
const std::string kIssuer = "http://127.0.0.1:9229/local_Pool1";

// Built on first use and kept, so the tokens and key sets of these tests come from the same key.
TestSigner& signer() {
  static TestSigner key("key-1");
  return key;
}

// A fresh set of valid claims on each call, so a test can change one without touching the others.
// A negative lifetime puts "exp" in the past.
nlohmann::json claims(long long lifetime = 600) {
  const long long now = unixNow();
  return {{"sub", "subject-1"},   {"email", "a@example.com"}, {"token_use", "id"},
          {"aud", "client-1"},    {"iss", kIssuer},           {"iat", now},
          {"exp", now + lifetime}};
}

const nlohmann::json kHeader = {{"alg", "RS256"}, {"kid", "key-1"}};

// Turns the outcome into an HTTP status. Only ApiError is caught, so any other exception escapes
// and fails the test.
int statusOf(TokenVerifier& verifier, const std::string& token) {
  try {
    verifier.verify(token);
    return 200;
  } catch (const ApiError& e) {
    return e.status();
  }
}

TEST(TokenVerifier, IssuerFollowsTheEndpointOrTheRegionalService) {
  EXPECT_EQ(issuerOf(kSettings), kIssuer);
  // With no endpoint the region is the part of the pool id before the underscore: "eu-west-1_AbC"
  // gives "eu-west-1".
  EXPECT_EQ(issuerOf({"", "eu-west-1_AbC", "c"}),
            "https://cognito-idp.eu-west-1.amazonaws.com/eu-west-1_AbC");
}

TEST(TokenVerifier, AcceptsAValidIdTokenAndNamesItsSubject) {
  int fetches = 0;
  TokenVerifier verifier(kSettings, [&](const std::string& url) {
    EXPECT_EQ(url, kIssuer + "/.well-known/jwks.json");
    ++fetches;
    return signer().jwks();
  });
  const Identity identity = verifier.verify(signer().sign(kHeader, claims()));
  EXPECT_EQ(identity.subject, "subject-1");
  EXPECT_EQ(identity.email, "a@example.com");
  // A second token with the same kid must be checked without another fetch.
  verifier.verify(signer().sign(kHeader, claims()));
  EXPECT_EQ(fetches, 1);  // keys are kept
}

TEST(TokenVerifier, RefusesTokensThatAreNotExactlyRight) {
  TokenVerifier verifier(kSettings, [](const std::string&) { return signer().jwks(); });
  // A different key under the same kid: the key lookup succeeds, so only the signature check can
  // refuse its token.
  TestSigner other("key-1");
  const std::string valid = signer().sign(kHeader, claims());
  // Keeps the header and signature of a valid token and swaps the payload between them.
  // substr(second) starts at the second dot, so it brings its own separator.
  const std::string tamperedPayload = [&] {
    const size_t first = valid.find('.');
    const size_t second = valid.find('.', first + 1);
    nlohmann::json changed = claims();
    changed["sub"] = "someone-else";
    return valid.substr(0, first) + "." + base64urlEncode(changed.dump()) + valid.substr(second);
  }();
  // A null value removes the claim instead of storing a null, which is how "no expiry" is made;
  // "no subject" keeps the claim but empties it.
  auto with = [](const std::string& key, const nlohmann::json& value) {
    nlohmann::json c = claims();
    if (value.is_null()) {
      c.erase(key);
    } else {
      c[key] = value;
    }
    return c;
  };
  // Most rows spoil one thing in an otherwise valid token. "expired" is one second past, so the
  // verifier may not allow even that much leeway. "alg HS256" still carries a good RSA signature,
  // so its header alone must get it refused, and "alg none" ends in a dot with an empty signature.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""},
      {"two parts", "abc.def"},
      {"not base64", "@@@.###.$$$"},
      {"expired", signer().sign(kHeader, claims(-1))},
      {"no expiry", signer().sign(kHeader, with("exp", nullptr))},
      {"other client", signer().sign(kHeader, with("aud", "client-2"))},
      {"other issuer", signer().sign(kHeader, with("iss", "http://127.0.0.1:9229/local_Other"))},
      {"refresh use", signer().sign(kHeader, with("token_use", "refresh"))},
      {"no subject", signer().sign(kHeader, with("sub", ""))},
      {"signed by another key", other.sign(kHeader, claims())},
      {"payload changed", tamperedPayload},
      {"alg none", base64urlEncode(R"({"alg":"none","kid":"key-1"})") + "." +
                       base64urlEncode(claims().dump()) + "."},
      {"alg HS256", signer().sign({{"alg", "HS256"}, {"kid", "key-1"}}, claims())},
      {"unknown key", signer().sign({{"alg", "RS256"}, {"kid", "key-9"}}, claims())},
  };
  for (const auto& [name, token] : cases) EXPECT_EQ(statusOf(verifier, token), 401) << name;
}

TEST(TokenVerifier, AccessTokensAreCheckedAgainstTheirClientId) {
  TokenVerifier verifier(kSettings, [](const std::string&) { return signer().jwks(); });
  // An access token names its client in "client_id" and has no "aud", so the check has to follow
  // "token_use".
  nlohmann::json access = claims();
  access.erase("aud");
  access["token_use"] = "access";
  access["client_id"] = "client-1";
  EXPECT_EQ(statusOf(verifier, signer().sign(kHeader, access)), 200);
  access["client_id"] = "client-2";
  EXPECT_EQ(statusOf(verifier, signer().sign(kHeader, access)), 401);
}

TEST(TokenVerifier, UnreachableKeysAreNotASignOut) {
  TokenVerifier verifier(kSettings, [](const std::string&) -> std::string {
    // The status of the failed fetch must come through. A 401 would blame the token, although it
    // was never checked.
    throw ApiError(503, "identity_unavailable", "down");
  });
  EXPECT_EQ(statusOf(verifier, signer().sign(kHeader, claims())), 503);
  // A reply that is not a key set counts as unavailable keys too, not as a bad token.
  TokenVerifier garbled(kSettings, [](const std::string&) { return std::string("<html>"); });
  EXPECT_EQ(statusOf(garbled, signer().sign(kHeader, claims())), 503);
}

TEST(TokenVerifier, ReadsBearerTokens) {
  EXPECT_EQ(TokenVerifier::bearerToken("Bearer abc.def.ghi"), "abc.def.ghi");
  // The scheme name is matched without regard to case; a missing token or another scheme gives an
  // empty string.
  EXPECT_EQ(TokenVerifier::bearerToken("bearer abc"), "abc");
  EXPECT_EQ(TokenVerifier::bearerToken("Basic abc"), "");
  EXPECT_EQ(TokenVerifier::bearerToken("Bearer "), "");
}

}  // namespace
}  // namespace standin::testing
