#pragma once
// Trimming ASCII white space (space, tab, line feed, carriage return, form feed, vertical tab)
// from both ends of a text. Pure functions, any thread.
#include <string>
#include <string_view>

namespace tessaline::base {

inline constexpr std::string_view kAsciiSpace = " \t\n\r\f\v";

// A view of `text` without white space at either end; empty when it is all white space.
std::string_view trim(std::string_view text);

// The same as an owned text.
std::string trimmed(std::string_view text);

}  // namespace tessaline::base
