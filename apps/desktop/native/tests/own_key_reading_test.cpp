// The pure readers of the own-key code: model lists, the judging of failed replies, the
// base-address rule and the key hint.
#include <gtest/gtest.h>

#include "own_keys/key_check.hpp"
#include "own_keys/own_key_completion.hpp"
#include "own_keys/provider_call.hpp"
#include "own_keys/stored_own_key.hpp"

namespace tessaline {
namespace {

using Models = std::vector<std::string>;

TEST(OwnKeyModels, OpenAiKeepsChatModelsOnly) {
  Json reply = {{"data",
                 {{{"id", "o1"}},
                  {{"id", "o3-mini"}},
                  {{"id", "gpt-4o"}},
                  {{"id", "chatgpt-4o-latest"}},
                  {{"id", "omni-moderation-latest"}},
                  {{"id", "gpt-3.5-turbo-instruct"}},
                  {{"id", "text-embedding-3-small"}},
                  {{"id", "gpt-4o-realtime-preview"}},
                  {{"id", "dall-e-3"}},
                  {{"id", "gpt-4o-search-preview"}},
                  {{"id", "gpt-4o"}},
                  {{"object", "model"}},
                  "gpt-5"}}};
  // Thirteen entries come down to four. Models for other uses are dropped by name, the second
  // gpt-4o is merged with the first, the entry without an id and the bare string are skipped, and
  // the rest is sorted.
  EXPECT_EQ(chatModelsOf(OwnKeyProvider::OpenAI, reply),
            (Models{"chatgpt-4o-latest", "gpt-4o", "o1", "o3-mini"}));
}

TEST(OwnKeyModels, GeminiNeedsGenerateContentAndDropsThePrefix) {
  Json reply = {
      {"models",
       {{{"name", "models/gemini-1.5-pro"},
         {"supportedGenerationMethods", {"countTokens", "generateContent"}}},
        {{"name", "models/text-embedding-004"}, {"supportedGenerationMethods", {"embedContent"}}},
        {{"name", "models/models/gemini-x"}, {"supportedGenerationMethods", {"generateContent"}}},
        {{"name", "models/no-methods"}},
        {{"name", "models/imagen-3"}, {"supportedGenerationMethods", {"generateContent"}}}}}};
  // The prefix is dropped as often as it repeats, so models/models/gemini-x becomes gemini-x. An
  // entry without a method list is left out, and imagen-3 is left out by name although it offers
  // generateContent.
  EXPECT_EQ(chatModelsOf(OwnKeyProvider::Gemini, reply), (Models{"gemini-1.5-pro", "gemini-x"}));
}

TEST(OwnKeyModels, OpenRouterAndAnthropicSkipModelsWithoutTextOutput) {
  Json reply = {{"data",
                 {{{"id", "b/text"}, {"architecture", {{"output_modalities", {"text"}}}}},
                  {{"id", "a/both"}, {"architecture", {{"output_modalities", {"text", "image"}}}}},
                  {{"id", "c/picture"}, {"architecture", {{"output_modalities", {"image"}}}}},
                  {{"id", "d/image-maker"}, {"architecture", {{"output_modalities", {"text"}}}}},
                  {{"id", "e/plain"}}}}};
  // Text among several outputs is enough, so a/both stays. With no architecture given, e/plain is
  // kept too, while d/image-maker goes because of its name even though it claims text.
  EXPECT_EQ(chatModelsOf(OwnKeyProvider::OpenRouter, reply),
            (Models{"a/both", "b/text", "e/plain"}));
  EXPECT_EQ(chatModelsOf(OwnKeyProvider::Anthropic,
                         Json{{"data", {{{"id", "claude-b"}}, {{"id", "claude-a"}}}}}),
            (Models{"claude-a", "claude-b"}));
}

TEST(OwnKeyModels, AMissingOrOddListIsNoModels) {
  // Both providers are tried because their lists sit under different members, data for OpenAI and
  // models for Gemini.
  for (const Json& reply : {Json::object(), Json{{"data", "x"}}, Json::array(), Json(nullptr)}) {
    EXPECT_TRUE(chatModelsOf(OwnKeyProvider::OpenAI, reply).empty()) << reply.dump();
    EXPECT_TRUE(chatModelsOf(OwnKeyProvider::Gemini, reply).empty()) << reply.dump();
  }
}

TEST(OwnKeyJudging, StatusesAndWordsGiveTheirProblems) {
  // For a Refused row, detail is the provider's own message or, when none can be read, the word
  // status and the number.
  struct Case {
    long status;
    std::string body;
    OwnKeyProblemKind kind;
    std::string detail;
  };
  // Far longer than the 160 characters a detail may have, so the cut must show.
  const std::string longWords(500, 'w');
  // A 400 is judged by its words, whatever their case: API Key means a rejected key and MODEL a
  // model not offered. The cut counts characters, not bytes: the accented opening is 7 characters
  // long, so 153 of the 158 x's fit into 160.
  const std::vector<Case> cases = {
      {400, R"({"error":{"message":"Invalid API Key given"}})", OwnKeyProblemKind::KeyRejected, ""},
      {400, R"({"error":{"message":"Unknown MODEL"}})", OwnKeyProblemKind::ModelNotOffered, ""},
      {400, R"({"error":{"message":"Too many tools"}})", OwnKeyProblemKind::Refused,
       "Too many tools"},
      {400, R"({"error":"model missing"})", OwnKeyProblemKind::ModelNotOffered, ""},
      {400, "not json", OwnKeyProblemKind::Refused, "status 400"},
      {401, "", OwnKeyProblemKind::KeyRejected, ""},
      {403, "", OwnKeyProblemKind::KeyRejected, ""},
      {402, "", OwnKeyProblemKind::OutOfCredit, ""},
      {429, "", OwnKeyProblemKind::OutOfCredit, ""},
      {404, "", OwnKeyProblemKind::ModelNotOffered, ""},
      {500, "", OwnKeyProblemKind::Busy, ""},
      {529, "", OwnKeyProblemKind::Busy, ""},
      {418, "", OwnKeyProblemKind::Refused, "status 418"},
      {409, R"({"error":{"message":42}})", OwnKeyProblemKind::Refused, "status 409"},
      // A message member that is not a string does not fall back to /error.
      {409, R"({"error":{"code":"x"}})", OwnKeyProblemKind::Refused, "status 409"},
      {409, R"({"error":"Conflict here"})", OwnKeyProblemKind::Refused, "Conflict here"},
      {409, R"({"error":{"message":")" + longWords + R"("}})", OwnKeyProblemKind::Refused,
       std::string(160, 'w')},
      {409, R"({"error":{"message":"Caf\u00e9 \u2014 )" + std::string(158, 'x') + R"("}})",
       OwnKeyProblemKind::Refused, "Caf\u00e9 \u2014 " + std::string(153, 'x')},
  };
  for (const Case& c : cases) {
    const OwnKeyProblem problem = judgeFailure(c.status, c.body, "sk-secret");
    // Only the first 60 bytes of the body are printed, which keeps the long rows readable when one
    // fails.
    EXPECT_EQ(problem.kind, c.kind) << c.status << " " << c.body.substr(0, 60);
    EXPECT_EQ(problem.detail, c.detail) << c.status << " " << c.body.substr(0, 60);
  }
}

TEST(OwnKeyJudging, AnEchoedKeyIsScrubbedBeforeTheWordsAreCut) {
  const std::string key = "sk-live-0123456789abcdef";
  // The key is 24 characters long and starts after 150 others, so it straddles the cut at 160.
  // Cutting first would leave its first ten characters, sk-live-01, which no longer match the
  // whole key and would stay in the message.
  const std::string words = std::string(150, 'a') + key;
  const OwnKeyProblem problem =
      judgeFailure(409, Json{{"error", {{"message", words}}}}.dump(), key);
  EXPECT_EQ(problem.kind, OwnKeyProblemKind::Refused);
  // Looks for the start of the key, since the whole of it could not fit before the cut in either
  // order.
  EXPECT_EQ(problem.detail.find("sk-live"), std::string::npos) << problem.detail;
}

TEST(OwnKeyBaseUrl, HttpOnlyForLoopbackHttpsForAny) {
  // The closing slash is dropped so that a provider path, which begins with one, can be appended
  // without doubling it.
  EXPECT_EQ(acceptedBaseUrl("http://127.0.0.1:8080/providers/openai/"),
            "http://127.0.0.1:8080/providers/openai");
  EXPECT_EQ(acceptedBaseUrl("http://localhost:9"), "http://localhost:9");
  EXPECT_EQ(acceptedBaseUrl("http://[::1]:9/x"), "http://[::1]:9/x");
  EXPECT_EQ(acceptedBaseUrl("https://proxy.example.com/v"), "https://proxy.example.com/v");
  for (const char* refused :
       {"http://example.com", "http://127.0.0.1.example.com", "http://127.0.0.1@example.com",
        "http://localhost.example.com:80", "http://10.0.0.1", "ftp://127.0.0.1", "127.0.0.1:80",
        "https://", "https://a.example/?x=1", "http://128.0.0.1", "http://127.0.0.1:99999",
        "https://a.example/v#f", "https://a_b.example"}) {
    EXPECT_FALSE(acceptedBaseUrl(refused).has_value()) << refused;
  }
}

TEST(OwnKeyStored, HintsAndTheStoredShape) {
  EXPECT_EQ(keyHint("sk-abcdef1234"), "\u20261234");
  EXPECT_EQ(keyHint("abc"), "\u2026abc");
  // The hint counts characters, not bytes. Each accented letter takes two bytes in UTF-8, so the
  // last four bytes would give one character fewer.
  EXPECT_EQ(keyHint("k\u00e9y\u00e9s"), "\u2026\u00e9y\u00e9s");
  const std::string text = storedOwnKeyText({"sk-1", "gpt-4o", "2026-01-01T00:00:00+00:00"});
  // The exact text matters, because values already in a vault are read back by these member names.
  EXPECT_EQ(text, R"({"key":"sk-1","model":"gpt-4o","saved_at":"2026-01-01T00:00:00+00:00"})");
  EXPECT_TRUE(parseStoredOwnKey(text).has_value());
  // Text that is not JSON, JSON that is not an object, a missing saved_at and a key that is a
  // number all give no value instead of throwing.
  for (const char* unreadable : {"", "null", "[]", R"({"key":"sk-1","model":"m"})",
                                 R"({"key":1,"model":"m","saved_at":"t"})", "{"}) {
    EXPECT_FALSE(parseStoredOwnKey(unreadable).has_value()) << unreadable;
  }
}

// The limit is held between 1 and 8192, and both ends are tried from outside the range.
TEST(OwnKeyCompletion, TheOutputLimitIsBounded) {
  EXPECT_EQ(boundedOutputTokens(0), 1u);
  EXPECT_EQ(boundedOutputTokens(2048), 2048u);
  EXPECT_EQ(boundedOutputTokens(100000), 8192u);
}

TEST(OwnKeyCompletion, RepliesAreReadPerProvider) {
  // Anthropic: text blocks joined as they are, other blocks skipped.
  OwnKeyAnswer anthropic = readCompletion(OwnKeyProvider::Anthropic,
                                          Json{{"content",
                                                {{{"type", "text"}, {"text", "One"}},
                                                 {{"type", "tool_use"}, {"text", "skipped"}},
                                                 {{"type", "text"}, {"text", " two"}}}}},
                                          "claude-saved");
  // The blocks are joined with nothing between them; the space comes from the second block itself.
  EXPECT_EQ(anthropic.text, "One two");
  // The reply names no model, so the saved name passed as the last argument is used.
  EXPECT_EQ(anthropic.model, "claude-saved");
  EXPECT_EQ(anthropic.inputTokens, 0u);
  // Gemini: thoughts skipped; modelVersion names the model when there is no `model`.
  OwnKeyAnswer gemini = readCompletion(
      OwnKeyProvider::Gemini,
      Json{{"candidates",
            {{{"content",
               {{"parts", {{{"text", "hmm"}, {"thought", true}}, {{"text", "Yes."}}}}}}}}},
           {"usageMetadata", {{"promptTokenCount", 3}, {"candidatesTokenCount", -2}}},
           {"modelVersion", "gemini-1.5-pro-002"}},
      "gemini-1.5-pro");
  EXPECT_EQ(gemini.text, "Yes.");
  EXPECT_EQ(gemini.model, "gemini-1.5-pro-002");
  EXPECT_EQ(gemini.inputTokens, 3u);
  // A negative count is read as 0. Converted directly to an unsigned number, -2 would become a
  // huge one.
  EXPECT_EQ(gemini.outputTokens, 0u);
  // A `model` that is there but not a string leaves the saved model.
  OwnKeyAnswer openai =
      readCompletion(OwnKeyProvider::OpenAI,
                     Json{{"model", 5},
                          {"modelVersion", "v"},
                          {"choices", {{{"message", {{"content", "  Hi  "}}}}}},
                          {"usage", {{"prompt_tokens", 1.5}, {"completion_tokens", 4}}}},
                     "gpt-4o");
  // The spaces around the text are kept; blankness only matters when there is nothing else.
  EXPECT_EQ(openai.text, "  Hi  ");
  EXPECT_EQ(openai.model, "gpt-4o");
  // A count of 1.5 is not a whole number and is read as 0, not rounded.
  EXPECT_EQ(openai.inputTokens, 0u);
  EXPECT_EQ(openai.outputTokens, 4u);
}

TEST(OwnKeyCompletion, RepliesWithoutTextAreUnreadable) {
  // Each reply lacks usable text in its own way: no choices, only white space, an empty list, a
  // string where blocks belong, no text block, or an array instead of an object.
  const std::vector<std::pair<OwnKeyProvider, Json>> cases = {
      {OwnKeyProvider::OpenAI, Json::object()},
      {OwnKeyProvider::OpenAI, Json{{"choices", {{{"message", {{"content", " \n\t "}}}}}}}},
      {OwnKeyProvider::OpenRouter, Json{{"choices", Json::array()}}},
      {OwnKeyProvider::Anthropic, Json{{"content", "text"}}},
      {OwnKeyProvider::Anthropic, Json{{"content", {{{"type", "tool_use"}}}}}},
      {OwnKeyProvider::Gemini, Json{{"candidates", Json::array()}}},
      {OwnKeyProvider::Gemini, Json::array()},
  };
  for (const auto& [provider, reply] : cases) {
    try {
      readCompletion(provider, reply, "m");
      // Reached only when readCompletion returns without throwing, which is itself the failure
      // here.
      ADD_FAILURE() << reply.dump() << " was read";
    } catch (const OwnKeyFailure& failure) {
      EXPECT_EQ(failure.problem.kind, OwnKeyProblemKind::Unreadable) << reply.dump();
    }
  }
}

}  // namespace
}  // namespace tessaline
