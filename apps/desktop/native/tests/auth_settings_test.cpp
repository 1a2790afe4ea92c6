// The sign-in settings: where requests go, and which overrides are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "auth/auth_settings.hpp"

namespace tessaline {
namespace {

// The region is the part of the pool id before the first "_". With no override set, the address is
// built from it alone, and an id without a usable region gives no endpoint.
TEST(AuthSettings, EndpointFromThePoolRegion) {
  struct Case {
    const char* poolId;
    std::optional<std::string> endpoint;
  };
  // "us-east-1_a_b" shows that the first "_" counts: a cut at the last would give "us-east-1_a". A
  // "#" or "/" put into the address would end the host name before ".amazonaws.com".
  const Case cases[] = {
      {"eu-west-2_AbC123xyZ", "https://cognito-idp.eu-west-2.amazonaws.com/"},
      {"us-east-1_a_b", "https://cognito-idp.us-east-1.amazonaws.com/"},
      // Without "_" the whole id is the region.
      {"ap-south-1", "https://cognito-idp.ap-south-1.amazonaws.com/"},
      {"", std::nullopt},
      {"_AbC123", std::nullopt},
      // The region becomes part of a host name: nothing but a plain name is let through.
      {"evil.example#_x", std::nullopt},
      {"a/b_c", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cognitoEndpoint(AuthSettings{c.poolId, "client", std::nullopt}), c.endpoint)
        << c.poolId;
  }
}

TEST(AuthSettings, EndpointOverrideOnlyHttpsOrLoopbackHttp) {
  struct Case {
    const char* address;
    std::optional<std::string> endpoint;
  };
  const Case cases[] = {
      {"http://127.0.0.1:9229", "http://127.0.0.1:9229/"},
      {"http://127.0.0.1:9229/", "http://127.0.0.1:9229/"},
      {"http://localhost:9229/", "http://localhost:9229/"},
      {"http://127.8.9.10/", "http://127.8.9.10/"},
      {"HTTP://LOCALHOST:1/", "HTTP://LOCALHOST:1/"},
      {"http://[::1]:9229/", "http://[::1]:9229/"},
      {"https://cognito.test.example:8443/idp", "https://cognito.test.example:8443/idp"},
      {"https://cognito.test.example", "https://cognito.test.example/"},
      {"http://cognito.test.example/", std::nullopt},
      {"http://10.0.0.1/", std::nullopt},
      {"http://128.0.0.1/", std::nullopt},
      {"http://127.0.0.1.example.com/", std::nullopt},
      {"http://localhost.example.com/", std::nullopt},
      {"http://127.0.0.1@evil.example/", std::nullopt},
      {"https://user:pw@cognito.test.example/", std::nullopt},
      {"http://127.0.0.1:99999/", std::nullopt},
      {"http://127.0.0.1:/", std::nullopt},
      {"http://127.0.0.1?x", std::nullopt},
      {"https://cognito.test.example/idp?x=1", std::nullopt},
      {"ftp://127.0.0.1/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"127.0.0.1:9229", std::nullopt},
      {"https://", std::nullopt},
      {"https://cognito test/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    // "local_pool" has the valid region "local", so each refusal comes from the address. An empty
    // override is refused too, not taken as absent, which would have given an endpoint built from
    // "local".
    EXPECT_EQ(cognitoEndpoint(AuthSettings{"local_pool", "client", c.address}), c.endpoint)
        << c.address;
  }
  // The override does not stand in for a region: the pool id still needs one.
  EXPECT_EQ(cognitoEndpoint(AuthSettings{"_pool", "client", "http://127.0.0.1/"}), std::nullopt);
}

// The environment belongs to the whole process, so the variables are removed again at the end for
// the tests that follow. The last argument of setenv replaces values already set outside.
TEST(AuthSettings, EnvironmentUsedUnchangedEvenWhenEmpty) {
  setenv("TESSALINE_COGNITO_USER_POOL_ID", "", 1);
  setenv("TESSALINE_COGNITO_CLIENT_ID", "abc123", 1);
  setenv("TESSALINE_COGNITO_ENDPOINT", "http://127.0.0.1:1/", 1);
  AuthSettings settings = readAuthSettings();
  EXPECT_EQ(settings.userPoolId, "");
  EXPECT_EQ(settings.clientId, "abc123");
  EXPECT_EQ(settings.endpointOverride, "http://127.0.0.1:1/");

  // Only an unset variable reads as no override. The second call has to see the change, so the
  // settings may not be kept from the first.
  unsetenv("TESSALINE_COGNITO_ENDPOINT");
  EXPECT_EQ(readAuthSettings().endpointOverride, std::nullopt);
  unsetenv("TESSALINE_COGNITO_USER_POOL_ID");
  unsetenv("TESSALINE_COGNITO_CLIENT_ID");
}

}  // namespace
}  // namespace tessaline
