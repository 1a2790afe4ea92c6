// The scan store: placeholder numbering, rescans, literal placeholders, and its bounds.
#include <gtest/gtest.h>

#include "privacy/scan_store.hpp"

using engine::Json;
using engine::MethodError;
using engine::privacy::Mode;
using engine::privacy::ScanOptions;
using engine::privacy::ScanStore;

namespace {

TEST(ScannerStore, PastNineHundredNinetyNineALabelGetsASecondPart) {
  ScanStore store;
  std::string text;
  for (int i = 0; i < 1001; ++i) text += "user" + std::to_string(i) + "@example.org ";
  const Json r = store.scan(text, ScanOptions{Mode::fast, {}});
  const std::string s = r["sanitisedText"];
  EXPECT_NE(s.find("[EMAIL_999]"), std::string::npos);
  EXPECT_NE(s.find("[EMAIL_2_001]"), std::string::npos);
  EXPECT_NE(s.find("[EMAIL_2_002]"), std::string::npos);
  EXPECT_EQ(s.find("[EMAIL_1000]"), std::string::npos);
}

TEST(ScannerStore, LiteralPlaceholdersInTheInputAreNeverReused) {
  ScanStore store;
  const Json r =
      store.scan("[EMAIL_001] was a typo; write to bo@example.org", ScanOptions{Mode::fast, {}});
  EXPECT_EQ(r["sanitisedText"], "[EMAIL_001] was a typo; write to [EMAIL_002]");
  EXPECT_EQ(store.restore(r["scanId"], r["sanitisedText"].get<std::string>()),
            "[EMAIL_001] was a typo; write to bo@example.org");
}

TEST(ScannerStore, RestoresThePlaceholdersAModelWroteAltered) {
  ScanStore store;
  const Json r = store.scan("Write to bo@example.org and ana@example.org about the lease.",
                            ScanOptions{Mode::fast, {}});
  ASSERT_EQ(r["sanitisedText"], "Write to [EMAIL_001] and [EMAIL_002] about the lease.");
  const std::string id = r["scanId"];
  const struct {
    const char* answer;
    const char* restored;
  } cases[] = {
      {"Dear [email_001], cc [Email 002].", "Dear bo@example.org, cc ana@example.org."},
      {"EMAIL_001 and [EMAIL_002 agree.", "bo@example.org and ana@example.org agree."},
      // Not plain enough to name one value: left as the model wrote them.
      {"[EMAIL_1], [EMAIL], email 002 and [EMAIL_003]",
       "[EMAIL_1], [EMAIL], email 002 and [EMAIL_003]"},
  };
  for (const auto& c : cases) EXPECT_EQ(store.restore(id, c.answer), c.restored) << c.answer;
}

TEST(ScannerStore, AnAlteredFormThePersonTypedIsNotTakenForTheirValue) {
  ScanStore store;
  // "EMAIL_001" is the person's own words here, and [EMAIL_001] is given to the address.
  const Json r =
      store.scan("Rename EMAIL_001 to bo@example.org in the sheet.", ScanOptions{Mode::fast, {}});
  ASSERT_EQ(r["sanitisedText"], "Rename EMAIL_001 to [EMAIL_001] in the sheet.");
  EXPECT_EQ(store.restore(r["scanId"], "Renamed EMAIL_001 to [EMAIL_001]."),
            "Renamed EMAIL_001 to bo@example.org.");
}

TEST(ScannerStore, RescanKeepsPlaceholdersAndAddsNewHiddenWords) {
  ScanStore store;
  const Json first = store.scan("Mail bo@example.org about Falcon.", ScanOptions{Mode::fast, {}});
  const std::string id = first["scanId"];
  store.setDetails(id, Json{{"filename", "a.txt"}});
  const Json again = store.rescan(id, ScanOptions{Mode::fast, {"falcon"}});
  EXPECT_EQ(again["scanId"], id);
  EXPECT_EQ(again["sanitisedText"], "Mail [EMAIL_001] about [REDACTED_001].");
  EXPECT_EQ(again["redactions"].size(), 2u);
  const auto entries = store.entries(id);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].original, "bo@example.org");
  EXPECT_EQ(entries[1].original, "Falcon");
  EXPECT_EQ(store.details(id)["filename"], "a.txt");
}

TEST(ScannerStore, StrictModesRouteUncertainFindingsToReview) {
  ScanStore store;
  const Json r =
      store.scan("Priya called about PAN ABCPE1234F.", ScanOptions{Mode::highSecurity, {}});
  ASSERT_FALSE(r["needsReview"].empty()) << r.dump();
  for (const auto& item : r["needsReview"]) EXPECT_EQ(item["disposition"], "needsReview");
}

TEST(ScannerStore, OldestScansCloseFirstWhenTheBoundIsReached) {
  ScanStore store(ScanStore::Limits{3, std::size_t{1} << 30});
  std::vector<std::string> ids;
  Json last;
  for (int i = 0; i < 5; ++i) {
    last = store.scan("a@b.org", ScanOptions{Mode::fast, {}});
    ids.push_back(last["scanId"]);
  }
  EXPECT_EQ(store.openScans(), 3u);
  EXPECT_FALSE(last["degraded"].empty());
  try {
    store.restore(ids[0], "[EMAIL_001]");
    FAIL() << "an evicted scan must not restore";
  } catch (const MethodError& e) {
    EXPECT_NE(std::string(e.what()).find("closed to make room"), std::string::npos);
  }
  EXPECT_EQ(store.restore(ids[4], "[EMAIL_001]"), "a@b.org");
  EXPECT_THROW(store.close("scan-unknown"), MethodError);
}

}  // namespace
