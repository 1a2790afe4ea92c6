#pragma once
// The one page the window shows, and what becomes of every other address it is asked to open.
// The window never shows anything but the interface: the bridge answers whatever page is in
// it, so a page from elsewhere in it would hold every command.
#include <string_view>

namespace tessaline {

// Every address of the interface starts with this.
inline constexpr std::string_view kAppPagePrefix = "tessaline://app/";
inline constexpr const char* kAppStartPage = "tessaline://app/index.html";

// Whether `uri` is a page of the interface (compared as written: WebKit gives the scheme and
// host in lower case).
bool isAppUri(std::string_view uri);

enum class NavigationVerdict {
  Allow,          // the interface's own page, in the window
  OpenInBrowser,  // refused in the window; handed to the desktop's handler for the address
  Refuse,         // refused, and nothing else happens
};

// What to do with a navigation of the window or of a frame in it, or a new window asked for.
// Only the interface's own pages load, and never in a second window; a web or mail address the
// person asked for (a click, not a script on its own) goes to their browser or mail program.
// Nothing else is ever handed to the desktop, so a page cannot make it open files or programs.
NavigationVerdict navigationVerdict(std::string_view uri, bool newWindow, bool personAsked);

}  // namespace tessaline
