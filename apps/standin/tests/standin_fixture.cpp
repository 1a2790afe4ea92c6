/*
 * Runs a StandinServer inside the test process and gives tests the tokens and HTTP calls to drive
 * it. SetUp() only fills options_; the server exists from startServer() until TearDown(), and
 * baseUrl() and call() read the port through server_, so they must come after startServer(). One
 * shared signer supplies both the tokens of tokenFor() and the key set handed to the server, so
 * the two match.
 */
#include "standin_fixture.hpp"

#include "catalogue/legal_documents.hpp"

namespace standin::testing {

std::string issuer() {
  return std::string(kIssuerEndpoint) + "/" + kPoolId;
}

namespace {
// One key for the whole test process: making an RSA key is slow under the sanitizers.
TestSigner& sharedSigner() {
  static TestSigner signer;
  return signer;
}
}  // namespace

void StandinFixture::SetUp() {
  // Port 0 lets the system pick a free port; the real number is read back from server_->port().
  options_.port = 0;
  options_.cognito = {kIssuerEndpoint, kPoolId, kClientId};
  options_.testControls = true;
  options_.heartbeatMs = 200;
  options_.answerPaceMs = 0;
  options_.threads = 160;
}

void StandinFixture::startServer() {
  // The hook runs after the defaults of SetUp(), so an override wins, and before the server is
  // built from options_.
  adjust(options_);
  // Captured by value below, because the callback outlives this function.
  const std::string jwks = sharedSigner().jwks();
  server_ = std::make_unique<StandinServer>(options_, [jwks](const std::string& url) {
    EXPECT_EQ(url, issuer() + "/.well-known/jwks.json");
    return jwks;
  });
  ASSERT_GT(server_->bind(), 0);
  server_->start();
}

void StandinFixture::TearDown() {
  // Null when the test never reached startServer().
  if (server_) server_->stop();
  server_.reset();
}

std::string StandinFixture::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(server_->port());
}

std::string StandinFixture::tokenFor(const std::string& subject, const std::string& email,
                                     long long lifetime) const {
  return sharedSigner().idToken(issuer(), kClientId, subject, email, lifetime);
}

Reply StandinFixture::call(const std::string& method, const std::string& path,
                           const std::string& token, const std::string& body,
                           const httplib::Headers& headers) {
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(30, 0);
  httplib::Headers all = headers;
  if (!token.empty()) all.emplace("Authorization", "Bearer " + token);
  httplib::Result result = [&] {
    if (method == "GET") return client.Get(path, all);
    if (method == "DELETE") return client.Delete(path, all, body, "application/json");
    if (method == "PATCH") return client.Patch(path, all, body, "application/json");
    if (method == "OPTIONS") return client.Options(path, all);
    // Any method name not matched above goes out as a POST.
    return client.Post(path, all, body, "application/json");
  }();
  Reply reply;
  if (!result) {
    // A transport failure fails the test but does not stop it: the caller goes on with status 0
    // and a null body.
    ADD_FAILURE() << method << " " << path << " failed: " << httplib::to_string(result.error());
    return reply;
  }
  reply.status = result->status;
  reply.raw = result->body;
  reply.headers = result->headers;
  // With exceptions off, a body that is not JSON comes back as a discarded value, which the next
  // line turns into null.
  reply.body = nlohmann::json::parse(result->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

Reply StandinFixture::callJson(const std::string& method, const std::string& path,
                               const std::string& token, const nlohmann::json& body,
                               const httplib::Headers& headers) {
  return call(method, path, token, body.dump(), headers);
}

void StandinFixture::consent(const std::string& token) {
  const Reply reply = callJson("POST", "/auth/consent", token,
                               {{"termsVersion", kTermsVersion},
                                {"privacyVersion", kPrivacyVersion},
                                {"confirmedAdult", true},
                                {"installationId", nullptr}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  ASSERT_FALSE(reply.body["consentRequired"].get<bool>());
}

nlohmann::json StandinFixture::completionBody(const std::string& documents,
                                              const std::string& question) {
  return {{"messages",
           {{{"role", "user"},
             {"content", "# DOCUMENTS\n" + documents + "\n\n# CURRENT TASK\n" + question}}}}};
}

}  // namespace standin::testing
