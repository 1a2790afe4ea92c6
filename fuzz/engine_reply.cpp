// Lines as the engine might write them, read by the host as it waits for one request's reply:
// whole, as short replies are read, and in pieces, as a long result is passed on to the page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "engine/engine_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (tessaline::base::isValidUtf8(line)) {
    // The id a reply is matched against: a small one and one past what a double holds exactly.
    tessaline::readReply(line, 1);
    tessaline::readReply(line, (std::uint64_t{1} << 53) + 1);
    tessaline::readReplyText(std::string(line), 1);
  }
  // The streamed path starts only after the engine's head and never assumes UTF-8; the first
  // byte picks how the rest is cut, so every piece size is tried.
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  std::string_view rest = line.substr(1);
  std::string first = tessaline::writtenReplyHead(1);
  const std::size_t head = std::min(rest.size(), step);
  first.append(rest.substr(0, head));
  rest.remove_prefix(head);
  tessaline::streamWrittenResult(
      std::move(first), 1,
      [&](std::string& piece) {
        if (rest.empty()) return false;
        const std::size_t n = std::min(rest.size(), step);
        piece.assign(rest.substr(0, n));
        rest.remove_prefix(n);
        return true;
      },
      [](std::string_view) { return true; });
  return 0;
}
