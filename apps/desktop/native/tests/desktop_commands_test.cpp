// Opening an answer's link in the person's browser and copying an answer, through the host's
// commands: only plain web addresses reach the desktop, and what is copied arrives as given.
#include <gtest/gtest.h>

#include "bridge/link_address.hpp"
#include "bridge/recorded_desktop.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

class DesktopCommands : public VaultTest {
 protected:
  DesktopCommands() { state.desktop = desktop; }
  std::shared_ptr<RecordedDesktop> desktop = std::make_shared<RecordedDesktop>();
};

TEST(WebAddress, OnlyPlainWebAddressesMayBeOpened) {
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://indiankanoon.org/doc/1712542/", true},
      {"http://example.com", true},
      {"HTTPS://Example.COM/Path?q=1#frag", true},
      {"https://example.com:8443/x", true},
      {"https://[2001:db8::1]:443/", true},
      {"https://example.com/a@b", true},  // an "@" in the path names no user
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0aalert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"mailto:ada@example.com", false},
      {"ftp://example.com/", false},
      {"/relative/page", false},
      {"example.com", false},
      {"//example.com/", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://user:secret@example.com/", false},
      {"https://bank.example@evil.example/", false},
      {"https://bank.example\\@evil.example/", false},
      {"https://exa mple.com/", false},
      {"https://example.com/\n", false},
      {"https://example.com/\x7f", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!refuseWebAddress(c.address).has_value(), c.opens) << c.address;
  }
  EXPECT_TRUE(refuseWebAddress("https://example.com/" + std::string(2048, 'a')).has_value());
}

TEST_F(DesktopCommands, AWebAddressGoesToTheBrowserAndAnythingElseIsRefusedWithWords) {
  EXPECT_EQ(ok("link_open", {{"address", "https://www.sci.gov.in/judgment/2024/138"}}), nullptr);
  const Outcome refused = call("link_open", {{"address", "file:///home/noor/lease.pdf"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value["code"], "not_permitted");
  EXPECT_EQ(refused.value["message"],
            "this address cannot be opened: only web addresses (http or https) open in your "
            "browser");
  const Outcome credentials = call("link_open", {{"address", "https://a:b@example.com/"}});
  EXPECT_EQ(credentials.value["message"],
            "this address cannot be opened: the address names a user or password before its site");
  EXPECT_FALSE(call("link_open", {{"address", 7}}).value.is_object()) << "an argument error";
  EXPECT_EQ(
      desktop->recorded(),
      Json::array({{{"kind", "open"}, {"address", "https://www.sci.gov.in/judgment/2024/138"}}}));
}

TEST_F(DesktopCommands, CopyingTakesTheTextAndItsRichForm) {
  EXPECT_EQ(ok("clipboard_write", {{"text", "**Nidhi Rao** owes ₹ 5,000"},
                                   {"html", "<p><strong>Nidhi Rao</strong> owes ₹ 5,000</p>"}}),
            nullptr);
  EXPECT_EQ(ok("clipboard_write", {{"text", "ls -la"}}), nullptr);
  EXPECT_EQ(desktop->recorded(),
            Json::array({{{"kind", "copy"},
                          {"text", "**Nidhi Rao** owes ₹ 5,000"},
                          {"html", "<p><strong>Nidhi Rao</strong> owes ₹ 5,000</p>"}},
                         {{"kind", "copy"}, {"text", "ls -la"}, {"html", ""}}}));
}

TEST_F(DesktopCommands, WithoutADesktopNothingIsClaimedDone) {
  state.desktop = nullptr;
  EXPECT_EQ(call("link_open", {{"address", "https://example.com/"}}).value["code"], "vault_error");
  EXPECT_EQ(call("clipboard_write", {{"text", "x"}}).value["code"], "vault_error");
}

}  // namespace
}  // namespace tessaline::testing
