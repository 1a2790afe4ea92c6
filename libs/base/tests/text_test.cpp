// Trimming, quoting input in messages, lowercase hex and the parameter readers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "base/hex.hpp"
#include "base/json_params.hpp"
#include "base/quoted_prefix.hpp"
#include "base/trim.hpp"

namespace tessaline::base {
namespace {

TEST(Trim, DropsAsciiWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\n\r\f\v", ""},
      {"a", "a"},
      {"  a b  ", "a b"},
      {"\n\xC2\xA0x\xC2\xA0\n", "\xC2\xA0x\xC2\xA0"},  // no-break space stays
  };
  // Both functions run over one table, so they must agree on what counts as white space.
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(trim(in), out) << in;
    EXPECT_EQ(trimmed(in), out) << in;
  }
}

// The limit counts code points, not bytes: three characters of the accented word take five bytes.
// A text exactly at the limit gets no ellipsis, since nothing was left out.
TEST(QuotedPrefix, QuotesAtMostTheFirstCharactersWithoutSplittingOne) {
  const std::string longId(10'000'000, 'x');
  const struct {
    std::string in;
    std::size_t max;
    std::string out;
  } cases[] = {
      {"", 3, "\"\""},
      {"abc", 3, "\"abc\""},
      {"abcd", 3, "\"abc\xE2\x80\xA6\""},
      {"\xC3\xA9t\xC3\xA9s", 3,
       "\"\xC3\xA9t\xC3\xA9\xE2\x80\xA6\""},  // two-byte letters stay whole
      {"\xE0\xA4\x95\xE0\xA4\xBE", 1, "\"\xE0\xA4\x95\xE2\x80\xA6\""},
      {longId, kQuotedCharacters, "\"" + std::string(kQuotedCharacters, 'x') + "\xE2\x80\xA6\""},
  };
  // The failure note is cut as well, or the ten-million-byte case would flood the log.
  for (const auto& c : cases) EXPECT_EQ(quotedPrefix(c.in, c.max), c.out) << c.in.substr(0, 20);
}

TEST(Hex, WritesTwoLowercaseDigitsPerByte) {
  // 0x00 and 0x0f show that a leading zero is kept.
  const std::array<std::uint8_t, 5> bytes{0x00, 0x0f, 0xa0, 0xff, 0x7c};
  EXPECT_EQ(lowercaseHex(bytes), "000fa0ff7c");
  EXPECT_EQ(lowercaseHex({}), "");
}

TEST(JsonParams, ReadsWellFormedMembers) {
  const Json p = Json::parse(R"({"text": "hi", "list": ["a", "b"], "n": 7, "none": null})");
  EXPECT_EQ(requireString(p, "text"), "hi");
  EXPECT_EQ(requireStringList(p, "list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(optionalString(p, "text"), "hi");
  EXPECT_EQ(optionalString(p, "none"), std::nullopt);
  EXPECT_EQ(optionalString(p, "absent"), std::nullopt);
  EXPECT_TRUE(paramObject(Json()).empty());
  // A lookup in something other than an object gives null, while requireString on the same array
  // throws, as the error cases below show.
  EXPECT_TRUE(paramMember(Json::array(), "text").is_null());
}

TEST(JsonParams, ClampsCounts) {
  const std::size_t big = std::numeric_limits<std::size_t>::max();
  // With range 1 to 10 and fallback 5, null gives the fallback, 2.9 loses its fraction, and -4
  // rises to 1. 1e300 does not fit any integer type and the largest size_t does not fit a signed
  // one, yet both must end at 10.
  const std::pair<Json, std::size_t> cases[] = {
      {Json(), 5},    {Json(3), 3},      {Json(0), 1},    {Json(-4), 1},
      {Json(2.9), 2}, {Json(1e300), 10}, {Json(big), 10},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(clampedCount(Json{{"n", value}}, "n", 5, 1, 10), expected) << value;
  }
}

TEST(JsonParams, SaysWhatIsWrong) {
  // One wrong element, the 2, is enough to refuse the whole list.
  const Json p = Json::parse(R"({"num": 1, "list": ["a", 2], "none": null})");
  // The calls are wrapped in functions so that each one throws inside the try below and not while
  // the table is built.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { requireString(p, "text"); }, "The parameter \"text\" is missing."},
      {[&] { requireString(p, "none"); }, "The parameter \"none\" is missing."},
      {[&] { requireString(p, "num"); }, "The parameter \"num\" must be a string."},
      {[&] { optionalString(p, "num"); }, "The parameter \"num\" must be a string."},
      {[&] { requireStringList(p, "list"); }, "The parameter \"list\" must be a list of strings."},
      {[&] { requireStringList(p, "num"); }, "The parameter \"num\" must be a list of strings."},
      {[&] { clampedCount(p, "list", 1, 1, 2); }, "The parameter \"list\" must be a number."},
      {[&] { requireString(Json::array(), "text"); }, "The parameters must be a JSON object."},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for: " << message;
    } catch (const ParamError& e) {
      // The whole sentence is compared because people see it unchanged.
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace tessaline::base
