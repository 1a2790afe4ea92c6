// The knowledge base and web search that own-key answers draw on.
#include <filesystem>
#include <fstream>

#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

class ExpertiseCalls : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
    token_ = tokenFor("expertise");
    consent(token_);
  }
  std::string token_;
};

TEST_F(ExpertiseCalls, KnowledgeAnswersPassagesOfTheFamilyAndPlace) {
  Reply reply = callJson("POST", "/ai/expertise/knowledge", token_,
                         {{"terms", {"cheque", "dishonour", "section", "138"}},
                          {"family", "legal"},
                          {"jurisdiction", "IN"},
                          {"limit", 3}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const nlohmann::json& passages = reply.body["passages"];
  ASSERT_FALSE(passages.empty());
  ASSERT_LE(passages.size(), 3u);
  EXPECT_EQ(passages[0]["id"], "in-ni-138");
  EXPECT_EQ(passages[0]["citation"], "Section 138 of the NI Act");
  EXPECT_EQ(passages[0]["kind"], "primary");
  EXPECT_TRUE(passages[0]["body"].is_string());
  EXPECT_TRUE(passages[0]["url"].is_string());

  reply =
      callJson("POST", "/ai/expertise/knowledge", token_,
               {{"terms", {"cheque", "dishonour"}}, {"family", "legal"}, {"jurisdiction", "US"}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.body["passages"].empty());

  reply = callJson("POST", "/ai/expertise/knowledge", token_,
                   {{"terms", {"erasure"}}, {"family", "legal"}, {"jurisdiction", nullptr}});
  ASSERT_EQ(reply.status, 200);
  ASSERT_EQ(reply.body["passages"].size(), 1u);
  EXPECT_EQ(reply.body["passages"][0]["id"], "eu-gdpr-17");
}

TEST_F(ExpertiseCalls, KnowledgeRefusesMalformedRequests) {
  for (const nlohmann::json& body : std::vector<nlohmann::json>{
           {{"terms", "cheque"}, {"family", "legal"}, {"jurisdiction", "IN"}},
           {{"terms", {"cheque"}}, {"family", "astrology"}, {"jurisdiction", "IN"}},
           {{"terms", {"cheque"}}, {"family", "legal"}, {"jurisdiction", "UK"}},
           {{"terms", {"cheque"}}, {"family", "legal"}},
           {{"terms", {1, 2}}, {"family", "legal"}, {"jurisdiction", nullptr}},
           {{"terms", {"cheque"}}, {"family", "legal"}, {"jurisdiction", nullptr}, {"limit", 0}},
       }) {
    const Reply reply = callJson("POST", "/ai/expertise/knowledge", token_, body);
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

class ConfiguredSearch : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    file_ = std::filesystem::temp_directory_path() /
            ("standin-search-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file_) << nlohmann::json::array(
                                {{{"title", "GST notices and time limits"},
                                  {"url", "https://cbic-gst.gov.in/notices"},
                                  {"snippet", "Time limits for a GST demand notice."}},
                                 {{"title", "Unrelated"},
                                  {"url", "https://example.gov/other"},
                                  {"snippet", "Nothing about it."}}})
                                .dump();
    options_.searchResults = file_;
    startServer();
  }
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
  const nlohmann::json body = {{"queries", {"gst notice time limit", "demand notice"}},
                               {"family", "finance"},
                               {"jurisdiction", "IN"}};
  Reply reply = callJson("POST", "/ai/expertise/search", token, body);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  ASSERT_EQ(reply.body["results"].size(), 1u);
  EXPECT_EQ(reply.body["results"][0]["url"], "https://cbic-gst.gov.in/notices");

  server_->context().store->update(
      "searcher", "", [](Account& account) { account.searchesToday = SearchService::kDailyLimit; });
  reply = callJson("POST", "/ai/expertise/search", token, body);
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(reply.body["error"]["code"], "search_unavailable");
}

}  // namespace
}  // namespace standin::testing
