#pragma once
// What a command's text holds beyond what a person can read at a glance: control characters,
// which the shell and the screen treat differently (a NUL ends the shell's string early), and
// the bidirectional and invisible characters that make shown text differ from its order or
// content. Pure; any thread.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaline {

// A character that changes the direction of the text around it or takes no space:
// U+200B–U+200F, U+202A–U+202E, U+2060–U+2064, U+2066–U+2069, U+FEFF, U+00AD, U+061C, U+180E.
bool isHiddenCharacter(std::uint32_t codePoint);

// The first control character other than tab and line feed (C0, DEL and C1), if any.
std::optional<std::uint32_t> firstControlCharacter(std::string_view utf8);

// True when the text holds a hidden character.
bool hasHiddenCharacter(std::string_view utf8);

}  // namespace tessaline
