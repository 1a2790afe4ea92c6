#pragma once
// ASCII character classes for the detectors and validators: unlike <cctype> they ignore the
// locale and never see a UTF-8 byte as a letter or digit. Pure; any thread.

namespace engine::privacy {

constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace engine::privacy
