// The knowledge base and web search that own-key answers draw on.
#include <filesystem>
#include <fstream>

#include "sse_client.hpp"
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

// The server runs here with the base fixture's options and no search results file, which is the
// state the unavailable-search test below depends on. Tests share one signed-in subject whose
// consent is already given.
class ExpertiseCalls : public StandinFixture {
 protected:
  // This override hides the base SetUp, so the base version is called by hand, and it comes first
  // because startServer relies on the state it prepares.
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
    token_ = tokenFor("expertise");
    consent(token_);
  }
  std::string token_;
};

TEST_F(ExpertiseCalls, KnowledgeAnswersPassagesOfTheFamilyAndPlace) {
  // The limit of 3 is what the size check below tests. The order of passages matters too, since
  // the expected one must come first.
  Reply reply = callJson("POST", "/ai/expertise/knowledge", token_,
                         {{"terms", {"cheque", "dishonour", "section", "138"}},
                          {"family", "legal"},
                          {"jurisdiction", "IN"},
                          {"limit", 3}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  // This is a reference into reply.body, so it must not be used once reply is assigned again
  // below; later checks index reply.body afresh.
  const nlohmann::json& passages = reply.body["passages"];
  // These are ASSERTs because indexing element 0 of an empty const array is undefined behaviour in
  // nlohmann::json, so the test has to stop here.
  ASSERT_FALSE(passages.empty());
  ASSERT_LE(passages.size(), 3u);
  EXPECT_EQ(passages[0]["id"], "in-ni-138");
  EXPECT_EQ(passages[0]["citation"], "Section 138 of the NI Act");
  EXPECT_EQ(passages[0]["kind"], "primary");
  EXPECT_TRUE(passages[0]["body"].is_string());
  EXPECT_TRUE(passages[0]["url"].is_string());

  // The same subject under another jurisdiction finds nothing, and that is a 200 with an empty
  // list, not an error. Leaving out the limit is accepted as well.
  reply =
      callJson("POST", "/ai/expertise/knowledge", token_,
               {{"terms", {"cheque", "dishonour"}}, {"family", "legal"}, {"jurisdiction", "US"}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body["passages"].empty());

  // An explicit null jurisdiction is valid, while a body without the key is refused in the next
  // test.
  reply = callJson("POST", "/ai/expertise/knowledge", token_,
                   {{"terms", {"erasure"}}, {"family", "legal"}, {"jurisdiction", nullptr}});
  ASSERT_EQ(reply.status, 200);
  ASSERT_EQ(reply.body["passages"].size(), 1u);
  EXPECT_EQ(reply.body["passages"][0]["id"], "eu-gdpr-17");
}

TEST_F(ExpertiseCalls, KnowledgeRefusesMalformedRequests) {
  // Each body breaks one rule: terms not a list, an unknown family, a jurisdiction code that is
  // not accepted, no jurisdiction key, terms that are not strings, and a limit below 1.
  for (const nlohmann::json& body : std::vector<nlohmann::json>{
           {{"terms", "cheque"}, {"family", "legal"}, {"jurisdiction", "IN"}},
           {{"terms", {"cheque"}}, {"family", "astrology"}, {"jurisdiction", "IN"}},
           {{"terms", {"cheque"}}, {"family", "legal"}, {"jurisdiction", "UK"}},
           {{"terms", {"cheque"}}, {"family", "legal"}},
           {{"terms", {1, 2}}, {"family", "legal"}, {"jurisdiction", nullptr}},
           {{"terms", {"cheque"}}, {"family", "legal"}, {"jurisdiction", nullptr}, {"limit", 0}},
       }) {
    const Reply reply = callJson("POST", "/ai/expertise/knowledge", token_, body);
    // The dumped body tells which case of the loop failed.
    EXPECT_EQ(reply.status, 400) << body.dump();
    EXPECT_EQ(reply.body["error"]["code"], "invalid_request") << body.dump();
  }
}

TEST_F(ExpertiseCalls, SearchIsUnavailableUnlessConfigured) {
  const Reply reply = callJson(
      "POST", "/ai/expertise/search", token_,
      {{"queries", {"gst notice time limit"}}, {"family", "finance"}, {"jurisdiction", "IN"}});
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body["error"]["code"], "search_unavailable");
  EXPECT_TRUE(reply.body["error"]["message"].is_string());
}

// Adds a canned results file to the options before the server starts, so search is configured in
// these tests.
class ConfiguredSearch : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    // The process id keeps test processes running side by side from writing to or deleting one
    // another's file.
    file_ = std::filesystem::temp_directory_path() /
            ("standin-search-" + std::to_string(::getpid()) + ".json");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // server starts. One entry matches on an allowed site, one does not match the words, and one
    // matches on a site that is not allowed.
    std::ofstream(file_) << nlohmann::json::array(
                                {{{"title", "GST notices and time limits"},
                                  {"url", "https://cbic-gst.gov.in/notices"},
                                  {"snippet", "Time limits for a GST demand notice."}},
                                 {{"title", "Unrelated"},
                                  {"url", "https://example.gov/other"},
                                  {"snippet", "Nothing about it."}},
                                 {{"title", "GST notice time limit tips"},
                                  {"url", "https://gst-notice-tips.example.com/limit"},
                                  {"snippet", "An untrusted site on the same topic."}}})
                                .dump();
    options_.searchResults = file_;
    startServer();
  }
  // The base teardown runs first so that the file outlasts whatever the fixture still has running.
  void TearDown() override {
    StandinFixture::TearDown();
    std::filesystem::remove(file_);
  }
  std::filesystem::path file_;
};

TEST_F(ConfiguredSearch, AnswersMatchingResultsAndCountsAgainstTheDailyLimit) {
  const std::string token = tokenFor("searcher");
  consent(token);
  EXPECT_TRUE(call("GET", "/ai/models", token).body["webSearch"].get<bool>());
  // The allowed entry carries the words of both queries, yet it must come back once.
  const nlohmann::json body = {{"queries", {"gst notice time limit", "demand notice"}},
                               {"family", "finance"},
                               {"jurisdiction", "IN"}};
  Reply reply = callJson("POST", "/ai/expertise/search", token, body);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  // The untrusted site matches the words but is not on the field's allowlist for India.
  ASSERT_EQ(reply.body["results"].size(), 1u);
  EXPECT_EQ(reply.body["results"][0]["url"], "https://cbic-gst.gov.in/notices");

  // Writing the counter straight into the account saves making a day's worth of calls. A count
  // equal to the limit is already refused, so the next identical request fails.
  server_->context().store->update(
      "searcher", "", [](Account& account) { account.searchesToday = SearchService::kDailyLimit; });
  reply = callJson("POST", "/ai/expertise/search", token, body);
  // The error code is the same as for unconfigured search; the status, 429 against 503, tells the
  // two apart.
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(reply.body["error"]["code"], "search_unavailable");
}

TEST_F(ConfiguredSearch, ManagedAnswerSearchesFirstForSomethingRecentAndStreamsTheSteps) {
  const std::string token = tokenFor("managed-searcher");
  consent(token);
  // The profile is set to India because that is the jurisdiction whose allowlist admitted the
  // expected address in the test above.
  ASSERT_EQ(callJson("PATCH", "/auth/me", token,
                     {{"occupationId", "chartered_accountant"}, {"jurisdiction", "IN"}})
                .status,
            200);
  const SseStream result =
      readStream(baseUrl() + "/ai/complete/stream", token,
                 completionBody("", "What is the latest GST notice time limit?").dump());
  ASSERT_TRUE(result.completed);
  std::vector<nlohmann::json> searches;
  for (const SseEvent& event : result.events) {
    const nlohmann::json data = nlohmann::json::parse(event.data);
    // Events without a kind fall back to an empty string and are passed over.
    if (data.value("kind", "") == "search") searches.push_back(data);
  }
  // A single search reports twice, once running and once done, so two events here correspond to
  // the one search counted in the final event.
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0]["state"], "running");
  EXPECT_EQ(searches[1]["state"], "done");
  ASSERT_EQ(searches[1]["results"].size(), 1u);
  EXPECT_EQ(searches[1]["results"][0]["url"], "https://cbic-gst.gov.in/notices");
  // The last event carries the summary; back() is valid because the checks above proved the list
  // is not empty.
  const nlohmann::json done = nlohmann::json::parse(result.events.back().data);
  EXPECT_EQ(done["expertise"]["searches"].size(), 1u);
  bool webSource = false;
  // Sources may come from other origins too, so one web source among them is enough.
  for (const nlohmann::json& source : done["expertise"]["sources"]) {
    webSource = webSource || source["origin"] == "web";
  }
  EXPECT_TRUE(webSource);
}

}  // namespace
}  // namespace standin::testing
