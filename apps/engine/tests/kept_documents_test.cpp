// The documents of a place kept by id and version: a pack built from named documents is the
// pack built from their texts, a document not held is asked for, and one a request no longer
// lists is let go.
#include <gtest/gtest.h>

#include "context/kept_documents.hpp"
#include "protocol_engine_process.hpp"

namespace {

using nlohmann::json;

json named(const char* id, const char* version) {
  return json{{"id", id}, {"version", version}};
}
json given(const char* id, const char* version, const char* text) {
  return json{{"id", id}, {"version", version}, {"text", text}};
}

TEST(KeptDocuments, NamedDocumentsBuildThePackTheirTextsBuild) {
  EngineProcess engine;
  const char* lease =
      "Lease of [ADDRESS_ab12cd34ef56_001]: the tenant pays rent on the first of each month; late "
      "rent carries interest.";
  const char* deed = "Deed of [PERSON_ab12cd34ef56_002]: the garden passes with the house.";
  const json query = {{"query", "When is the rent due?"}, {"workspaceId", "ws-a"}};
  const auto build = [&](json extra) {
    json params = query;
    params.update(extra);
    return engine.call("context.build", params);
  };
  const json fromTexts = build({{"documentContext", {lease, deed}}});
  EXPECT_EQ(build({{"documents", {given("d1", "v1", lease), given("d2", "v1", deed)}}}), fromTexts);
  EXPECT_EQ(build({{"documents", {named("d1", "v1"), named("d2", "v1")}}}), fromTexts);
  EXPECT_EQ(build({{"documents", {named("d1", "v1"), given("d2", "v1", deed)}}}), fromTexts);

  // Another version, another place, or a document never given: asked for, nothing built.
  EXPECT_EQ(build({{"documents", {named("d1", "v2"), named("d2", "v1"), named("d3", "v1")}}}),
            (json{{"missingDocuments", {"d1", "d3"}}}));
  json elsewhere = query;
  elsewhere["workspaceId"] = nullptr;
  elsewhere["documents"] = {named("d1", "v1")};
  EXPECT_EQ(engine.call("context.build", elsewhere), (json{{"missingDocuments", {"d1"}}}));

  // A request without the deed lets it go.
  build({{"documents", {named("d1", "v1")}}});
  EXPECT_EQ(build({{"documents", {named("d1", "v1"), named("d2", "v1")}}}),
            (json{{"missingDocuments", {"d2"}}}));
  EXPECT_FALSE(
      engine
          .request("context.build",
                   json{{"query", "q"}, {"workspaceId", nullptr}, {"documents", {{{"id", "d1"}}}}})
          .value("ok", true));
}

TEST(KeptDocuments, PlacesUsedLeastRecentlyGoFirstPastTheBound) {
  engine::KeptDocuments kept(10);
  ASSERT_TRUE(kept.take("g", {{"a", "v", std::string(6, 'a')}}).missing.empty());
  ASSERT_TRUE(kept.take("w:1", {{"b", "v", std::string(6, 'b')}}).missing.empty());
  EXPECT_EQ(kept.bytes(), 6u);  // Global memory's went to make room
  EXPECT_EQ(kept.take("g", {{"a", "v", std::nullopt}}).missing, std::vector<std::string>{"a"});
  const auto taken = kept.take("w:1", {{"b", "v", std::nullopt}});
  ASSERT_EQ(taken.texts.size(), 1u);
  EXPECT_EQ(*taken.texts[0], std::string(6, 'b'));
}

}  // namespace
