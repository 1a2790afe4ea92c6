/*
 * Turns a clock reading into UTC text by splitting it into a calendar day, a time of day and a
 * rest below one second.
 */
#include "vault/host_time.hpp"

#include <fmt/format.h>

namespace tessaline {

std::string rfc3339Utc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto nanos = time_point_cast<nanoseconds>(time);
  // floor rounds down even before 1970, where a plain cast would round towards zero and give the
  // wrong day and a negative time of day.
  const auto day = floor<days>(nanos);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(nanos - day)};
  const auto fraction = (nanos - floor<seconds>(nanos)).count();  // 0 .. 999,999,999

  std::string out =
      fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  clock.hours().count(), clock.minutes().count(), clock.seconds().count());
  if (fraction != 0) {
    // 120,000,000 gives ".120", 120,500,000 gives ".120500" and 1 gives ".000000001"; the zero
    // padding keeps the leading zeros.
    if (fraction % 1'000'000 == 0) {
      out += fmt::format(".{:03}", fraction / 1'000'000);
    } else if (fraction % 1'000 == 0) {
      out += fmt::format(".{:06}", fraction / 1'000);
    } else {
      out += fmt::format(".{:09}", fraction);
    }
  }
  out += "+00:00";
  return out;
}

std::string nowRfc3339() {
  return rfc3339Utc(std::chrono::system_clock::now());
}

}  // namespace tessaline
