/*
 * Looks up page files in the GResource bundle registered with the process and returns a copy of
 * their bytes with a MIME type chosen by extension.
 */
#include "bridge/resources.hpp"

#include <gio/gio.h>

#include <array>
#include <utility>

namespace tessaline {

namespace {
constexpr const char* kResourceRoot = "/ai/tessaline/app";
}

std::string mimeTypeFor(std::string_view path) {
  static const std::array<std::pair<std::string_view, std::string_view>, 13> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
  }};
  for (const auto& [ext, type] : kTypes) {
    // The suffix match is case-sensitive: "/logo.png" gives image/png, while "/logo.PNG" falls
    // through to the octet-stream default.
    if (path.size() >= ext.size() && path.substr(path.size() - ext.size()) == ext) {
      return std::string(type);
    }
  }
  return "application/octet-stream";
}

std::optional<Resource> interfaceFile(std::string_view path) {
  // An empty path is replaced here too, so front() below is never called on an empty string.
  std::string clean(path.empty() || path == "/" ? "/index.html" : path);
  // Only plain absolute paths inside the bundle; no walking out of it.
  if (clean.front() != '/' || clean.find("..") != std::string::npos) return std::nullopt;
  std::string name = std::string(kResourceRoot) + clean;
  GBytes* bytes = g_resources_lookup_data(name.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) return std::nullopt;
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The bytes are copied before the unref below, and the type comes from the cleaned path so that
  // "/" is served as HTML.
  Resource r{std::string(data, size), mimeTypeFor(clean)};
  g_bytes_unref(bytes);
  return r;
}

}  // namespace tessaline
