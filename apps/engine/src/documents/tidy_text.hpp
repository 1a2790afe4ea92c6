#pragma once
// Making extracted text uniform before it is scanned and filed. Pure function, any thread.
#include <string>
#include <string_view>

namespace engine::documents {

// "\n" line ends, no control characters other than tab and line feed, well-formed UTF-8, no
// trailing blank space at the end.
std::string tidyExtractedText(std::string_view text);

}  // namespace engine::documents
