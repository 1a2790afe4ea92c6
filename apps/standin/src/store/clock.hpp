#pragma once
// The current time and date in the forms the service writes.

#include <string>

namespace standin {

// The current time as RFC 3339 in UTC with the numeric offset, like "2026-12-14T10:00:00+00:00".
std::string nowRfc3339();
// Today's date in UTC, "2026-12-14".
std::string todayUtc();

}  // namespace standin
