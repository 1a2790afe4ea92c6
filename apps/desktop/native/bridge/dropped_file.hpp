#pragma once
// What a drop of files onto the window offers the documents screen. A drop arrives as a
// text/uri-list (one URI a line, "#" lines are comments); only its file: URIs are items (a link
// dragged from a page is not a file and is left to the page). Only a regular file on this
// computer can be read, and the screen reads one file at a time, so the first such file is
// taken and the other items only counted; folders and other machines' files are skipped.
// Plain functions, no state; safe on any thread (they only read the file system's metadata).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace tessaline {

struct DroppedFile {
  // The local path of the first regular file, when there is one.
  std::optional<std::string> path;
  // How many file: items the drop held, readable or not.
  std::size_t items = 0;
};

DroppedFile droppedFile(std::string_view uriList);

// The page's event for a drop: {path, name, items}, path and name null when nothing was usable.
Json droppedFileEvent(const DroppedFile& dropped);

// The names of the page's events: a drop, and a file dragged over the window or away ({over}).
inline constexpr const char* kDroppedFileEvent = "document.dropped";
inline constexpr const char* kFileOverEvent = "document.dragging";

}  // namespace tessaline
