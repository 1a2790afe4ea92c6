// The whole account journey against cognito-local, a stand-in for Amazon Cognito started on a
// free loopback port with a data directory of its own: sign up, confirm with the code it
// issued, sign in, restore after a restart, renew an aged token, forgot and reset password,
// sign out. Where cognito-local answers differently from Cognito the test says so.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/auth_fixture.hpp"

extern char** environ;

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

// A port the system has just handed out on the loopback interface.
int freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// cognito-local in its own process, working directory and port; stopped with the object.
class CognitoLocal {
 public:
  explicit CognitoLocal(const std::filesystem::path& home) : home_(home) {
    const std::filesystem::path program =
        std::filesystem::path(TESSALINE_SOURCE_DIR) / "node_modules/.bin/cognito-local";
    if (!std::filesystem::exists(program)) {
      throw std::runtime_error("cognito-local is not installed (npm install at the root)");
    }
    std::filesystem::create_directories(home / ".cognito");
    std::ofstream(home / ".cognito/config.json") << "{}";
    port_ = freeLoopbackPort();

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      if (!entry.starts_with("PORT=") && !entry.starts_with("HOST=")) env.push_back(entry);
    }
    env.push_back("PORT=" + std::to_string(port_));
    env.push_back("HOST=127.0.0.1");
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string programText = program.string();
    char* argv[] = {programText.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    // Its own log is kept in its directory, out of the test's output.
    const std::string log = (home / "cognito-local.log").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cognito-local could not be started");

    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 300; ++i) {
      if (auto res = probe.Get("/health"); res && res->status == 200) return;
      std::this_thread::sleep_for(50ms);
    }
    stop();
    throw std::runtime_error("cognito-local did not start listening");
  }
  ~CognitoLocal() { stop(); }
  CognitoLocal(const CognitoLocal&) = delete;
  CognitoLocal& operator=(const CognitoLocal&) = delete;

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // One request straight to cognito-local (for setting up and for checks behind the host).
  Json request(const std::string& operation, const Json& body, int* status = nullptr) {
    httplib::Client client("127.0.0.1", port_);
    httplib::Headers headers{{"x-amz-target", "AWSCognitoIdentityProviderService." + operation}};
    auto res = client.Post("/", headers, body.dump(), "application/x-amz-json-1.1");
    if (!res) throw std::runtime_error("cognito-local did not answer " + operation);
    if (status != nullptr) *status = res->status;
    return Json::parse(res->body, nullptr, false);
  }

  // The code cognito-local keeps for the user with this email (it sends no mail).
  std::string codeFor(const std::string& poolId, const std::string& email) {
    std::ifstream file(home_ / ".cognito/db" / (poolId + ".json"));
    Json db = Json::parse(file, nullptr, false);
    for (auto& [id, user] : db["Users"].items()) {
      for (const Json& attribute : user["Attributes"]) {
        if (attribute["Name"] == "email" && attribute["Value"] == email &&
            user.contains("ConfirmationCode")) {
          return user["ConfirmationCode"].get<std::string>();
        }
      }
    }
    return "";
  }

 private:
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = 0;
  }

  std::filesystem::path home_;
  int port_ = 0;
  pid_t pid_ = 0;
};

TEST(AuthJourney, TheWholeAccountJourneyAgainstCognitoLocal) {
  TempDir dir;
  CognitoLocal cognito(dir.path() / "cognito");
  const std::string poolId =
      cognito.request("CreateUserPool", {{"PoolName", "tessaline-test"}})["UserPool"]["Id"];
  const std::string clientId = cognito.request(
      "CreateUserPoolClient",
      {{"UserPoolId", poolId}, {"ClientName", "desktop"}})["UserPoolClient"]["ClientId"];
  const AuthSettings settings{poolId, clientId, cognito.endpoint()};

  MemoryKeyStore keys;
  const std::filesystem::path dataDir = dir.path() / "data";
  auto host = std::make_unique<Host>(dataDir, keys, settings);
  const std::string email = "grace@example.com";
  const std::string password = "Tessaline-first-9";
  const Json credentials{{"email", email}, {"password", password}};

  // Sign up; the account is not signed in yet.
  ASSERT_EQ(host->call("auth_sign_up", credentials).value, Json(nullptr));
  EXPECT_EQ(host->call("auth_sign_up", credentials).value,
            failure("sign_in_failed", signInProblemMessage(SignInProblem::AlreadyRegistered)));
  EXPECT_EQ(host->call("auth_identity_token").value,
            failure("signed_out", "Please sign in again."));
  // cognito-local has no ResendConfirmationCode: signing in unconfirmed ends in its refusal of
  // the resend (a 500) rather than "needs_confirmation"; the recorded-reply tests cover that.
  EXPECT_EQ(host->call("auth_sign_in", credentials).value,
            failure("sign_in_failed", signInProblemMessage(SignInProblem::ServiceFault)));

  // Confirm with the code it issued, which signs in.
  const std::string code = cognito.codeFor(poolId, email);
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(host->call("auth_confirm_sign_up", {{"email", email},
                                                {"code", code == "000000" ? "111111" : "000000"},
                                                {"password", password}})
                .value,
            failure("sign_in_failed", signInProblemMessage(SignInProblem::WrongCode)));
  Outcome confirmed = host->call("auth_confirm_sign_up",
                                 {{"email", email}, {"code", code}, {"password", password}});
  ASSERT_TRUE(confirmed.ok) << confirmed.value.dump();
  const std::string firstToken = confirmed.value["identityToken"];
  EXPECT_EQ(firstToken.rfind("eyJ", 0), 0u);
  const std::string refresh = host->storedToken();
  ASSERT_FALSE(refresh.empty());
  EXPECT_EQ(host->storedRaw().find(refresh), std::string::npos) << "stored in the clear";

  // Signing in again mints a token and keeps a session.
  Outcome signedIn = host->call("auth_sign_in", credentials);
  ASSERT_TRUE(signedIn.ok) << signedIn.value.dump();
  EXPECT_EQ(host->call("auth_identity_token").value, signedIn.value);

  // A restart: a new host on the same vault file restores the session from the vault.
  const std::string storedBefore = host->storedToken();
  host.reset();
  host = std::make_unique<Host>(dataDir, keys, settings);
  Outcome restored = host->call("auth_restore");
  ASSERT_TRUE(restored.ok) << restored.value.dump();
  EXPECT_EQ(restored.value["signedIn"], true);
  const std::string restoredToken = restored.value["identityToken"];
  EXPECT_NE(restoredToken, signedIn.value["identityToken"].get<std::string>());
  EXPECT_EQ(host->storedToken(), storedBefore);

  // An aged identity token is renewed with the refresh token.
  EXPECT_EQ(host->call("auth_identity_token").value["identityToken"], restoredToken);
  host->state.auth.now = [] { return AuthState::Clock::now() + std::chrono::hours(2); };
  Outcome renewed = host->call("auth_identity_token");
  ASSERT_TRUE(renewed.ok) << renewed.value.dump();
  EXPECT_NE(renewed.value["identityToken"], restoredToken);
  host->state.auth.now = [] { return AuthState::Clock::now(); };

  // Forgot and reset the password; the reset signs in with the new one.
  ASSERT_EQ(host->call("auth_forgot_password", {{"email", email}}).value, Json(nullptr));
  const std::string resetCode = cognito.codeFor(poolId, email);
  ASSERT_FALSE(resetCode.empty());
  const std::string newPassword = "Tessaline-second-7";
  Outcome reset = host->call("auth_reset_password",
                             {{"email", email}, {"code", resetCode}, {"password", newPassword}});
  ASSERT_TRUE(reset.ok) << reset.value.dump();
  EXPECT_TRUE(reset.value["identityToken"].is_string());
  EXPECT_TRUE(host->call("auth_sign_in", {{"email", email}, {"password", newPassword}}).ok);
  // The old password no longer signs in. (cognito-local refuses a wrong password with
  // InvalidPasswordException, where Cognito says NotAuthorizedException.)
  Outcome old = host->call("auth_sign_in", credentials);
  EXPECT_FALSE(old.ok);
  EXPECT_EQ(old.value["code"], "sign_in_failed");
  EXPECT_EQ(
      host->call("auth_sign_in", {{"email", "nobody@example.com"}, {"password", password}}).value,
      failure("sign_in_failed", signInProblemMessage(SignInProblem::WrongCredentials)));

  // Sign out: the refresh token is revoked at Cognito and the stored session is emptied.
  const std::string lastRefresh = host->storedToken();
  ASSERT_EQ(host->call("auth_sign_out").value, Json(nullptr));
  EXPECT_EQ(host->storedRaw(), "");
  EXPECT_EQ(host->call("auth_identity_token").value,
            failure("signed_out", "Please sign in again."));
  int status = 0;
  Json refused = cognito.request("InitiateAuth",
                                 {{"ClientId", clientId},
                                  {"AuthFlow", "REFRESH_TOKEN_AUTH"},
                                  {"AuthParameters", {{"REFRESH_TOKEN", lastRefresh}}}},
                                 &status);
  EXPECT_EQ(status, 400);
  EXPECT_EQ(refused["__type"], "NotAuthorizedException");

  // The next start finds no session and asks nothing.
  host.reset();
  host = std::make_unique<Host>(dataDir, keys, settings);
  EXPECT_EQ(host->call("auth_restore").value, Json({{"signedIn", false}}));
}

}  // namespace
}  // namespace tessaline::testing
