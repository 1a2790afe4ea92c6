// A model server the person runs: which addresses are taken (http only where the name resolves
// to this computer), the streamed answer read piece by piece, and the commands end to end
// against the stand-in's server: models listed with or without a key, answers streamed as
// events, a stop honoured, and a server that fails part-way given the person's words.
#include <gtest/gtest.h>

#include <map>

#include "own_keys/chat_stream.hpp"
#include "own_keys/model_server_address.hpp"
#include "own_keys/stored_own_key.hpp"
#include "tests/own_key_fixture.hpp"
#include "vault/seal.hpp"

namespace tessaline::testing {
namespace {

// Names as a test's little network would resolve them.
std::vector<std::string> fakeResolve(const std::string& host) {
  static const std::map<std::string, std::vector<std::string>> names = {
      {"localhost", {"127.0.0.1", "::1"}},   {"models.internal", {"127.0.0.2"}},
      {"office-gpu.lan", {"10.0.0.5"}},      {"rebinder.example", {"127.0.0.1", "192.168.1.20"}},
      {"llm.firm.example", {"203.0.113.7"}},
  };
  auto it = names.find(host);
  return it == names.end() ? std::vector<std::string>{} : it->second;
}

TEST(ModelServerAddress, HttpOnlyWhereTheNameResolvesToThisComputer) {
  struct Case {
    std::string given;
    std::string base;  // empty: refused with `refusal`
    std::string name;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"http://localhost:11434", "http://localhost:11434", "localhost:11434", ""},
      {"  HTTP://LocalHost:8080/v1/ ", "http://localhost:8080", "localhost:8080", ""},
      {"http://models.internal/ollama", "http://models.internal/ollama", "models.internal", ""},
      {"http://127.0.0.1:8000", "http://127.0.0.1:8000", "127.0.0.1:8000", ""},
      {"http://[::1]:8000/v1", "http://[::1]:8000", "[::1]:8000", ""},
      {"https://llm.firm.example/api", "https://llm.firm.example/api", "llm.firm.example", ""},
      {"https://office-gpu.lan:8443", "https://office-gpu.lan:8443", "office-gpu.lan:8443", ""},
      // By name it looks local; what it resolves to is what counts.
      {"http://office-gpu.lan:11434", "", "", kServerNotHere},
      {"http://rebinder.example", "", "", kServerNotHere},
      {"http://10.0.0.5:11434", "", "", kServerNotHere},
      {"http://unknown.example", "", "", kServerNotHere},
      {"", "", "", kServerAddressNeeded},
      {"localhost:11434", "", "", kServerAddressUnreadable},
      {"ftp://localhost", "", "", kServerAddressUnreadable},
      {"http://user:secret@localhost:11434", "", "", kServerAddressUnreadable},
      {"http://localhost:11434/v1?x=1", "", "", kServerAddressUnreadable},
      {"http://localhost:99999", "", "", kServerAddressUnreadable},
      {"http://localhost:", "", "", kServerAddressUnreadable},
      {"http://local host", "", "", kServerAddressUnreadable},
      {"http://[not-ipv6]:80", "", "", kServerAddressUnreadable},
      {"http://localhost/../admin", "", "", kServerAddressUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto read = readModelServerAddress(c.given, fakeResolve);
    if (c.base.empty()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(read));
      EXPECT_EQ(std::get<std::string>(read), c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<ModelServerAddress>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<ModelServerAddress>(read).base, c.base);
    EXPECT_EQ(std::get<ModelServerAddress>(read).name, c.name);
  }
  // An http name is pinned to the loopback addresses it resolved to, so it cannot move later.
  const auto local =
      std::get<ModelServerAddress>(readModelServerAddress("http://localhost:11434", fakeResolve));
  EXPECT_EQ(local.pinned,
            (std::vector<std::string>{"localhost:11434:127.0.0.1", "localhost:11434:[::1]"}));
  const auto remote =
      std::get<ModelServerAddress>(readModelServerAddress("https://llm.firm.example", fakeResolve));
  EXPECT_TRUE(remote.pinned.empty());
  EXPECT_FALSE(isOnThisComputer(remote, fakeResolve));
}

TEST(ModelServerAddress, LoopbackAddresses) {
  for (const char* yes : {"127.0.0.1", "127.255.3.9", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(isLoopbackAddress(yes)) << yes;
  }
  for (const char* no : {"10.0.0.1", "0.0.0.0", "::", "::ffff:10.0.0.1", "fe80::1", "localhost"}) {
    EXPECT_FALSE(isLoopbackAddress(no)) << no;
  }
}

// Feeds a body in pieces cut at the given sizes and answers what the reader passed on.
std::string fed(ChatStreamReader& reader, const std::string& body, std::size_t cut) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += cut) out += reader.feed(body.substr(at, cut));
  return out + reader.finish();
}

TEST(ChatStream, PiecesAreReadWhereverTheBodyIsCut) {
  const std::string body =
      ": keep-alive\n\n"
      "data: {\"model\":\"qwen\",\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"Dear [PERSON_001],\"}}]}\r\n\r\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\" the fee is \u20ac40.\"}}]}\n\n"
      "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}],"
      "\"usage\":{\"prompt_tokens\":31,\"completion_tokens\":9}}\n\n"
      "data: [DONE]\n\n";
  for (std::size_t cut : {std::size_t{1}, std::size_t{7}, body.size()}) {
    SCOPED_TRACE(cut);
    ChatStreamReader reader;
    EXPECT_EQ(fed(reader, body, cut), "Dear [PERSON_001], the fee is \u20ac40.");
    EXPECT_EQ(reader.text(), "Dear [PERSON_001], the fee is \u20ac40.");
    EXPECT_TRUE(reader.complete());
    EXPECT_FALSE(reader.unreadable());
    EXPECT_EQ(reader.model(), "qwen");
    EXPECT_EQ(reader.inputTokens(), 31u);
    EXPECT_EQ(reader.outputTokens(), 9u);
  }
}

TEST(ChatStream, EndingsAndOddBodies) {
  struct Case {
    std::string name;
    std::string body;
    std::string text;
    bool complete;
    bool unreadable;
    std::string errorWords;
  };
  const std::vector<Case> cases = {
      {"cut before the end", "data: {\"choices\":[{\"delta\":{\"content\":\"Half\"}}]}\n\n", "Half",
       false, false, ""},
      {"last event without its line break",
       "data: {\"choices\":[{\"delta\":{\"content\":\"A\"}}]}\n\ndata: [DONE]", "A", true, false,
       ""},
      {"a whole reply, pretty-printed",
       "{\n \"model\": \"m\",\n \"choices\": [{\"message\": {\"content\": \"Whole\"}}]\n}", "Whole",
       true, false, ""},
      {"not the stream", "<html>proxy error</html>", "", false, true, ""},
      {"an event that is not JSON", "data: {oops\n\n", "", false, true, ""},
      {"the server's own error", "data: {\"error\":{\"message\":\"context too long\"}}\n\n", "",
       false, true, "context too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatStreamReader reader;
    fed(reader, c.body, 5);
    EXPECT_EQ(reader.text(), c.text);
    EXPECT_EQ(reader.complete(), c.complete);
    EXPECT_EQ(reader.unreadable(), c.unreadable);
    EXPECT_EQ(reader.errorWords().value_or(""), c.errorWords);
  }
}

class ModelServerTest : public OwnKeyTest {
 protected:
  ModelServerTest() {
    state.events.setDeliver([this](const std::string& name, const Json& detail) {
      std::lock_guard lock(eventsMutex);
      events.push_back({name, detail});
    });
  }
  std::string address() const { return standin->base("server"); }
  Json saveServer(const std::string& key = "", bool clear = false) {
    return ok("own_key_save", Json{{"provider", "server"},
                                   {"key", key},
                                   {"model", "qwen2.5-0.5b-instruct"},
                                   {"address", address() + "/v1"},
                                   {"sendInClear", clear}});
  }
  std::vector<std::pair<std::string, Json>> seen() {
    std::lock_guard lock(eventsMutex);
    return events;
  }
  std::mutex eventsMutex;
  std::vector<std::pair<std::string, Json>> events;
};

const std::string kLabel = "Your model server";

TEST_F(ModelServerTest, ModelsAreListedWithOrWithoutAKeyAndFromOllamasOwnList) {
  // No key: none is sent, and the embedding model is not offered for chat.
  EXPECT_EQ(ok("own_key_check", Json{{"provider", "server"}, {"key", " "}, {"address", address()}}),
            (Json{{"models", {"qwen2.5-0.5b-instruct"}}}));
  Json asked = standin->last("server");
  EXPECT_EQ(asked["path"], "/providers/server/v1/models");
  EXPECT_FALSE(asked["headers"].contains("authorization"));

  // An Ollama without the OpenAI-style list is asked for its own.
  standin->queue("server", Json{{"status", 404}, {"raw", "404 page not found"}});
  EXPECT_EQ(ok("own_key_check", Json{{"provider", "server"}, {"key", ""}, {"address", address()}}),
            (Json{{"models", {"llama3.2:1b"}}}));
  EXPECT_EQ(standin->last("server")["path"], "/providers/server/api/tags");

  // A server that takes a key: the wrong one is refused in its words, the right one listed.
  standin->acceptKey("server", "local-secret-9f3k");
  EXPECT_EQ(failure("own_key_check",
                    Json{{"provider", "server"}, {"key", "wrong"}, {"address", address()}}),
            ownKeyFailed(kLabel +
                         " did not accept that key. Check it, or make a new one, and try again."));
  EXPECT_EQ(ok("own_key_check", Json{{"provider", "server"},
                                     {"key", "local-secret-9f3k"},
                                     {"address", address()}})["models"]
                .size(),
            1u);
  EXPECT_EQ(standin->last("server")["headers"]["authorization"], "Bearer local-secret-9f3k");
}

TEST_F(ModelServerTest, AddressesThatAreRefusedSaveNothing) {
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json{{"address", "http://10.1.2.3:11434"}}, kServerNotHere},
      {Json{{"address", "localhost:11434"}}, kServerAddressUnreadable},
      {Json::object(), kServerAddressNeeded},
      // Placeholders stay for any server not on this computer, whatever the page asks.
      {Json{{"address", "https://llm.firm.example"}, {"sendInClear", true}},
       "questions can go without placeholders only to a server on this computer"},
  };
  for (const auto& [extra, refusal] : cases) {
    SCOPED_TRACE(extra.dump());
    Json args{{"provider", "server"}, {"key", ""}, {"model", "m"}};
    args.update(extra);
    EXPECT_EQ(failure("own_key_save", args), vaultFailure(refusal));
    if (refusal != kServerAddressNeeded || extra.contains("sendInClear")) continue;
    EXPECT_EQ(failure("own_key_check", args), vaultFailure(refusal));
  }
  EXPECT_EQ(failure("own_key_check",
                    Json{{"provider", "server"}, {"key", ""}, {"address", "http://10.1.2.3"}}),
            vaultFailure(kServerNotHere));
  EXPECT_EQ(
      failure("own_key_save",
              Json{{"provider", "server"}, {"key", ""}, {"model", " "}, {"address", address()}}),
      vaultFailure("a model is needed"));
  EXPECT_EQ(storedRaw("own_key.server"), "<none>");
}

TEST_F(ModelServerTest, SavedSealedListedByNameAndAnsweredAsAStream) {
  saveServer("", true);
  // Sealed like every own key: neither the address nor the model is in the clear.
  const std::string raw = storedRaw("own_key.server");
  EXPECT_EQ(raw.find("127.0.0.1"), std::string::npos);
  const Json stored =
      Json::parse(state.withVault([&](sqlite3*, const VaultKey& key) { return unseal(key, raw); }));
  EXPECT_EQ(stored["address"], address());
  EXPECT_EQ(stored["send_in_clear"], true);

  const Json list = ok("own_key_list");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["provider"], "server");
  EXPECT_EQ(list[0]["keyHint"], "");
  EXPECT_EQ(list[0]["serverName"], "127.0.0.1:" + std::to_string(standin->port()));
  EXPECT_EQ(list[0]["sendsInClear"], true);
  EXPECT_EQ(list[0].dump().find("/providers"), std::string::npos);

  Json args = complete("server", "Is [PERSON_001] owed the deposit?", 100000);
  args["requestId"] = "answer-1";
  const Json answer = ok("own_key_complete", args);
  const std::string expected =
      "Answer from the server stand-in to: Is [PERSON_001] owed the deposit?";
  EXPECT_EQ(answer["text"], expected);
  EXPECT_EQ(answer["model"], "qwen2.5-0.5b-instruct");
  EXPECT_EQ(answer["inputTokens"], 64);
  EXPECT_GT(answer["outputTokens"].get<int>(), 1);

  // The request as an OpenAI-compatible server expects it, streamed.
  const Json sent = Json::parse(standin->last("server")["body"].get<std::string>());
  EXPECT_EQ(sent["stream"], true);
  EXPECT_EQ(sent["max_tokens"], 8192);
  EXPECT_EQ(sent["model"], "qwen2.5-0.5b-instruct");
  EXPECT_EQ(sent["messages"][0]["role"], "system");

  // Every piece reached the page in order, under the page's request id.
  std::string streamed;
  int pieces = 0;
  for (const auto& [name, detail] : seen()) {
    if (name != "own_key.piece") continue;
    EXPECT_EQ(detail["requestId"], "answer-1");
    streamed += detail["text"].get<std::string>();
    ++pieces;
  }
  EXPECT_EQ(streamed, expected);
  EXPECT_GT(pieces, 3);
}

TEST_F(ModelServerTest, FailuresPartWayGiveThePersonsWordsAndAKeyIsNeverEchoed) {
  standin->acceptKey("server", "local-secret-9f3k");
  saveServer("local-secret-9f3k");
  const std::string unreachable =
      kLabel + " could not be reached. Check your internet connection and try again.";
  const std::string unreadable = kLabel + " sent back an answer Tessaline could not read.";
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json{{"pieces", {"The deposit", " is"}}, {"end", "cut"}}, unreachable},
      {Json{{"status", 200}, {"raw", "<html>bad gateway</html>"}}, unreadable},
      {Json{{"status", 200},
            {"raw", "data: {\"choices\":[{\"delta\":{\"content\":\"  \"}}]}\n\ndata: [DONE]\n\n"}},
       unreadable},
      {Json{{"status", 200},
            {"raw", "data: {\"error\":{\"message\":\"key {key} exceeds the context\"}}\n\n"}},
       kLabel + " refused the request: key [your key] exceeds the context"},
      {Json{{"status", 503}, {"body", {{"error", "Loading model"}}}},
       kLabel + " is busy just now. Try again in a moment."},
      {Json{{"status", 404}, {"body", {{"error", {{"message", "model not found"}}}}}},
       kLabel + " does not offer the model \u201cqwen2.5-0.5b-instruct\u201d to this key. Choose "
                "another in Settings."},
  };
  for (const auto& [reply, message] : cases) {
    SCOPED_TRACE(reply.dump());
    standin->queue("server", reply);
    EXPECT_EQ(failure("own_key_complete", complete("server", "Q")), ownKeyFailed(message));
  }
  for (const std::string& reply : replies)
    EXPECT_EQ(reply.find("local-secret-9f3k"), std::string::npos);

  // A server gone altogether.
  auto gone = std::get<ModelServerAddress>(readModelServerAddress("http://127.0.0.1:9"));
  state.withVault([&](sqlite3* db, const VaultKey& key) {
    writeOwnKey(db, key, OwnKeyProvider::Server, StoredOwnKey{"", "m", "t", gone.base}, "t");
  });
  EXPECT_EQ(failure("own_key_complete", complete("server", "Q")), ownKeyFailed(unreachable));
}

TEST_F(ModelServerTest, StopEndsAnAnswerBeingWritten) {
  saveServer();
  standin->queue("server", Json{{"pieces", {"Dear", " [PERSON_001],"}}, {"end", "hold"}});
  Json args = complete("server", "Write the letter.");
  args["requestId"] = "answer-2";
  auto answer = send("own_key_complete", args);
  // Wait, by state, until the server is holding the answer open with two pieces sent.
  for (int i = 0; i < 600 && standin->control("GET", "/test/providers/holding")["holding"] != 1;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(standin->control("GET", "/test/providers/holding")["holding"], 1);
  EXPECT_EQ(ok("own_key_stop", Json{{"requestId", "answer-2"}}), Json(true));
  // The host ends the transfer at once; the server is not asked to finish first.
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const Outcome stopped = answer.get();
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.value,
            (Json{{"code", "own_key_failed"}, {"message", "the answer was stopped"}}));
  standin->control("POST", "/test/providers/release");
  // A stop for an answer that is not running answers false.
  EXPECT_EQ(ok("own_key_stop", Json{{"requestId", "never-started"}}), Json(false));
}

}  // namespace
}  // namespace tessaline::testing
