#pragma once
// Repairs a request line before it is parsed, so text from anywhere can be scanned: invalid UTF-8
// bytes become U+FFFD, and \u escapes of lone surrogates (which a JSON parser rejects) become
// \ufffd.
#include <string>
#include <string_view>

namespace engine {

std::string repairRequestLine(std::string_view line);

}  // namespace engine
