#pragma once
// Checks one JSON text fed in pieces of any size, building nothing and holding nothing of it:
// for a reply far larger than what a process may keep (a long text's scan passing from the
// engine's pipe to the page). It accepts what base::parseJson accepts without repairs: RFC 8259
// JSON in UTF-8, nested at most a given depth, with no lone UTF-16 surrogate escape (and no
// byte-order mark before it, which the library would pass over).
//
// Plain value type; one text per checker. Errors are values: feed and finish answer false.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json_depth.hpp"

namespace tessaline::base {

class JsonStreamCheck {
 public:
  explicit JsonStreamCheck(std::size_t maxDepth = kMaxJsonDepth) : maxDepth_(maxDepth) {}

  // Takes the next piece; false once the text so far cannot begin a JSON text (from then on
  // every call answers false).
  bool feed(std::string_view piece);
  // Whether what was fed is one whole JSON text (blanks around it allowed).
  bool finish();

  // How many members the top-level object has begun so far (0 when the text is not an object).
  std::size_t topLevelMembers() const { return topMembers_; }

 private:
  enum class Expect : std::uint8_t {
    Value,         // a value (the text's first, or after ':' or ',' in an array)
    FirstInArray,  // a value or ']'
    FirstMember,   // a key or '}'
    Key,           // a key
    Colon,
    AfterValue,  // ',' or the container's close, or the end at the top
    String,
    Escape,
    Hex,
    Utf8,
    Number,
    Literal,
    Done,
    Failed,
  };
  enum class NumberAt : std::uint8_t { Minus, Zero, Int, Dot, Frac, E, ESign, Exp };

  bool step(unsigned char c);
  bool startValue(unsigned char c);
  bool endValue();
  bool fail() {
    expect_ = Expect::Failed;
    return false;
  }

  std::size_t maxDepth_;
  std::vector<char> open_;  // '{' or '[' for each container not yet closed
  Expect expect_ = Expect::Value;
  bool inKey_ = false;
  NumberAt number_ = NumberAt::Minus;
  std::string_view literal_;  // what is left of true, false or null
  // \u escapes: hex digits still to come, the code so far, and a high surrogate waiting for its
  // low half (then the next thing in the string must be "\u" and a low surrogate).
  int hexLeft_ = 0;
  std::uint32_t code_ = 0;
  int pairStage_ = 0;  // 0 none; 1 '\\' due; 2 'u' due; 3 in the low half's digits
  // UTF-8: continuation bytes still to come and the range the next one must fall in.
  int utf8Left_ = 0;
  unsigned char utf8Low_ = 0x80;
  unsigned char utf8High_ = 0xBF;
  std::size_t topMembers_ = 0;
};

}  // namespace tessaline::base
