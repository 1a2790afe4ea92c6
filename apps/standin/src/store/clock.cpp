/*
 * Formats the current time in UTC through one helper, using gmtime_r with a local struct so that
 * concurrent calls do not share a buffer.
 */
#include "store/clock.hpp"

#include <ctime>

namespace standin {

namespace {
std::string formatNow(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}
}  // namespace

std::string nowRfc3339() {
  return formatNow("%Y-%m-%dT%H:%M:%S+00:00");
}
std::string todayUtc() {
  return formatNow("%Y-%m-%d");
}

}  // namespace standin
