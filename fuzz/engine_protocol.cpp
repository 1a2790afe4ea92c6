// Request lines fed to the engine's dispatcher as its protocol loop feeds them: every line must
// get exactly one reply line of JSON, whatever it holds, and nothing may escape as an exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine_methods.hpp"
#include "protocol/dispatcher.hpp"

namespace {

// Everything but reading files: a fuzzed path could name a device or a huge file, and reading
// documents has targets of its own.
engine::MethodTable fuzzableMethods() {
  engine::MethodTable table = engine::buildMethodTable();
  table.erase("document.process");
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const engine::Dispatcher dispatcher(fuzzableMethods());
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const std::size_t nl = input.find('\n');
    const std::string_view line = input.substr(0, nl);
    input = nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1);
    const std::string reply = dispatcher.handle(line);
    if (reply.empty()) continue;
    if (reply.find('\n') != std::string::npos) std::abort();
    const auto parsed = engine::Json::parse(reply, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("ok")) std::abort();
  }
  return 0;
}
