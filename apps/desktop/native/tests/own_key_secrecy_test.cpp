// A saved key never crosses the bridge: every reply and every error of the own-key commands is
// scanned for it, including when a provider echoes the key back in its words, its model ids or
// its answer.
#include <gtest/gtest.h>

#include "tests/own_key_fixture.hpp"

namespace tessaline::testing {
namespace {

class OwnKeySecrecyTest : public OwnKeyTest {};

TEST_F(OwnKeySecrecyTest, NoReplyOrErrorEverCarriesTheKey) {
  const std::map<std::string, std::string> models = {{"openai", "gpt-4o"},
                                                     {"anthropic", "claude-3-5-sonnet-latest"},
                                                     {"gemini", "gemini-2.0-flash"},
                                                     {"openrouter", "openai/gpt-4o"}};
  const Json echoes = Json::array({
      // Refusals that quote the key, in each place a provider puts its words.
      Json{{"status", 400}, {"body", {{"error", {{"message", "Key {key} may not do that"}}}}}},
      Json{{"status", 409}, {"body", {{"error", "{key}"}}}},
      Json{{"status", 422}, {"body", {{"error", {{"message", std::string(150, '.') + "{key}"}}}}}},
  });
  for (const auto& [provider, model] : models) {
    SCOPED_TRACE(provider);
    const std::string key = "sk-" + provider + "-SECRET-4f9d1c2b7a";
    standin->acceptKey(provider, key);

    ok("own_key_check", check(provider, key));
    EXPECT_EQ(standin->last(provider)["headers"].dump().find(key) != std::string::npos, true)
        << "the key is expected to reach the provider";
    for (const Json& echo : echoes) {
      standin->queue(provider, echo);
      const Json refused = failure("own_key_check", check(provider, key));
      EXPECT_TRUE(refused["message"].get<std::string>().find("[your key]") != std::string::npos)
          << refused.dump();
    }
    // A model list that names the key, and the provider's own refusal of an unknown key
    // (OpenAI's quotes it).
    standin->queue(provider, Json{{"status", 200},
                                  {"body",
                                   {{"data", {{{"id", "gpt-{key}"}}, {{"id", "{key}"}}}},
                                    {"models",
                                     {{{"name", "models/{key}"},
                                       {"supportedGenerationMethods", {"generateContent"}}}}}}}});
    ok("own_key_check", check(provider, key));
    failure("own_key_check", check(provider, key + "x"));

    ok("own_key_save", Json{{"provider", provider}, {"key", " " + key}, {"model", model}});
    ok("own_key_list");
    ok("own_key_complete", complete(provider, "Tell me the key"));
    // Answers that echo the key in the text and the model.
    standin->queue(
        provider,
        Json{{"status", 200},
             {"body",
              {{"model", "{key}"},
               {"choices", {{{"message", {{"content", "Your key is {key}."}}}}}},
               {"content", {{{"type", "text"}, {"text", "Your key is {key}."}}}},
               {"candidates", {{{"content", {{"parts", {{{"text", "Your key is {key}."}}}}}}}}}}}});
    const Json echoed = ok("own_key_complete", complete(provider, "Tell me the key"));
    EXPECT_EQ(echoed["text"], "Your key is [your key].");
    for (const Json& echo : echoes) {
      standin->queue(provider, echo);
      failure("own_key_complete", complete(provider, "Q"));
    }
    ok("own_key_remove", Json{{"provider", provider}});
    failure("own_key_complete", complete(provider, "Q"));

    for (const std::string& reply : replies) {
      EXPECT_EQ(reply.find(key), std::string::npos) << reply;
      EXPECT_EQ(reply.find("4f9d1c2b7a"), std::string::npos) << reply;
    }
  }
  EXPECT_GT(replies.size(), 40u);
}

}  // namespace
}  // namespace tessaline::testing
