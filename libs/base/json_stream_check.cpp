/*
 * Judges a JSON text one byte at a time with a state machine whose whole memory is in the members,
 * so a piece may end anywhere, even inside an escape, a number or a UTF-8 character. feed passes
 * each byte to step, which acts on expect_; startValue picks the state for a new value, and
 * endValue decides what may follow a finished one. open_ holds the brackets still open and so both
 * limits the depth and pairs the closers. finish must be called after the last piece, because only
 * then is an unfinished text known to be wrong.
 */
#include "base/json_stream_check.hpp"

namespace tessaline::base {

namespace {

bool blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

int hexValue(unsigned char c) {
  if (digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool JsonStreamCheck::feed(std::string_view piece) {
  if (expect_ == Expect::Failed) return false;
  for (char ch : piece) {
    if (!step(static_cast<unsigned char>(ch))) return fail();
  }
  return true;
}

bool JsonStreamCheck::finish() {
  // A number at the top ends with the text.
  if (expect_ == Expect::Number && (number_ == NumberAt::Zero || number_ == NumberAt::Int ||
                                    number_ == NumberAt::Frac || number_ == NumberAt::Exp)) {
    endValue();
  }
  return expect_ == Expect::Done;
}

bool JsonStreamCheck::endValue() {
  // AfterValue is set only here and only while a container is open, which is why step may read
  // open_.back() in that state.
  expect_ = open_.empty() ? Expect::Done : Expect::AfterValue;
  return true;
}

bool JsonStreamCheck::startValue(unsigned char c) {
  switch (c) {
    case '{':
    case '[':
      // Tested before the push, so with a limit of 3 the fourth nested bracket fails and open_
      // never grows past the limit.
      if (open_.size() >= maxDepth_) return false;
      open_.push_back(static_cast<char>(c));
      expect_ = c == '{' ? Expect::FirstMember : Expect::FirstInArray;
      return true;
    case '"':
      inKey_ = false;
      expect_ = Expect::String;
      return true;
    case '-':
      number_ = NumberAt::Minus;
      expect_ = Expect::Number;
      return true;
    case 't':
      // The first letter is already consumed, so only the rest is kept to compare.
      literal_ = "rue";
      expect_ = Expect::Literal;
      return true;
    case 'f':
      literal_ = "alse";
      expect_ = Expect::Literal;
      return true;
    case 'n':
      literal_ = "ull";
      expect_ = Expect::Literal;
      return true;
    default:
      if (!digit(c)) return false;
      // A leading zero gets its own state because no digit may follow it: in "01" the 1 is read as
      // what comes after a finished value, and refused.
      number_ = c == '0' ? NumberAt::Zero : NumberAt::Int;
      expect_ = Expect::Number;
      return true;
  }
}

bool JsonStreamCheck::step(unsigned char c) {
  switch (expect_) {
    case Expect::Value:
      return blank(c) || startValue(c);
    case Expect::FirstInArray:
      if (blank(c)) return true;
      if (c == ']') {
        open_.pop_back();
        return endValue();
      }
      return startValue(c);
    case Expect::FirstMember:
    case Expect::Key:
      if (blank(c)) return true;
      // An object may close here only before its first member. After a comma the state is Key, so
      // {"a":1,} is refused.
      if (c == '}' && expect_ == Expect::FirstMember) {
        open_.pop_back();
        return endValue();
      }
      if (c != '"') return false;
      // Counted at the key's opening quote, before the name or value is read; a repeated key
      // counts again.
      if (open_.size() == 1) ++topMembers_;
      inKey_ = true;
      expect_ = Expect::String;
      return true;
    case Expect::Colon:
      if (blank(c)) return true;
      if (c != ':') return false;
      expect_ = Expect::Value;
      return true;
    case Expect::AfterValue:
      if (blank(c)) return true;
      if (c == ',') {
        // Going to Value rather than FirstInArray is what refuses "[1,]".
        expect_ = open_.back() == '{' ? Expect::Key : Expect::Value;
        return true;
      }
      if ((c == '}' && open_.back() == '{') || (c == ']' && open_.back() == '[')) {
        open_.pop_back();
        return endValue();
      }
      return false;
    case Expect::Done:
      return blank(c);
    case Expect::String:
      // After a high surrogate's escape only its low half's escape may follow.
      if (pairStage_ == 1) {
        if (c != '\\') return false;
        pairStage_ = 2;
        expect_ = Expect::Escape;
        return true;
      }
      if (c == '"') {
        if (!inKey_) return endValue();
        inKey_ = false;
        expect_ = Expect::Colon;
        return true;
      }
      if (c == '\\') {
        expect_ = Expect::Escape;
        return true;
      }
      if (c < 0x20) return false;
      if (c < 0x80) return true;
      // The first byte of a multi-byte character sets how many follow and the range of the next.
      utf8Low_ = 0x80;
      utf8High_ = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        utf8Left_ = 1;
      } else if (c >= 0xE0 && c <= 0xEF) {
        utf8Left_ = 2;
        if (c == 0xE0) utf8Low_ = 0xA0;
        if (c == 0xED) utf8High_ = 0x9F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        utf8Left_ = 3;
        if (c == 0xF0) utf8Low_ = 0x90;
        if (c == 0xF4) utf8High_ = 0x8F;
      } else {
        return false;
      }
      expect_ = Expect::Utf8;
      return true;
    case Expect::Utf8:
      if (c < utf8Low_ || c > utf8High_) return false;
      // Only the first continuation byte has a narrowed range; later ones take the full one.
      utf8Low_ = 0x80;
      utf8High_ = 0xBF;
      if (--utf8Left_ == 0) expect_ = Expect::String;
      return true;
    case Expect::Escape:
      if (pairStage_ == 2) {
        if (c != 'u') return false;
        pairStage_ = 3;
      } else if (c != 'u') {
        if (c != '"' && c != '\\' && c != '/' && c != 'b' && c != 'f' && c != 'n' && c != 'r' &&
            c != 't') {
          return false;
        }
        expect_ = Expect::String;
        return true;
      }
      hexLeft_ = 4;
      code_ = 0;
      expect_ = Expect::Hex;
      return true;
    case Expect::Hex: {
      const int value = hexValue(c);
      if (value < 0) return false;
      code_ = code_ * 16 + static_cast<std::uint32_t>(value);
      if (--hexLeft_ > 0) return true;
      const bool high = code_ >= 0xD800 && code_ <= 0xDBFF;
      const bool low = code_ >= 0xDC00 && code_ <= 0xDFFF;
      if (pairStage_ == 3) {
        if (!low) return false;
        pairStage_ = 0;
      } else if (high) {
        pairStage_ = 1;
      } else if (low) {
        return false;
      }
      expect_ = Expect::String;
      return true;
    }
    case Expect::Number:
      switch (number_) {
        case NumberAt::Minus:
          if (!digit(c)) return false;
          number_ = c == '0' ? NumberAt::Zero : NumberAt::Int;
          return true;
        case NumberAt::Dot:
          if (!digit(c)) return false;
          number_ = NumberAt::Frac;
          return true;
        case NumberAt::E:
          if (c == '+' || c == '-') {
            number_ = NumberAt::ESign;
            return true;
          }
          [[fallthrough]];
        case NumberAt::ESign:
          if (!digit(c)) return false;
          number_ = NumberAt::Exp;
          return true;
        case NumberAt::Int:
        case NumberAt::Frac:
        case NumberAt::Exp:
          if (digit(c)) return true;
          [[fallthrough]];
        case NumberAt::Zero:
          // Int, Frac and Exp fall through to here on a non-digit. A dot is taken only before any
          // fraction or exponent, so in "1.5e3.2" the second dot ends the number and is then
          // refused.
          if (c == '.' && (number_ == NumberAt::Zero || number_ == NumberAt::Int)) {
            number_ = NumberAt::Dot;
            return true;
          }
          if ((c == 'e' || c == 'E') && number_ != NumberAt::Exp) {
            number_ = NumberAt::E;
            return true;
          }
          // The number ended just before this byte, which is read as what follows it.
          endValue();
          // In "[1]" the bracket ends the number and is then read in AfterValue, where it closes
          // the array. This recurses only once, since endValue never leaves the state at Number.
          return step(c);
      }
      return false;
    case Expect::Literal:
      // literal_ is never empty here, because matching its last letter leaves this state at once.
      if (c != static_cast<unsigned char>(literal_.front())) return false;
      literal_.remove_prefix(1);
      return literal_.empty() ? endValue() : true;
    case Expect::Failed:
      return false;
  }
  return false;
}

}  // namespace tessaline::base
