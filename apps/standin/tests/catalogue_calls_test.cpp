// The model catalogue, usage in micros, and own-key usage reports.
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

// Drives the server over HTTP in the test's own process and checks what an account sees of models,
// credit and usage. Each test makes a token for its own subject, sends requests through the
// fixture, and compares the replies with the account state behind them. That state is set through
// the /test/credit control or by earlier requests, and one test also reads it straight from the
// server's store.
class CatalogueCalls : public StandinFixture {
 protected:
  // The base SetUp comes first, then the start, with no option changed in between.
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
  }
};

TEST_F(CatalogueCalls, CatalogueOffersModelsAndFollowsThePlan) {
  const std::string token = tokenFor("catalogue");
  Reply reply = call("GET", "/ai/models", token);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_TRUE(reply.body["tessalineConfigured"].get<bool>());
  EXPECT_TRUE(reply.body["byokAllowed"].get<bool>());
  EXPECT_EQ(reply.body["freeCreditMicros"], 5'000'000);
  EXPECT_FALSE(reply.body["webSearch"].get<bool>());
  // Fatal, because the loop below would pass without checking anything on an empty list.
  ASSERT_GE(reply.body["models"].size(), 2u);
  for (const auto& model : reply.body["models"]) {
    EXPECT_TRUE(model["id"].is_string());
    EXPECT_TRUE(model["label"].is_string());
    EXPECT_TRUE(model["provider"].is_string());
    EXPECT_TRUE(model["contextWindow"].is_number());
  }

  // The control call carries no token; the subject in the body picks the account, so it must match
  // the one the token was made for.
  const Reply plan =
      callJson("POST", "/test/credit", "",
               {{"subject", "catalogue"}, {"creditRemainingMicros", 5}, {"plan", "free"}});
  ASSERT_EQ(plan.status, 200) << plan.raw;
  EXPECT_FALSE(plan.body["limits"]["byokAllowed"].get<bool>());
  // The same token now gets a different answer, so the plan has to come from the account and not
  // from the token.
  EXPECT_FALSE(call("GET", "/ai/models", token).body["byokAllowed"].get<bool>());
  EXPECT_EQ(call("GET", "/ai/usage", token).body["usage"]["creditRemainingMicros"], 5);
}

TEST_F(CatalogueCalls, UsageIsChargedInMicrosPerAnswer) {
  const std::string token = tokenFor("usage");
  consent(token);
  Reply usage = call("GET", "/ai/usage", token);
  // Comparing the whole body also catches an extra or missing field. The outer parentheses keep
  // the macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ(
      usage.body,
      (nlohmann::json{{"usage", {{"creditRemainingMicros", 5'000'000}, {"lifetimeCostMicros", 0}}},
                      {"limits", {{"freeCreditMicros", 5'000'000}}}}));
  const Reply answer = callJson("POST", "/ai/complete", token,
                                completionBody("The fee is due on 1 May.", "When is the fee due?"));
  ASSERT_EQ(answer.status, 200) << answer.raw;
  const long long cost = answer.body["costMicros"];
  // A cost of zero would satisfy both sums below, so it is ruled out first. With a cost of 750,
  // for example, 4,999,250 micros must remain.
  EXPECT_GT(cost, 0);
  usage = call("GET", "/ai/usage", token);
  EXPECT_EQ(usage.body["usage"]["creditRemainingMicros"], 5'000'000 - cost);
  EXPECT_EQ(usage.body["usage"]["lifetimeCostMicros"], cost);
}

TEST_F(CatalogueCalls, OwnKeyUsageIsRecordedWithoutCharging) {
  const std::string token = tokenFor("external");
  consent(token);
  const nlohmann::json report = {{"provider", "anthropic"}, {"model", "claude-sonnet"},
                                 {"inputTokens", 1200},     {"outputTokens", 300},
                                 {"latencyMs", 2100},       {"outcome", "succeeded"},
                                 {"workspaceId", "w-1"}};
  EXPECT_EQ(callJson("POST", "/ai/usage/external", token, report).status, 204);
  const auto account = server_->context().store->find("external");
  EXPECT_EQ(account->externalAnswers, 1);
  EXPECT_EQ(account->externalInputTokens, 1200);
  // The 1500 reported tokens are counted on the account but add nothing to the lifetime cost.
  EXPECT_EQ(call("GET", "/ai/usage", token).body["usage"]["lifetimeCostMicros"], 0);

  for (const auto& [field, value] :
       std::vector<std::pair<std::string, nlohmann::json>>{{"provider", "mistral"},
                                                           {"outcome", "maybe"},
                                                           {"inputTokens", -1},
                                                           {"latencyMs", "fast"},
                                                           {"model", ""}}) {
    // A fresh copy of the accepted report with one field spoiled, so a 400 can be put down to that
    // field.
    nlohmann::json wrong = report;
    wrong[field] = value;
    EXPECT_EQ(callJson("POST", "/ai/usage/external", token, wrong).status, 400) << field;
  }
  // Still one: none of the refused reports was counted.
  EXPECT_EQ(server_->context().store->find("external")->externalAnswers, 1);
}

}  // namespace
}  // namespace standin::testing
