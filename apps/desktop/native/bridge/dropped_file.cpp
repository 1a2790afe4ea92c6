/*
 * Turns the text of a drop into one usable local path plus a count of file items, then into the
 * JSON event for the page. GLib splits the list and decodes each URI; the file system decides
 * whether a path qualifies.
 */
#include "bridge/dropped_file.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace tessaline {

namespace {

// The local path a file URI names; none for another machine's file or anything else.
std::optional<std::string> localPath(const char* uri) {
  char* host = nullptr;
  char* path = g_filename_from_uri(uri, &host, nullptr);
  std::optional<std::string> out;
  if (path != nullptr && (host == nullptr || g_strcmp0(host, "localhost") == 0)) out = path;
  g_free(path);
  g_free(host);
  return out;
}

}  // namespace

DroppedFile droppedFile(std::string_view uriList) {
  DroppedFile dropped;
  const std::string text(uriList);
  char** uris = g_uri_list_extract_uris(text.c_str());
  for (char** uri = uris; uri != nullptr && *uri != nullptr; ++uri) {
    char* scheme = g_uri_parse_scheme(*uri);
    const bool file = scheme != nullptr && g_ascii_strcasecmp(scheme, "file") == 0;
    g_free(scheme);
    if (!file) continue;
    ++dropped.items;
    // Later items still raise the count above, but are no longer looked up on disk.
    if (dropped.path) continue;
    std::optional<std::string> path = localPath(*uri);
    std::error_code error;
    // The error_code overload makes a failed lookup read as false instead of throwing.
    if (path && std::filesystem::is_regular_file(*path, error)) dropped.path = std::move(path);
  }
  g_strfreev(uris);
  return dropped;
}

Json droppedFileEvent(const DroppedFile& dropped) {
  if (!dropped.path) return Json{{"path", nullptr}, {"name", nullptr}, {"items", dropped.items}};
  return Json{{"path", *dropped.path},
              {"name", std::filesystem::path(*dropped.path).filename().string()},
              {"items", dropped.items}};
}

}  // namespace tessaline
