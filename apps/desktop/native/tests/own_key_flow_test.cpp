// The own-key commands end to end against the stand-in's provider calls: check, save, list,
// complete and remove for each of the four providers, the requests as they arrive, and the
// vault's part (sealed storage, one key per provider, the lock released during a call).
#include <gtest/gtest.h>

#include "tests/own_key_fixture.hpp"
#include "vault/seal.hpp"

namespace tessaline::testing {
namespace {

struct ProviderCase {
  std::string provider;
  std::string model;
  std::vector<std::string> models;  // what a check lists
  std::string path;                 // where the check asks
  // The model name the completion's reply gives, which can differ from the saved one: gpt-4o is
  // saved for OpenAI and gpt-4o-2024-08-06 comes back.
  std::string answeredBy;
  std::uint64_t inputTokens;
  std::uint64_t outputTokens;
};

// The model lists are compared exactly, order included, so they stand here in sorted order.
const std::vector<ProviderCase> kCases = {
    {"openai",
     "gpt-4o",
     {"chatgpt-4o-latest", "gpt-4o", "o1", "o3-mini"},
     "/v1/models",
     "gpt-4o-2024-08-06",
     42,
     7},
    {"anthropic",
     "claude-3-5-haiku-latest",
     {"claude-3-5-haiku-latest", "claude-3-5-sonnet-latest"},
     "/v1/models?limit=1000",
     "claude-3-5-haiku-latest",
     30,
     9},
    {"gemini",
     "gemini-1.5-pro",
     {"gemini-1.5-pro", "gemini-2.0-flash"},
     "/v1beta/models?pageSize=1000",
     "gemini-1.5-pro-001",
     25,
     8},
    {"openrouter",
     "openai/gpt-4o",
     {"anthropic/claude-3.5-sonnet", "mistral/pixtral-large", "openai/gpt-4o"},
     "/api/v1/models",
     "openai/gpt-4o",
     0,
     0},
};

// The header that carries the key, as the provider expects it.
std::pair<std::string, std::string> keyHeader(const std::string& provider, const std::string& key) {
  if (provider == "anthropic") return {"x-api-key", key};
  if (provider == "gemini") return {"x-goog-api-key", key};
  return {"authorization", "Bearer " + key};
}

class OwnKeyFlowTest : public OwnKeyTest {};

// All four providers share one vault within this test. Each pass removes its key at the end, which
// is what lets the next pass expect a list of exactly one entry.
TEST_F(OwnKeyFlowTest, CheckSaveListCompleteRemoveForEveryProvider) {
  for (const ProviderCase& c : kCases) {
    SCOPED_TRACE(c.provider);
    // The last four characters are the part the list may show, so key-openai-7Yq2 must give a hint
    // ending in 7Yq2.
    const std::string key = "key-" + c.provider + "-7Yq2";
    standin->acceptKey(c.provider, key);

    // Check: the trimmed key goes in the provider's own header; the chat models come back.
    EXPECT_EQ(ok("own_key_check", check(c.provider, "  " + key + "\n")),
              (Json{{"models", c.models}}));
    // Read straight after the check, because the completion further down replaces it as the last
    // request.
    const Json asked = standin->last(c.provider);
    EXPECT_EQ(asked["method"], "GET");
    // The base address has a path of its own and it must survive: for OpenAI the request arrives
    // at /providers/openai/v1/models.
    EXPECT_EQ(asked["path"], "/providers/" + c.provider + c.path);
    const auto [header, value] = keyHeader(c.provider, key);
    EXPECT_EQ(asked["headers"][header], value);
    if (c.provider == "anthropic") {
      EXPECT_EQ(asked["headers"]["anthropic-version"], "2023-06-01");
    }

    // Save, trimmed; the list shows the hint of the trimmed key, never the key.
    EXPECT_EQ(ok("own_key_save", Json{{"provider", c.provider},
                                      {"key", " " + key + " "},
                                      {"model", " " + c.model + "\t"}}),
              Json(nullptr));
    const Json list = ok("own_key_list");
    // An assertion rather than an expectation, since the lines below index the first entry.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["provider"], c.provider);
    EXPECT_EQ(list[0]["model"], c.model);
    EXPECT_EQ(list[0]["keyHint"], "\u20267Yq2");
    EXPECT_TRUE(list[0]["savedAt"].get<std::string>().ends_with("+00:00"));
    // Exactly the four members checked above, so an extra one, such as the key itself, would fail
    // here.
    EXPECT_EQ(list[0].size(), 4u);

    // Complete with the saved key and model.
    const Json answer = ok("own_key_complete", complete(c.provider, "What is due on Friday?"));
    // The text repeats the question, which shows that the content of the turn reached the
    // provider.
    EXPECT_EQ(answer["text"],
              "Answer from the " + c.provider + " stand-in to: What is due on Friday?");
    EXPECT_EQ(answer["model"], c.answeredBy);
    EXPECT_EQ(answer["inputTokens"], c.inputTokens);
    EXPECT_EQ(answer["outputTokens"], c.outputTokens);
    // Only the type can be checked, as the time taken differs from run to run.
    EXPECT_TRUE(answer["latencyMs"].is_number_unsigned());
    // The completion was given no key, so this header shows that the saved one was read back,
    // trimmed, and sent in the same form as in the check.
    EXPECT_EQ(standin->last(c.provider)["headers"][header], value);

    // Remove: the list leaves it out and a completion fails before any request.
    EXPECT_EQ(ok("own_key_remove", Json{{"provider", c.provider}}), Json(nullptr));
    EXPECT_EQ(ok("own_key_list"), Json::array());
    EXPECT_EQ(storedRaw("own_key." + c.provider), "");
    // Forgets the completion above. Without this, the null check below would find that request and
    // could not show that nothing was sent.
    standin->reset();
    EXPECT_EQ(failure("own_key_complete", complete(c.provider, "Again?")),
              vaultFailure("there is no key saved for that provider"));
    EXPECT_TRUE(standin->last(c.provider).is_null());
  }
}

// Four saves leave three entries. They are saved as openrouter, openai, openai, anthropic and
// listed as openai, anthropic, openrouter, so the order does not come from the time of saving.
TEST_F(OwnKeyFlowTest, TheListKeepsProviderOrderAndSavingAgainReplaces) {
  ok("own_key_save",
     Json{{"provider", "openrouter"}, {"key", "or-key-1"}, {"model", "openai/gpt-4o"}});
  ok("own_key_save", Json{{"provider", "openai"}, {"key", "sk-first-aaaa"}, {"model", "gpt-4o"}});
  ok("own_key_save", Json{{"provider", "openai"}, {"key", "sk-second-bbbb"}, {"model", "o1"}});
  ok("own_key_save", Json{{"provider", "anthropic"}, {"key", "abc"}, {"model", "claude"}});
  const Json list = ok("own_key_list");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["provider"], "openai");
  EXPECT_EQ(list[0]["model"], "o1");
  EXPECT_EQ(list[0]["keyHint"], "\u2026bbbb");
  EXPECT_EQ(list[1]["provider"], "anthropic");
  // A key shorter than four characters is shown whole behind the ellipsis.
  EXPECT_EQ(list[1]["keyHint"], "\u2026abc");
  EXPECT_EQ(list[2]["provider"], "openrouter");
}

TEST_F(OwnKeyFlowTest, AKeyIsStoredSealedAndAnUnreadableValueCountsAsNoKey) {
  ok("own_key_save",
     Json{{"provider", "gemini"}, {"key", "AIza-sealed-key"}, {"model", "gemini-1.5-pro"}});
  const std::string raw = storedRaw("own_key.gemini");
  EXPECT_EQ(raw.find("AIza"), std::string::npos);
  // The vault key is handed out inside withVault, so the unsealing is done within the callback and
  // only the plain text leaves it.
  const std::string text =
      state.withVault([&](sqlite3*, const VaultKey& key) { return unseal(key, raw); });
  const Json stored = Json::parse(text);
  EXPECT_EQ(stored["key"], "AIza-sealed-key");
  EXPECT_EQ(stored["model"], "gemini-1.5-pro");
  // Names are compared in the object's iteration order, so this pins both the names and their
  // sequence.
  EXPECT_EQ(std::vector<std::string>({"key", "model", "saved_at"}),
            (std::vector<std::string>{stored.begin().key(), std::next(stored.begin()).key(),
                                      std::next(stored.begin(), 2).key()}));

  // A value in the clear, or a sealed text that is not of the shape, reads as no key.
  const std::string sealedJunk =
      state.withVault([&](sqlite3*, const VaultKey& key) { return seal(key, R"({"key":"k"})"); });
  // The two values fail at different steps. The first has all three members but was never sealed;
  // the second unseals but lacks model and saved_at.
  for (const std::string& junk :
       {std::string(R"({"key":"k","model":"m","saved_at":"t"})"), sealedJunk}) {
    // Written directly to the table, because own_key_save would seal a well-formed value. The
    // update relies on the row left by the save above.
    state.withVault([&](sqlite3* db, const VaultKey&) {
      exec(db, "update settings set value = '" + junk + "' where key = 'own_key.gemini'");
    });
    EXPECT_EQ(ok("own_key_list"), Json::array());
    EXPECT_EQ(failure("own_key_complete", complete("gemini", "Q")),
              vaultFailure("there is no key saved for that provider"));
  }
}

TEST_F(OwnKeyFlowTest, SaveAndRemoveRefuseBadInputAndChangeNothing) {
  ok("own_key_save", Json{{"provider", "openai"}, {"key", "sk-kept-1111"}, {"model", "gpt-4o"}});
  // The stored text is compared as it stands, so even a rewrite of the same key would show if it
  // changed the sealed value.
  const std::string before = storedRaw("own_key.openai");
  // Fields are trimmed before they are judged, so a model of two spaces counts as missing.
  EXPECT_EQ(
      failure("own_key_save", Json{{"provider", "openai"}, {"key", "sk-new"}, {"model", "  "}}),
      vaultFailure("a key and a model are both needed"));
  EXPECT_EQ(failure("own_key_save", Json{{"provider", "openai"}, {"key", " \n"}, {"model", "o1"}}),
            vaultFailure("a key and a model are both needed"));
  EXPECT_EQ(storedRaw("own_key.openai"), before);
  // One set of arguments serves all four commands: complete gives the completion's members, and
  // key and model are added, so the provider is the only thing wrong. Provider names are matched
  // by case, so OpenAI is refused where openai is accepted.
  for (const char* name : {"own_key_save", "own_key_remove", "own_key_check", "own_key_complete"}) {
    Json args = complete("OpenAI", "Q");
    args["key"] = "k";
    args["model"] = "m";
    EXPECT_EQ(failure(name, args), vaultFailure("that is not a provider Tessaline supports"))
        << name;
  }
  // A member that is absent fails while the arguments are read and answers with a plain string,
  // unlike the blank model above, which gets the vault failure.
  EXPECT_EQ(failure("own_key_save", Json{{"provider", "openai"}, {"key", "k"}}),
            Json("invalid args `model` for command `own_key_save`: command own_key_save missing "
                 "required key model"));
  EXPECT_EQ(ok("own_key_list").size(), 1u);
}

// No key is saved in this test, yet the failures speak of the arguments, so these are read before
// the key is looked up.
TEST_F(OwnKeyFlowTest, CompletionArgumentsAreReadStrictly) {
  Json negative = complete("openai", "Q");
  negative["maxOutputTokens"] = -1;
  EXPECT_EQ(failure("own_key_complete", negative),
            Json("invalid args `maxOutputTokens` for command `own_key_complete`: invalid value: "
                 "integer `-1`, expected an unsigned integer"));
  Json badTurns = complete("openai", "Q");
  badTurns["turns"] = Json::array({Json{{"role", "user"}}});
  EXPECT_EQ(failure("own_key_complete", badTurns),
            Json("invalid args `turns` for command `own_key_complete`: missing field `content`"));
  Json notList = complete("openai", "Q");
  notList["turns"] = "hello";
  // Being a string is enough to tell an argument failure from an own-key failure, which is an
  // object with code and message.
  EXPECT_TRUE(failure("own_key_complete", notList).is_string());
}

TEST_F(OwnKeyFlowTest, CompletionRequestsCarryTheBodiesEachProviderExpects) {
  const std::vector<std::pair<std::string, std::string>> saved = {
      {"openai", "gpt-4o"},
      {"anthropic", "claude-3-5-sonnet-latest"},
      {"gemini", "gemini-2.0-flash"},
      {"openrouter", "openai/gpt-4o"}};
  for (const auto& [provider, model] : saved) {
    standin->acceptKey(provider, "key-" + provider);
    ok("own_key_save", Json{{"provider", provider}, {"key", "key-" + provider}, {"model", model}});
  }
  // The same conversation goes to every provider. The system turn in the middle must be dropped,
  // as the system text comes only from the separate system argument.
  const Json turns = Json::array({Json{{"role", "user"}, {"content", "First"}},
                                  Json{{"role", "system"}, {"content", "Never sent"}},
                                  Json{{"role", "assistant"}, {"content", "Reply"}},
                                  Json{{"role", "user"}, {"content", "Second"}}});
  auto sent = [&](const std::string& provider, std::uint64_t limit) {
    Json args = complete(provider, "");
    args["turns"] = turns;
    args["maxOutputTokens"] = limit;
    ok("own_key_complete", args);
    const Json request = standin->last(provider);
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["headers"]["content-type"], "application/json");
    return std::make_pair(request, Json::parse(request["body"].get<std::string>()));
  };
  const std::string system = "You are careful.\n\nAnswer briefly.";

  // A limit of 0 is raised to 1. The system text becomes the first message, and OpenAI's limit
  // goes under max_completion_tokens.
  auto [openai, openaiBody] = sent("openai", 0);
  EXPECT_EQ(openai["path"], "/providers/openai/v1/chat/completions");
  EXPECT_EQ(openaiBody, (Json{{"model", "gpt-4o"},
                              {"messages",
                               {{{"role", "system"}, {"content", system}},
                                {{"role", "user"}, {"content", "First"}},
                                {{"role", "assistant"}, {"content", "Reply"}},
                                {{"role", "user"}, {"content", "Second"}}}},
                              {"max_completion_tokens", 1}}));

  // A limit of 100000 is cut to 8192, and here it goes under max_tokens.
  auto [openrouter, openrouterBody] = sent("openrouter", 100000);
  EXPECT_EQ(openrouter["path"], "/providers/openrouter/api/v1/chat/completions");
  EXPECT_EQ(openrouter["headers"]["x-title"], "Tessaline AI");
  EXPECT_TRUE(openrouter["headers"]["http-referer"].get<std::string>().starts_with("https://"));
  EXPECT_EQ(openrouterBody["max_tokens"], 8192);
  EXPECT_FALSE(openrouterBody.contains("max_completion_tokens"));
  // The system message plus the three turns that are left once the system turn is dropped.
  EXPECT_EQ(openrouterBody["messages"].size(), 4u);

  // Anthropic takes the system text as a member beside the messages, so only the three turns
  // remain in the list. A limit of 2048 lies within the bounds and passes unchanged.
  auto [anthropic, anthropicBody] = sent("anthropic", 2048);
  EXPECT_EQ(anthropic["path"], "/providers/anthropic/v1/messages");
  EXPECT_EQ(anthropicBody, (Json{{"model", "claude-3-5-sonnet-latest"},
                                 {"max_tokens", 2048},
                                 {"system", system},
                                 {"messages",
                                  {{{"role", "user"}, {"content", "First"}},
                                   {{"role", "assistant"}, {"content", "Reply"}},
                                   {{"role", "user"}, {"content", "Second"}}}}}));

  // For Gemini the model is named in the path and not in the body, the assistant role becomes
  // model, and each text is wrapped in a list of parts.
  auto [gemini, geminiBody] = sent("gemini", 2048);
  EXPECT_EQ(gemini["path"], "/providers/gemini/v1beta/models/gemini-2.0-flash:generateContent");
  EXPECT_EQ(geminiBody, (Json{{"systemInstruction", {{"parts", {{{"text", system}}}}}},
                              {"contents",
                               {{{"role", "user"}, {"parts", {{{"text", "First"}}}}},
                                {{"role", "model"}, {"parts", {{{"text", "Reply"}}}}},
                                {{"role", "user"}, {"parts", {{{"text", "Second"}}}}}}},
                              {"generationConfig", {{"maxOutputTokens", 2048}}}}));
}

TEST_F(OwnKeyFlowTest, AGeminiModelNameStaysOnePathSegment) {
  // A typed model name cannot add a query or change where the request goes.
  standin->acceptKey("gemini", "g-key");
  ok("own_key_save", Json{{"provider", "gemini"}, {"key", "g-key"}, {"model", "gemini x?key=1"}});
  EXPECT_EQ(failure("own_key_complete", complete("gemini", "Q")),
            ownKeyFailed("Google does not offer the model \u201cgemini x?key=1\u201d to this key. "
                         "Choose another in Settings."));
  // The question mark arrives inside the model name, with :generateContent still behind it, so the
  // name was escaped on its way.
  EXPECT_EQ(standin->last("gemini")["path"],
            "/providers/gemini/v1beta/models/gemini x?key=1:generateContent");
}

// The fixture's pool has two workers, so the slow completion can hold one without keeping other
// commands from running.
TEST_F(OwnKeyFlowTest, TheVaultIsFreeWhileAProviderIsAnswering) {
  standin->acceptKey("openai", "sk-slow");
  ok("own_key_save", Json{{"provider", "openai"}, {"key", "sk-slow"}, {"model", "gpt-4o"}});
  // Long enough that a loaded machine still lists keys before the answer arrives.
  standin->queue("openai", Json{{"delayMs", 5000}});
  // Uses send because call would block until the answer arrives and leave no time to try the list.
  auto slow = send("own_key_complete", complete("openai", "Slow one"));
  // Gives the completion time to get past the vault and into the provider call. Without the pause
  // the list might run first and prove nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A storage command gets the vault at once, while the answer is still on its way.
  EXPECT_EQ(ok("own_key_list").size(), 1u);
  // A wait of zero seconds only polls. Not being ready shows that the list came back while the
  // completion was still under way.
  EXPECT_NE(slow.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  // Must hold before get, which would otherwise wait without a limit.
  ASSERT_EQ(slow.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(slow.get().ok);
}

}  // namespace
}  // namespace tessaline::testing
