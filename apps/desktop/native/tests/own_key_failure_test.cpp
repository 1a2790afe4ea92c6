// Every way a provider request can fail, as the person reads it: the stand-in's provider calls
// are told how to answer the next request, and the check or the completion is judged.
#include <gtest/gtest.h>

#include "tests/own_key_fixture.hpp"

namespace tessaline::testing {
namespace {

// SetUp saves these models; a completion that is refused for its model names the one saved here.
const std::map<std::string, std::string> kSavedModels = {{"openai", "gpt-4o"},
                                                         {"anthropic", "claude-3-5-haiku-latest"},
                                                         {"gemini", "gemini-1.5-pro"},
                                                         {"openrouter", "openai/gpt-4o"}};
// Messages show these labels, not the provider ids, so a failure for gemini speaks of Google.
const std::map<std::string, std::string> kLabels = {{"openai", "OpenAI"},
                                                    {"anthropic", "Anthropic"},
                                                    {"gemini", "Google"},
                                                    {"openrouter", "OpenRouter"}};

// Each provider gets a different key, so a key sent to the wrong provider would not pass for the
// right one.
std::string keyOf(const std::string& provider) {
  return "key-for-" + provider + "-Zz9";
}

class OwnKeyFailureTest : public OwnKeyTest {
 protected:
  void SetUp() override {
    for (const auto& [provider, model] : kSavedModels) {
      standin->acceptKey(provider, keyOf(provider));
      ok("own_key_save", Json{{"provider", provider}, {"key", keyOf(provider)}, {"model", model}});
    }
  }

  // Runs the check (no model named) or the completion (the saved model named).
  Json attempt(const std::string& provider, bool completion) {
    // The check is handed the key directly, while the completion relies on the key and model saved
    // in SetUp.
    return completion ? failure("own_key_complete", complete(provider, "Question"))
                      : failure("own_key_check", check(provider, keyOf(provider)));
  }
};

std::string unreachable(const std::string& label) {
  return label + " could not be reached. Check your internet connection and try again.";
}
std::string keyRejected(const std::string& label) {
  return label + " did not accept that key. Check it, or make a new one, and try again.";
}
// One sentence serves both 402 and 429, which is why it mentions credit and rate limit together.
std::string outOfCredit(const std::string& label) {
  return label +
         " says this key has run out of credit or is over its rate limit. Check your account "
         "with them, or wait a minute.";
}
// A check names no model, so its expected text has nothing between the curly quotes.
std::string notOffered(const std::string& label, const std::string& model) {
  return label + " does not offer the model \u201c" + model +
         "\u201d to this key. Choose another in Settings.";
}
std::string busy(const std::string& label) {
  return label + " is busy just now. Try again in a moment.";
}
std::string unreadable(const std::string& label) {
  return label + " sent back an answer Tessaline could not read.";
}

// A queued reply with a JSON body, or with a body that is sent as it is.
Json reply(int status, Json body) {
  return Json{{"status", status}, {"body", std::move(body)}};
}
// The text goes out unparsed, which allows bodies that are not JSON, such as "not json{" or
// nothing at all.
Json rawReply(int status, const std::string& body) {
  return Json{{"status", status}, {"raw", body}};
}
// The nested shape, error.message. The 409 case for OpenRouter builds the other shape, where error
// is itself the text.
Json words(const std::string& message) {
  return Json{{"error", Json{{"message", message}}}};
}

TEST_F(OwnKeyFailureTest, EachReplyMapsToItsProblem) {
  struct Case {
    std::string provider;
    bool completion;
    Json reply;
    std::string message;
    bool afterFirstRequest = false;  // the reply is for the second request (OpenRouter's list)
  };
  // With no words in the body, the status alone has to decide the message.
  const Json empty = Json::object();
  // A 400 is judged by its words, whatever their case: "API Key" means a rejected key, "Model" or
  // "model" a model not offered, and other words are quoted after "refused the request". Quoted
  // words stop at 160 characters, so 500 letters come back as 160, and an empty body gives the
  // status number instead. A 200 whose answer is missing or only blanks counts as unreadable.
  const std::vector<Case> cases = {
      {"openai", false, reply(401, empty), keyRejected("OpenAI")},
      {"anthropic", true, reply(403, empty), keyRejected("Anthropic")},
      {"gemini", false, reply(429, empty), outOfCredit("Google")},
      {"openrouter", true, reply(402, empty), outOfCredit("OpenRouter")},
      {"openai", true, reply(404, empty), notOffered("OpenAI", "gpt-4o")},
      {"anthropic", false, reply(404, empty), notOffered("Anthropic", "")},
      {"gemini", true, rawReply(503, "<html>down</html>"), busy("Google")},
      {"openrouter", false, reply(500, empty), busy("OpenRouter")},
      {"openai", false, reply(400, words("Your API Key is wrong")), keyRejected("OpenAI")},
      {"openrouter", true, reply(400, words("No such Model here")),
       notOffered("OpenRouter", "openai/gpt-4o")},
      {"gemini", false, reply(400, words("Bad model name")), notOffered("Google", "")},
      {"anthropic", true, reply(400, words("messages: too long")),
       "Anthropic refused the request: messages: too long"},
      {"gemini", false, reply(418, empty), "Google refused the request: status 418"},
      {"openrouter", false, reply(409, Json{{"error", "Plain words"}}),
       "OpenRouter refused the request: Plain words"},
      {"openai", true, reply(409, words(std::string(500, 'q'))),
       "OpenAI refused the request: " + std::string(160, 'q')},
      {"anthropic", false, rawReply(200, "not json{"), unreadable("Anthropic")},
      {"openai", false, rawReply(200, ""), unreadable("OpenAI")},
      {"gemini", true, reply(200, Json{{"candidates", Json::array()}}), unreadable("Google")},
      {"openrouter", true,
       reply(200, Json::parse(R"({"choices":[{"message":{"content":" \n "}}]})")),
       unreadable("OpenRouter")},
      {"anthropic", true, reply(200, Json::parse(R"({"content":[{"type":"text","text":"  "}]})")),
       unreadable("Anthropic")},
      // OpenRouter's check: the key proof refused, or the model list failing after it.
      {"openrouter", false, reply(401, empty), keyRejected("OpenRouter")},
      {"openrouter", false, reply(502, empty), busy("OpenRouter"), true},
  };
  for (const Case& c : cases) {
    // Names the provider, the kind of request and the queued reply when a case fails, since the
    // cases share one assertion.
    SCOPED_TRACE(c.provider + (c.completion ? " completion " : " check ") + c.reply.dump());
    standin->reset();
    standin->acceptKey(c.provider, keyOf(c.provider));
    // An object with neither status nor body leaves the first request, the key proof, to succeed
    // as usual, so the queued failure meets the model list.
    if (c.afterFirstRequest) standin->queue(c.provider, Json::object());
    standin->queue(c.provider, c.reply);
    EXPECT_EQ(attempt(c.provider, c.completion), ownKeyFailed(c.message));
  }
}

TEST_F(OwnKeyFailureTest, AnAnswerThatTakesTooLongIsUnreachable) {
  // The replies are held for 1200 ms, four times this limit, so the request gives up first and the
  // test need not wait out the usual limit.
  state.http120.setLimitForTests(std::chrono::milliseconds(300));
  standin->queue("openai", Json{{"delayMs", 1200}});
  EXPECT_EQ(attempt("openai", true), ownKeyFailed(unreachable("OpenAI")));
  standin->queue("gemini", Json{{"delayMs", 1200}});
  EXPECT_EQ(attempt("gemini", false), ownKeyFailed(unreachable("Google")));
}

TEST_F(OwnKeyFailureTest, EachProviderRefusesAWrongKeyAndAnUnknownModelItsOwnWay) {
  for (const auto& [provider, label] : kLabels) {
    SCOPED_TRACE(provider);
    EXPECT_EQ(failure("own_key_check", check(provider, "wrong-key-0000")),
              ownKeyFailed(keyRejected(label)));
    // Saving accepts a model the provider does not have; the refusal comes only when a completion
    // asks for it.
    ok("own_key_save",
       Json{{"provider", provider}, {"key", keyOf(provider)}, {"model", "no-such-model"}});
    EXPECT_EQ(attempt(provider, true), ownKeyFailed(notOffered(label, "no-such-model")));
  }
}

TEST_F(OwnKeyFailureTest, AKeyThatCannotBeSentIsRejectedWithoutARequest) {
  // The first key is nothing but blanks. The second holds a line break, which would end its
  // request header and start another.
  for (const std::string& key : {std::string(" \t "), std::string("sk-a\r\nx-injected: 1")}) {
    EXPECT_EQ(failure("own_key_check", check("openai", key)), ownKeyFailed(keyRejected("OpenAI")));
  }
  // A null here means no request arrived, so the key was turned down before anything was sent.
  EXPECT_TRUE(standin->last("openai").is_null());
}

TEST_F(OwnKeyFailureTest, AnAddressThatCannotBeUsedIsUnreachable) {
  const std::string variable = baseVariable("anthropic");
  // Nobody listens there; and a plain-http address off this computer is never used.
  for (const char* base :
       {"http://127.0.0.1:1/providers/anthropic", "http://example.com/anthropic"}) {
    // The address changes after the saves in SetUp, so it has to be read again for each request to
    // take effect.
    setenv(variable.c_str(), base, 1);
    EXPECT_EQ(attempt("anthropic", false), ownKeyFailed(unreachable("Anthropic"))) << base;
    EXPECT_EQ(attempt("anthropic", true), ownKeyFailed(unreachable("Anthropic"))) << base;
  }
  setenv(variable.c_str(), standin->base("anthropic").c_str(), 1);
  EXPECT_TRUE(standin->last("anthropic").is_null());
}

}  // namespace
}  // namespace tessaline::testing
