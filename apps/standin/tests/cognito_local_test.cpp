// The stand-in program against cognito-local: real sign-up, real tokens, real key fetching.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "catalogue/legal_documents.hpp"
#include "child_process.hpp"
#include "sse_client.hpp"

namespace standin::testing {
namespace {

class CognitoLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing program gives
    // this one message instead of a string of connection errors.
    ASSERT_TRUE(std::filesystem::exists(TESSALINE_COGNITO_LOCAL))
        << "cognito-local is missing; run `make deps`";
    // The process id keeps test programs running side by side apart. Tests within one process
    // share the path, so each relies on TearDown having removed it.
    dir_ =
        std::filesystem::temp_directory_path() / ("standin-cognito-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    cognitoPort_ = freePort();
    // The working directory matters: cognito-local keeps its database under .cognito/db there, and
    // signedIn reads the confirmation code from it.
    cognito_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{TESSALINE_COGNITO_LOCAL}, dir_,
        std::map<std::string, std::string>{{"PORT", std::to_string(cognitoPort_)},
                                           {"HOST", "127.0.0.1"}},
        dir_ / "cognito.log");
    ASSERT_TRUE(waitForHttp(cognitoPort_, "/health", 60)) << "cognito-local did not start";
    // If the call failed, the value here is not a string and the conversion throws, so no test
    // goes on with an empty pool id.
    pool_ = target("CreateUserPool", {{"PoolName", "tessaline"}})["UserPool"]["Id"];
    client_ =
        target("CreateUserPoolClient",
               {{"UserPoolId", pool_}, {"ClientName", "desktop"}})["UserPoolClient"]["ClientId"];
  }

  // Both programs are stopped before the directory goes, since they work and log in it. Left to
  // the members' destructors, they would outlive the removal.
  void TearDown() override {
    standin_.reset();
    cognito_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Calls one cognito-local action; the action is chosen by the X-Amz-Target header, not by the
  // path. Gives null when there was no reply and a discarded value when the reply is not JSON,
  // without throwing itself.
  nlohmann::json target(const std::string& name, const nlohmann::json& body) {
    httplib::Client client("127.0.0.1", cognitoPort_);
    auto result = client.Post("/", {{"X-Amz-Target", "AWSCognitoIdentityProviderService." + name}},
                              body.dump(), "application/x-amz-json-1.1");
    EXPECT_TRUE(result) << name;
    // EXPECT_TRUE records the failure but carries on, so this return is what keeps the empty
    // result from being dereferenced below.
    if (!result) return nullptr;
    EXPECT_EQ(result->status, 200) << name << ": " << result->body;
    return nlohmann::json::parse(result->body, nullptr, false);
  }

  // Signs a person up through `clientId`, confirms them with the code cognito-local keeps,
  // and signs them in; returns the ID token.
  std::string signedIn(const std::string& email, const std::string& clientId) {
    const std::string password = "Correct-horse-42";
    // The sub returned here is the key under which the database file holds the user.
    const std::string sub =
        target("SignUp", {{"ClientId", clientId},
                          {"Username", email},
                          {"Password", password},
                          {"UserAttributes", {{{"Name", "email"}, {"Value", email}}}}})["UserSub"];
    // The file is named after the pool and is opened after SignUp has answered, because the code
    // doesn't exist before that.
    std::ifstream db(dir_ / ".cognito" / "db" / (pool_ + ".json"));
    std::stringstream text;
    text << db.rdbuf();
    const std::string code = nlohmann::json::parse(text.str())["Users"][sub]["ConfirmationCode"];
    target("ConfirmSignUp",
           {{"ClientId", clientId}, {"Username", email}, {"ConfirmationCode", code}});
    return target(
        "InitiateAuth",
        {{"ClientId", clientId},
         {"AuthFlow", "USER_PASSWORD_AUTH"},
         {"AuthParameters",
          {{"USERNAME", email}, {"PASSWORD", password}}}})["AuthenticationResult"]["IdToken"];
  }

  void startStandin(const std::vector<std::string>& extra = {}) {
    standinPort_ = freePort();
    std::vector<std::string> args{TESSALINE_STANDIN_BIN, "--port", std::to_string(standinPort_),
                                  "--answer-pace-ms", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    // client_ is the one app client the program is told about; the test with another client's
    // token depends on that.
    standin_ = std::make_unique<ChildProcess>(
        args, dir_,
        std::map<std::string, std::string>{
            {"TESSALINE_COGNITO_ENDPOINT", "http://127.0.0.1:" + std::to_string(cognitoPort_)},
            {"TESSALINE_COGNITO_USER_POOL_ID", pool_},
            {"TESSALINE_COGNITO_CLIENT_ID", client_}},
        dir_ / "standin.log");
    ASSERT_TRUE(waitForHttp(standinPort_, "/", 30)) << "the stand-in did not start";
  }

  httplib::Result get(const std::string& path, const std::string& token) {
    httplib::Client client("127.0.0.1", standinPort_);
    return client.Get(path, {{"Authorization", "Bearer " + token}});
  }

  std::filesystem::path dir_;
  int cognitoPort_ = 0;
  int standinPort_ = 0;
  std::string pool_;
  std::string client_;
  std::unique_ptr<ChildProcess> cognito_;
  std::unique_ptr<ChildProcess> standin_;
};

TEST_F(CognitoLocal, SignedInPersonConsentsAndGetsAStreamedAnswer) {
  const std::string token = signedIn("asha@example.com", client_);
  startStandin();

  auto me = get("/auth/me", token);
  ASSERT_TRUE(me);
  ASSERT_EQ(me->status, 200) << me->body;
  const nlohmann::json account = nlohmann::json::parse(me->body);
  EXPECT_EQ(account["account"]["email"], "asha@example.com");
  EXPECT_TRUE(account["consentRequired"].get<bool>());

  // Changes one character: an A becomes B and anything else becomes A, so the result always
  // differs from the original. The last base64url character can hold unused bits, so a change
  // there might not count; the middle avoids that.
  std::string forged = token;
  forged[forged.size() / 2] = forged[forged.size() / 2] == 'A' ? 'B' : 'A';
  auto refused = get("/auth/me", forged);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);

  httplib::Client client("127.0.0.1", standinPort_);
  // The versions come from the catalogue's constants, so the test follows when the legal documents
  // change.
  auto consent = client.Post("/auth/consent", {{"Authorization", "Bearer " + token}},
                             nlohmann::json{{"termsVersion", kTermsVersion},
                                            {"privacyVersion", kPrivacyVersion},
                                            {"confirmedAdult", true},
                                            {"installationId", nullptr}}
                                 .dump(),
                             "application/json");
  ASSERT_TRUE(consent);
  ASSERT_EQ(consent->status, 200) << consent->body;

  // The extra braces make `messages` an array holding one object. The content has the passage
  // first and the question under its own heading.
  const nlohmann::json request = {
      {"messages",
       {{{"role", "user"},
         {"content",
          "# DOCUMENTS\nThe invoice from [ORG_001] is payable within 30 days of "
          "receipt.\n\n# CURRENT TASK\nWhen is the invoice from [ORG_001] payable?"}}}}};
  const SseStream stream =
      readStream("http://127.0.0.1:" + std::to_string(standinPort_) + "/ai/complete/stream", token,
                 request.dump());
  ASSERT_TRUE(stream.completed);
  // Must come before back(), which is undefined on an empty vector.
  ASSERT_FALSE(stream.events.empty());
  ASSERT_EQ(stream.events.back().event, "done");
  const nlohmann::json done = nlohmann::json::parse(stream.events.back().data);
  // The phrase stands in the passage and not in the question, so finding it shows that the answer
  // drew on the document.
  EXPECT_NE(done["text"].get<std::string>().find("payable within 30 days"), std::string::npos);

  // The program runs without test controls unless asked.
  auto controls = client.Post("/test/credit", "{}", "application/json");
  ASSERT_TRUE(controls);
  EXPECT_EQ(controls->status, 404);
}

TEST_F(CognitoLocal, TokensOfAnotherAppClientAreRefused) {
  // The second client belongs to the same pool, so the token differs from an accepted one in its
  // app client, not in where it was issued.
  const std::string otherClient =
      target("CreateUserPoolClient",
             {{"UserPoolId", pool_}, {"ClientName", "someone-else"}})["UserPoolClient"]["ClientId"];
  const std::string token = signedIn("other@example.com", otherClient);
  startStandin();
  auto reply = get("/auth/me", token);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 401);
}

TEST_F(CognitoLocal, ClosingTheAccountDeletesTheSignInWhenAskedTo) {
  // Two people sign up so that the test can tell deleting one sign-in from emptying the pool.
  const std::string kept = signedIn("kept@example.com", client_);
  const std::string token = signedIn("leaving@example.com", client_);
  startStandin({"--close-deletes-sign-in"});
  httplib::Client client("127.0.0.1", standinPort_);
  auto closed = client.Delete("/auth/me", {{"Authorization", "Bearer " + token}});
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 204) << closed->body;

  std::ifstream db(dir_ / ".cognito" / "db" / (pool_ + ".json"));
  std::stringstream text;
  text << db.rdbuf();
  const nlohmann::json pool = nlohmann::json::parse(text.str());
  std::vector<std::string> emails;
  // Users are keyed by an id, so the email has to be picked out of each one's attribute list.
  for (const auto& [name, user] : pool["Users"].items()) {
    for (const auto& attribute : user["Attributes"]) {
      if (attribute["Name"] == "email") emails.push_back(attribute["Value"]);
    }
  }
  // Comparing the whole list fails both when the leaving person is still there and when the other
  // has gone too.
  EXPECT_EQ(emails, std::vector<std::string>{"kept@example.com"});
  // The other person is untouched and still signed in.
  auto other = get("/auth/me", kept);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
}

TEST_F(CognitoLocal, TheFrontSendsANewSignUpCodeAndPassesTheRestThrough) {
  startStandin({"--cognito-front"});
  httplib::Client front("127.0.0.1", standinPort_);
  auto through = [&](const std::string& name, const nlohmann::json& body) {
    auto reply =
        front.Post("/cognito/", {{"X-Amz-Target", "AWSCognitoIdentityProviderService." + name}},
                   body.dump(), "application/x-amz-json-1.1");
    EXPECT_TRUE(reply) << name;
    return std::pair{reply ? reply->status : 0,
                     reply ? nlohmann::json::parse(reply->body, nullptr, false) : nullptr};
  };
  // Reads the file anew on each call, so it sees the code as it is now. A user without a code
  // gives an empty string.
  auto storedCode = [&](const std::string& sub) {
    std::ifstream db(dir_ / ".cognito" / "db" / (pool_ + ".json"));
    std::stringstream text;
    text << db.rdbuf();
    return nlohmann::json::parse(text.str())["Users"][sub].value("ConfirmationCode", "");
  };
  const std::string email = "front@example.com";
  const auto [signedUp, created] =
      through("SignUp", {{"ClientId", client_},
                         {"Username", email},
                         {"Password", "Correct-horse-42"},
                         {"UserAttributes", {{{"Name", "email"}, {"Value", email}}}}});
  ASSERT_EQ(signedUp, 200) << created.dump();
  const std::string sub = created["UserSub"];

  const auto [resent, delivery] =
      through("ResendConfirmationCode", {{"ClientId", client_}, {"Username", email}});
  EXPECT_EQ(resent, 200) << delivery.dump();
  EXPECT_EQ(delivery["CodeDeliveryDetails"]["Destination"], email);
  // Read after the resend, so this is the code that the new message should carry.
  const std::string fresh = storedCode(sub);
  ASSERT_EQ(fresh.size(), 6u);
  // cognito-local prints the code it sends in its log.
  std::ifstream log(dir_ / "cognito.log");
  std::stringstream logText;
  logText << log.rdbuf();
  EXPECT_NE(logText.str().find(fresh), std::string::npos);

  // Confirming with the stored code shows that it is usable, not merely written down.
  const auto [confirmed, _] = through(
      "ConfirmSignUp", {{"ClientId", client_}, {"Username", email}, {"ConfirmationCode", fresh}});
  EXPECT_EQ(confirmed, 200);
  // Confirmed, or unknown: answered as Cognito does, and nothing is sent.
  const auto [again, refusal] =
      through("ResendConfirmationCode", {{"ClientId", client_}, {"Username", email}});
  EXPECT_EQ(again, 400);
  EXPECT_EQ(refusal["__type"], "InvalidParameterException");
  const auto [nobody, unknown] = through(
      "ResendConfirmationCode", {{"ClientId", client_}, {"Username", "nobody@example.com"}});
  EXPECT_EQ(nobody, 400);
  // Searches the whole body, so the test doesn't depend on which field names the error.
  EXPECT_NE(unknown.dump().find("UserNotFound"), std::string::npos) << unknown.dump();
}

}  // namespace
}  // namespace standin::testing
