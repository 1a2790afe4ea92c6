#pragma once
// Fetching the feed and the archive with libcurl: a plain GET that must answer 200, with no
// redirect followed, a cap on the size, and a way to stop early when the program quits.
// Blocking; call from a worker thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaline {

// The body, or nullopt on any failure (no answer, a status other than 200, over `maxBytes`,
// cancelled).
std::optional<std::string> fetchText(const std::string& url, std::uintmax_t maxBytes,
                                     const std::atomic<bool>& cancelled);

// Writes the body to `to` (created, never replaced); false on any failure, including a body
// cut short of its announced length.
bool fetchToFile(const std::string& url, const std::filesystem::path& to, std::uintmax_t maxBytes,
                 const std::atomic<bool>& cancelled);

}  // namespace tessaline
