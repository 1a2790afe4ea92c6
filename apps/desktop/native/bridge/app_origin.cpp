/*
 * Sorts an address by its prefix into one to show, one to hand to the desktop, or one to refuse.
 */
#include "bridge/app_origin.hpp"

#include <array>

namespace tessaline {

namespace {

bool isBrowserAddress(std::string_view uri) {
  static constexpr std::array<std::string_view, 3> kSchemes{"https://", "http://", "mailto:"};
  for (std::string_view scheme : kSchemes) {
    if (uri.size() > scheme.size() && uri.substr(0, scheme.size()) == scheme) return true;
  }
  return false;
}

}  // namespace

bool isAppUri(std::string_view uri) {
  // substr shortens to the text available, so an address shorter than the prefix just compares
  // unequal.
  return uri.substr(0, kAppPagePrefix.size()) == kAppPagePrefix;
}

NavigationVerdict navigationVerdict(std::string_view uri, bool newWindow, bool personAsked) {
  if (isAppUri(uri)) return newWindow ? NavigationVerdict::Refuse : NavigationVerdict::Allow;
  if (personAsked && isBrowserAddress(uri)) return NavigationVerdict::OpenInBrowser;
  return NavigationVerdict::Refuse;
}

}  // namespace tessaline
