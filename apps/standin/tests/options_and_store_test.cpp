// Starting options, and the account file that keeps accounts across restarts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "service_options.hpp"
#include "store/account_store.hpp"

namespace standin {
namespace {

// Stands in for the process environment. The map is captured by value, so the returned function
// outlives the argument, and an unset name reads as an empty string.
std::function<std::string(const std::string&)> envOf(std::map<std::string, std::string> values) {
  return [values](const std::string& name) {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

// These three settings are enough to start with no flags, while an empty environment is refused
// below.
const std::map<std::string, std::string> kCognitoEnv = {
    {"TESSALINE_COGNITO_ENDPOINT", "http://127.0.0.1:9229"},
    {"TESSALINE_COGNITO_USER_POOL_ID", "local_Abc"},
    {"TESSALINE_COGNITO_CLIENT_ID", "client"}};

TEST(StandinOptions, DefaultsToTheDevelopmentAddressWithoutTestControls) {
  const StandinOptions options = parseOptions({}, envOf(kCognitoEnv));
  EXPECT_EQ(options.host, "127.0.0.1");
  EXPECT_EQ(options.port, 8080);
  EXPECT_FALSE(options.testControls);
  EXPECT_FALSE(options.upstream.has_value());
  EXPECT_LE(options.heartbeatMs, 15'000);
  EXPECT_EQ(options.cognito.userPoolId, "local_Abc");
}

TEST(StandinOptions, FlagsOverrideTheEnvironment) {
  // Tests change a copy, as the shared map is const and serves the others too.
  auto env = kCognitoEnv;
  env["TESSALINE_STANDIN_UPSTREAM"] = "https://api.example.com/v1";
  env["TESSALINE_STANDIN_UPSTREAM_KEY"] = "sk-test";
  // Port 0 is accepted and kept; binding to it lets the system pick a free port. The flag's
  // "other" wins over "client" from the environment, and 2 seconds is stored as 2000 milliseconds.
  const StandinOptions options =
      parseOptions({"--port", "0", "--test-controls", "--client-id", "other", "--plan", "free",
                    "--heartbeat-seconds", "2"},
                   envOf(env));
  EXPECT_EQ(options.port, 0);
  EXPECT_TRUE(options.testControls);
  EXPECT_EQ(options.cognito.clientId, "other");
  EXPECT_EQ(options.defaultPlan, "free");
  EXPECT_EQ(options.heartbeatMs, 2000);
  ASSERT_TRUE(options.upstream.has_value());
  EXPECT_EQ(options.upstream->key, "sk-test");
  // No model is given, so this is the default.
  EXPECT_EQ(options.upstream->model, "gpt-4o-mini");
}

TEST(StandinOptions, RefusesWhatCannotWork) {
  // Plain http passes for the loopback endpoint in kCognitoEnv but is refused for a remote host,
  // both for sign-in and for the upstream.
  auto plainHttp = kCognitoEnv;
  plainHttp["TESSALINE_COGNITO_ENDPOINT"] = "http://cognito.example.com";
  auto plainUpstream = kCognitoEnv;
  plainUpstream["TESSALINE_STANDIN_UPSTREAM"] = "http://api.example.com/v1";
  // In order: no settings, a port above 65535, a flag without its value, a heartbeat that is too
  // long, an unknown plan, an unknown flag, and the two plain http addresses.
  const std::vector<std::pair<std::vector<std::string>, std::map<std::string, std::string>>> cases =
      {
          {{}, {}},
          {{"--port", "70000"}, kCognitoEnv},
          {{"--port"}, kCognitoEnv},
          {{"--heartbeat-seconds", "30"}, kCognitoEnv},
          {{"--plan", "gold"}, kCognitoEnv},
          {{"--verbose"}, kCognitoEnv},
          {{}, plainHttp},
          {{}, plainUpstream},
      };
  for (const auto& [args, env] : cases) {
    EXPECT_THROW(parseOptions(args, envOf(env)), std::invalid_argument);
  }
}

// Gives every test a directory of its own, named by process and test, so parallel runs do not
// share an account file.
class AccountFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("standin-store-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(AccountFile, AccountsAndInstallationsSurviveARestart) {
  const auto file = dir_ / "accounts.json";
  {
    // The inner scope destroys this store before the file is opened again, as a restart would. No
    // earlier call creates the account, so update has to.
    AccountStore store(1000, "beta", file);
    store.update("sub-1", "a@example.com", [](Account& account) {
      account.displayName = "Asha";
      account.termsVersion = "2026-12-09";
    });
    store.charge("sub-1", 400);
    store.recordInstallation("inst-1", {"linux", "Debian 12", "0.1.2", "sub-1", "now", 0});
  }
  AccountStore reopened(1000, "beta", file);
  const auto account = reopened.find("sub-1");
  ASSERT_TRUE(account.has_value());
  EXPECT_EQ(account->displayName, "Asha");
  EXPECT_EQ(account->termsVersion, "2026-12-09");
  // 1000 of starting credit less the 400 charged.
  EXPECT_EQ(account->creditRemainingMicros, 600);
  EXPECT_EQ(account->lifetimeCostMicros, 400);
  EXPECT_EQ(reopened.installation("inst-1")->accountId, "sub-1");
}

TEST_F(AccountFile, ChargesNeverGoBelowZero) {
  AccountStore store(100, "beta");
  store.getOrCreate("sub", "");
  // The charge exceeds the credit of 100, so the credit stops at 0 while the lifetime cost still
  // records the full 250.
  store.charge("sub", 250);
  EXPECT_EQ(store.find("sub")->creditRemainingMicros, 0);
  EXPECT_EQ(store.find("sub")->lifetimeCostMicros, 250);
}

TEST_F(AccountFile, ADamagedFileStopsTheStartAndIsLeftAsItWas) {
  const auto file = dir_ / "accounts.json";
  std::ofstream(file) << "{\"accounts\": {";
  // Starting with no accounts instead of throwing could lead a later save to overwrite data that
  // might still be recovered.
  EXPECT_THROW(AccountStore(1000, "beta", file), std::runtime_error);
  std::ifstream in(file);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\"accounts\": {");
}

}  // namespace
}  // namespace standin
