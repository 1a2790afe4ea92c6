// Which addresses the window shows, which go to the person's browser, and which go nowhere.
#include <gtest/gtest.h>

#include "bridge/app_origin.hpp"

namespace tessaline {
namespace {

TEST(AppOrigin, OnlyTheInterfaceLoadsInTheWindow) {
  using V = NavigationVerdict;
  struct Case {
    const char* uri;
    bool newWindow;
    bool personAsked;
    V verdict;
  };
  const Case cases[] = {
      {"tessaline://app/index.html", false, false, V::Allow},
      {"tessaline://app/", false, true, V::Allow},
      {"tessaline://app/assets/index.js?x=1#y", false, false, V::Allow},
      // Never a second window, not even of the interface.
      {"tessaline://app/index.html", true, true, V::Refuse},
      // Look-alikes of the interface's address.
      {"tessaline://app.example.com/", false, true, V::Refuse},
      {"tessaline://app@example.com/", false, true, V::Refuse},
      {"tessaline://application/", false, false, V::Refuse},
      {"tessaline://app", false, false, V::Refuse},
      {"https://example.com/tessaline://app/", false, false, V::Refuse},
      // A web or mail address goes to the desktop only when the person asked for it.
      {"https://example.com/docs", false, true, V::OpenInBrowser},
      {"https://example.com/docs", true, true, V::OpenInBrowser},
      {"http://example.com/", false, true, V::OpenInBrowser},
      {"mailto:ada@example.com", true, true, V::OpenInBrowser},
      {"https://example.com/docs", false, false, V::Refuse},
      {"https://example.com/docs", true, false, V::Refuse},
      // Nothing else is handed to the desktop, asked for or not.
      {"file:///etc/passwd", false, true, V::Refuse},
      {"about:blank", false, false, V::Refuse},
      {"about:srcdoc", false, false, V::Refuse},
      {"data:text/html,<script>1</script>", false, true, V::Refuse},
      {"javascript:alert(1)", false, true, V::Refuse},
      {"ssh://example.com", false, true, V::Refuse},
      {"https://", false, true, V::Refuse},
      {"", false, true, V::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(navigationVerdict(c.uri, c.newWindow, c.personAsked), c.verdict)
        << c.uri << " newWindow=" << c.newWindow << " personAsked=" << c.personAsked;
  }
}

}  // namespace
}  // namespace tessaline
