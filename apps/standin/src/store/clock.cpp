#include "store/clock.hpp"

#include <ctime>

namespace standin {

namespace {
std::string format_now(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64];
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}
}  // namespace

std::string now_rfc3339() {
  return format_now("%Y-%m-%dT%H:%M:%S+00:00");
}
std::string today_utc() {
  return format_now("%Y-%m-%d");
}

}  // namespace standin
