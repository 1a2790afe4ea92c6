#pragma once
// Quoting outside input inside an error message: the person sees enough to recognise what they
// sent, and a reply never carries megabytes of their own input back. Pure function, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaline::base {

// How many characters of outside input a message quotes at most.
inline constexpr std::size_t kQuotedCharacters = 40;

// `text` in double quotes, cut after `maxCharacters` characters (code points, so a character is
// never split) with "…" before the closing quote when something was left out.
std::string quotedPrefix(std::string_view text, std::size_t maxCharacters = kQuotedCharacters);

}  // namespace tessaline::base
