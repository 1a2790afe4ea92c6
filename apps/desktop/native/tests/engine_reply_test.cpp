// Which lines from the engine count as UTF-8: anything else breaks the stream.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_reply.hpp"

namespace tessaline {
namespace {

TEST(EngineReplyLine, Utf8IsStrict) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain ascii\n", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x92\n", true},  // é € 🔒
      {"\xED\x9F\xBF \xF4\x8F\xBF\xBF", true},                // U+D7FF, U+10FFFF
      {"\xFF", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x82", false},          // cut short
      {"\xE2\x28\xA1", false},      // bad continuation
  };
  for (const Case& c : cases) EXPECT_EQ(isUtf8Line(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace tessaline
