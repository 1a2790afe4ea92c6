#pragma once
// The host's own timestamps: RFC 3339 in UTC with seconds, a fraction of 3, 6 or 9 digits only
// when it is not zero (the shortest of the three that is exact), and the offset as +00:00.
#include <chrono>
#include <string>

namespace tessaline {

// For example "2026-03-01T09:30:05.120+00:00" or "2026-03-01T09:30:05+00:00".
std::string rfc3339Utc(std::chrono::system_clock::time_point time);

// The current time in that form.
std::string nowRfc3339();

}  // namespace tessaline
