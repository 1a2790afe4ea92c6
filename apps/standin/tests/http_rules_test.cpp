// What every call shares: the error body, bad input, sign-in, and which origins may read.
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

// Starts the server but makes no token, since the tests here differ in who is calling, if anyone.
class HttpRules : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
  }
};

// A missing header reads as an empty string, so comparing it with an expected origin fails plainly
// instead of dereferencing end().
std::string header(const Reply& reply, const std::string& name) {
  auto it = reply.headers.find(name);
  return it == reply.headers.end() ? std::string() : it->second;
}

// The ASSERT leaves this helper, not the calling test; it keeps the lines after it from indexing a
// reply that is not an object, which would throw.
void expectError(const Reply& reply, int status, const std::string& code) {
  EXPECT_EQ(reply.status, status) << reply.raw;
  ASSERT_TRUE(reply.body.is_object()) << reply.raw;
  EXPECT_EQ(reply.body["error"]["code"], code) << reply.raw;
  EXPECT_TRUE(reply.body["error"]["message"].is_string()) << reply.raw;
}

TEST_F(HttpRules, BadInputGetsAnErrorBodyAndStoresNothing) {
  const std::string token = tokenFor("bad-input");
  consent(token);
  // This is valid JSON a little over 1 MiB (1,048,586 letters plus the wrapping), so size is the
  // one reason to refuse it.
  const std::string huge = "{\"displayName\": \"" + std::string(1024 * 1024 + 10, 'a') + "\"}";
  expectError(call("PATCH", "/auth/me", token, huge), 413, "payload_too_large");
  // A body cut short and a well-formed body that is not an object get the same answer.
  expectError(call("PATCH", "/auth/me", token, "{\"displayName\": "), 400, "invalid_request");
  expectError(call("PATCH", "/auth/me", token, "[1, 2]"), 400, "invalid_request");
  expectError(call("POST", "/ai/complete", token, "{\"messages\": \"hello\"}"), 400,
              "invalid_request");
  // Callers may not supply a system message themselves.
  expectError(callJson("POST", "/ai/complete", token,
                       {{"messages", {{{"role", "system"}, {"content", "x"}}}}}),
              400, "invalid_request");
  expectError(
      callJson("POST", "/ai/complete", token,
               {{"messages", {{{"role", "user"}, {"content", "x"}}}}, {"maxOutputTokens", -5}}),
      400, "invalid_request");
  expectError(call("GET", "/no/such/call", token), 404, "not_found");
  // The path exists for other methods, yet an unsupported method is answered as not found, with
  // 404 and not 405.
  expectError(call("POST", "/auth/me", token, "{}"), 404, "not_found");
  // Reading the account back shows that none of the refused changes was stored, and the usage call
  // shows that the refused completions cost nothing.
  const Reply after = call("GET", "/auth/me", token);
  EXPECT_EQ(after.body["account"]["displayName"], "");
  EXPECT_EQ(call("GET", "/ai/usage", token).body["usage"]["lifetimeCostMicros"], 0);
}

TEST_F(HttpRules, CallsNeedAValidIdentityToken) {
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"GET", "/auth/me"},
      {"PATCH", "/auth/me"},
      {"DELETE", "/auth/me"},
      {"POST", "/auth/consent"},
      {"GET", "/ai/models"},
      {"GET", "/ai/usage"},
      {"POST", "/ai/complete"},
      {"POST", "/ai/complete/stream"},
      {"POST", "/ai/expertise/knowledge"},
      {"POST", "/ai/expertise/search"},
      {"POST", "/ai/usage/external"}};
  const std::string expired = tokenFor("someone", "a@example.com", -10);
  for (const auto& [method, path] : calls) {
    // The empty object would fail validation on calls such as the knowledge one, so getting 401
    // and not 400 shows that identity is checked before the body.
    expectError(call(method, path, "", "{}"), 401, "unauthorized");
    expectError(call(method, path, expired, "{}"), 401, "unauthorized");
  }
}

TEST_F(HttpRules, PreflightsAreAnsweredOnlyForTheAppsOrigins) {
  // Accepted origins are the app's own scheme and plain http on a loopback host, with any port or
  // none.
  for (const std::string origin :
       {"tessaline://app", "http://127.0.0.1:5173", "http://localhost:41234", "http://127.0.0.1"}) {
    // No token is sent because browsers send preflights without credentials; requiring sign-in
    // here would block the real request.
    const Reply reply = call("OPTIONS", "/ai/complete/stream", "", "",
                             {{"Origin", origin},
                              {"Access-Control-Request-Method", "POST"},
                              {"Access-Control-Request-Headers", "authorization,content-type"}});
    EXPECT_EQ(reply.status, 204) << origin;
    // The caller's origin is echoed exactly, not answered with a wildcard.
    EXPECT_EQ(header(reply, "Access-Control-Allow-Origin"), origin);
    const std::string allowed = header(reply, "Access-Control-Allow-Headers");
    EXPECT_NE(allowed.find("authorization"), std::string::npos);
    EXPECT_NE(allowed.find("x-tessaline-version"), std::string::npos);
  }
  // Near misses: a longer host or scheme, https where http is expected, a port that is not a
  // number, and the "null" that browsers send for opaque origins.
  for (const std::string origin :
       {"https://evil.example", "http://127.0.0.1.evil.example", "https://127.0.0.1:5173",
        "tessaline://app.evil", "http://localhost:80x", "null"}) {
    const Reply reply = call("OPTIONS", "/auth/me", "", "", {{"Origin", origin}});
    EXPECT_EQ(reply.status, 403) << origin;
    EXPECT_FALSE(reply.headers.count("Access-Control-Allow-Origin")) << origin;
  }
}

TEST_F(HttpRules, RepliesCarryCorsHeadersOnlyForTheAppsOrigins) {
  const std::string token = tokenFor("cors");
  Reply ok = call("GET", "/auth/me", token, "", {{"Origin", "tessaline://app"}});
  EXPECT_EQ(header(ok, "Access-Control-Allow-Origin"), "tessaline://app");
  // Error replies need the header as well, otherwise a browser would hide the 404 or 401 from the
  // app's page.
  Reply missing = call("GET", "/nowhere", token, "", {{"Origin", "http://localhost:3000"}});
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(header(missing, "Access-Control-Allow-Origin"), "http://localhost:3000");
  Reply refused = call("GET", "/auth/me", "", "", {{"Origin", "tessaline://app"}});
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(header(refused, "Access-Control-Allow-Origin"), "tessaline://app");
  // A foreign origin with a valid token is still served; leaving out the header is what makes a
  // browser withhold the reply from the page.
  Reply foreign = call("GET", "/auth/me", token, "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.status, 200);
  EXPECT_FALSE(foreign.headers.count("Access-Control-Allow-Origin"));
}

TEST_F(HttpRules, TestControlsAnswerOnlyWhenEnabled) {
  EXPECT_EQ(callJson("POST", "/test/release", "", nlohmann::json::object()).status, 204);
  // The running server has the controls on, so it is stopped and the options are rebuilt. The base
  // SetUp is named explicitly because this class's own would start the server before testControls
  // is cleared.
  server_->stop();
  options_ = StandinOptions{};
  StandinFixture::SetUp();
  options_.testControls = false;
  startServer();
  // A disabled control looks the same as a path that does not exist.
  expectError(callJson("POST", "/test/release", "", nlohmann::json::object()), 404, "not_found");
  expectError(
      callJson("POST", "/test/credit", "", {{"subject", "x"}, {"creditRemainingMicros", 5}}), 404,
      "not_found");
}

}  // namespace
}  // namespace standin::testing
