// Lines as the engine might write them, read by the host as it waits for one request's reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/engine_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (!tessaline::isUtf8Line(line)) return 0;
  // The id a reply is matched against: a small one and one past what a double holds exactly.
  tessaline::readReply(line, 1);
  tessaline::readReply(line, (std::uint64_t{1} << 53) + 1);
  return 0;
}
