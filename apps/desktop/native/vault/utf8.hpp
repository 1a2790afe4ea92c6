#pragma once
// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
#include <string_view>

namespace tessaline {

bool isValidUtf8(std::string_view bytes);

}  // namespace tessaline
