// The open-file dialog's filters through the host's command: texts only, or an argument error
// before any dialog opens.
#include <gtest/gtest.h>

#include "bridge/scripted_dialogs.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

class DialogOpenTest : public VaultTest {
 protected:
  DialogOpenTest() { state.dialogs = dialogs; }
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
};

TEST_F(DialogOpenTest, RefusesFiltersThatAreNotTextsBeforeOpening) {
  const std::string refused = "invalid args `filters` for command `dialog_open`: ";
  const struct {
    Json filters;
    std::string reason;
  } cases[] = {
      {3, "invalid type: integer `3`, expected a sequence"},
      {{{"name", "PDF"}, {"extensions", {"pdf"}}}, "invalid type: map, expected a sequence"},
      {Json::array({7}), "invalid type: integer `7`, expected a map"},
      {Json::array({{{"name", "PDF"}, {"extensions", {1}}}}),
       "invalid type: integer `1`, expected a string"},
      {Json::array({{{"name", "PDF"}, {"extensions", {{{"x", 1}}}}}}),
       "invalid type: map, expected a string"},
      {Json::array({{{"name", 5}, {"extensions", {"pdf"}}}}),
       "invalid type: integer `5`, expected a string"},
      {Json::array({{{"name", "PDF"}, {"extensions", "pdf"}}}),
       "invalid type: string \"pdf\", expected a sequence"},
      {Json::array({{{"extensions", {"pdf"}}}}), "missing field `name`"},
  };
  for (const auto& c : cases) {
    const Outcome out = call("dialog_open", {{"filters", c.filters}});
    EXPECT_FALSE(out.ok) << c.filters.dump();
    EXPECT_EQ(out.value, refused + c.reason) << c.filters.dump();
  }
  EXPECT_EQ(dialogs->shown(), Json::array());

  // Texts, left out or null: the dialog opens with them.
  dialogs->script(Json::array({{{"kind", "open"}, {"path", "/home/noor/lease.pdf"}}}));
  EXPECT_EQ(
      ok("dialog_open", {{"title", "Add a document"},
                         {"filters", {{{"name", "Documents"}, {"extensions", {"pdf", "docx"}}}}}}),
      "/home/noor/lease.pdf");
  EXPECT_EQ(ok("dialog_open", {{"filters", nullptr}}), nullptr);
  EXPECT_EQ(ok("dialog_open"), nullptr);
  const Json shown = dialogs->shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["filters"],
            Json::array({{{"name", "Documents"}, {"extensions", {"pdf", "docx"}}}}));
  EXPECT_EQ(shown[1]["filters"], Json::array());
}

}  // namespace
}  // namespace tessaline::testing
