#pragma once
// Which addresses an answer may open in the person's browser. Only a plain web address goes to
// the desktop's handler: any other scheme could make it open a file, a program or a page's
// script, and an address that names a user before its host ("https://bank.example@evil.example")
// is how a link passes for one site while going to another.
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// nullopt when `address` may be opened; else why not, as a lower-case phrase for the person.
// May be opened: "http://" or "https://" in any case, then a host, with no user or password
// before it, no white space, backslash or control character anywhere, and at most 2,048 bytes.
std::optional<std::string> refuseWebAddress(std::string_view address);

}  // namespace tessaline
