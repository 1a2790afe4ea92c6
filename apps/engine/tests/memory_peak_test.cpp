// What the real engine holds at its peak while it refuses or takes a large input, read from its
// own high-water mark (VmHWM): a text far over the limit is refused before it is copied, decoded
// or parsed, and a long hidden word costs a small multiple of itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "documents_fixtures.hpp"
#include "protocol_engine_process.hpp"

namespace {

namespace fx = documents_fixtures;
using Json = nlohmann::json;

constexpr std::size_t kMiB = std::size_t{1024} * 1024;

// The engine's resident high-water mark, in bytes.
std::size_t peakBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  throw std::runtime_error("no VmHWM");
}

// Under AddressSanitizer freed memory is held back to catch late use; the engine here gives it
// back at once, so its peak is what it really holds at one time.
class ReturnFreedMemory {
 public:
  ReturnFreedMemory() {
    if (const char* old = std::getenv("ASAN_OPTIONS")) saved_ = old;
    const std::string options = (saved_ ? *saved_ + ":" : std::string()) + "quarantine_size_mb=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  ~ReturnFreedMemory() {
    if (saved_) {
      ::setenv("ASAN_OPTIONS", saved_->c_str(), 1);
    } else {
      ::unsetenv("ASAN_OPTIONS");
    }
  }

 private:
  std::optional<std::string> saved_;
};

struct Case {
  const char* name;
  std::size_t inputBytes;   // the size of what was sent or read
  double peakPerInputByte;  // the most the peak may grow by, for each of those bytes
  std::function<std::string(const fx::TempDir&)> line;  // the request, given a folder for files
  std::function<void(const Json& reply)> check;
};

TEST(MemoryPeak, LargeInputsCostAtMostASmallMultipleOfThemselves) {
  const std::string tooLong = "The text is larger than 64 MiB. Split it into smaller parts.";
  const Case cases[] = {
      {"a 150 MB spreadsheet on one line", 150'000'000, 2.0,
       [](const fx::TempDir& dir) {
         std::string row;
         while (row.size() < 150'000'000) row += "Maria Kowalska,Warszawa,ul. Lipowa 7,faktura,";
         row.resize(150'000'000);
         const std::string path = dir.file("one-line.csv");
         fx::writeFile(path, row + "\n");
         return Json{
             {"id", 1}, {"method", "document.process"}, {"params", documentProcessParams(path)}}
             .dump();
       },
       [](const Json& reply) {
         EXPECT_EQ(reply["error"]["message"],
                   "This file holds more than 64 MiB of text, which is more than Tessaline can "
                   "read at once. Split it into smaller files and add those instead.");
       }},
      {"100 MB of bytes that are not UTF-8 in one request", 100'000'000, 2.0,
       [](const fx::TempDir&) {
         return R"({"id":1,"method":"privacy.scanText","params":{"mode":"fast","text":")" +
                std::string(100'000'000, '\xFF') + "\"}}";
       },
       [&](const Json& reply) { EXPECT_EQ(reply["error"]["message"], tooLong); }},
      {"one hidden word of 10 MB", 10'000'000, 20.0,
       [](const fx::TempDir&) {
         return Json{{"id", 1},
                     {"method", "privacy.scanText"},
                     {"params",
                      {{"mode", "fast"},
                       {"text", "Die Akte Falke liegt bei Frau Brandt."},
                       {"protectedTerms", {"Falke", std::string(10'000'000, 'w')}}}}}
             .dump();
       },
       [](const Json& reply) {
         ASSERT_EQ(reply["ok"], true) << reply.dump().substr(0, 300);
         EXPECT_EQ(reply["result"]["countsByCategory"]["customRule"], 1);
       }},
  };
  const ReturnFreedMemory returnFreed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx::TempDir dir;
    const std::string line = c.line(dir);
    EngineProcess engine;
    // The scanner's tables are loaded by the first scan, before the mark is taken.
    engine.call("privacy.scanText", {{"text", "Frau Brandt"}, {"mode", "fast"}});
    const std::size_t before = peakBytes(engine.pid());
    engine.send(line);
    const Json reply = Json::parse(engine.readLine());
    const std::size_t grown = peakBytes(engine.pid()) - before;
    c.check(reply);
    EXPECT_LT(static_cast<double>(grown), c.peakPerInputByte * static_cast<double>(c.inputBytes))
        << "grew by " << grown / kMiB << " MiB";
  }
}

}  // namespace
