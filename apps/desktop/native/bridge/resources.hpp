#pragma once
// The built interface files carried inside the program.
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

struct Resource {
  std::string bytes;
  std::string mimeType;
};

// `path` is the page's path such as "/index.html"; "/" means the page itself.
std::optional<Resource> interfaceFile(std::string_view path);

// The MIME type served for a file name's extension.
std::string mimeTypeFor(std::string_view path);

}  // namespace tessaline
