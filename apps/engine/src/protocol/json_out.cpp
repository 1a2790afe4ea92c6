#include "protocol/json_out.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "base/utf8.hpp"
#include "protocol/dispatcher.hpp"

namespace engine {
namespace {

constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

// Whether any of the eight bytes at `p` is a control byte, '"' or '\\' (the bytes a JSON string
// escapes). Exact as a yes or no: a borrow can only mark a byte above one that matches.
bool needsEscape8(const char* p) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  std::uint64_t w = 0;
  std::memcpy(&w, p, 8);
  const auto zeroByte = [&](std::uint64_t x) { return (x - ones) & ~x & highs; };
  const std::uint64_t below20 = (w - ones * 0x20) & ~w & highs;
  return (below20 | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) != 0;
}

}  // namespace

JsonOut::JsonOut(Sink sink) : sink_(std::move(sink)) {
  buffer_.reserve(kPieceBytes + 256);
}

void JsonOut::spill() {
  if (buffer_.size() >= kPieceBytes) flush();
}

void JsonOut::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

void JsonOut::raw(std::string_view text) {
  if (text.size() >= kPieceBytes) {
    flush();
    sink_(text);
    return;
  }
  buffer_.append(text);
  spill();
}

void JsonOut::number(std::uint64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  raw(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonOut::value(const Json& v) {
  raw(serialiseReply(v));
}

void JsonOut::string(std::string_view text) {
  // The library's own writer decides how broken text is replaced; well-formed text (all a scan
  // holds) is escaped here without a copy.
  if (!tessaline::base::isValidUtf8(text)) {
    value(Json(std::string(text)));
    return;
  }
  static constexpr char hex[] = "0123456789abcdef";
  buffer_ += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Eight bytes at a time while none needs an escape: most of a text is plain.
    while (i + 8 <= text.size() && !needsEscape8(text.data() + i)) {
      i += 8;
      if (i - run >= kPieceBytes) {  // a long text goes out in pieces, never copied whole
        buffer_.append(text.data() + run, i - run);
        run = i;
        flush();
      }
    }
    if (i >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      if (i - run >= kPieceBytes) {  // a long text goes out in pieces, never copied whole
        buffer_.append(text.data() + run, i - run);
        run = i;
        flush();
      }
      continue;
    }
    buffer_.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        buffer_ += "\\\"";
        break;
      case '\\':
        buffer_ += "\\\\";
        break;
      case '\b':
        buffer_ += "\\b";
        break;
      case '\f':
        buffer_ += "\\f";
        break;
      case '\n':
        buffer_ += "\\n";
        break;
      case '\r':
        buffer_ += "\\r";
        break;
      case '\t':
        buffer_ += "\\t";
        break;
      default:
        buffer_ += "\\u00";
        buffer_ += hex[c >> 4];
        buffer_ += hex[c & 15];
    }
    spill();
  }
  buffer_.append(text.data() + run, text.size() - run);
  buffer_ += '"';
  spill();
}

}  // namespace engine

namespace engine {

void Result::write(JsonOut& out) const {
  if (writer_) {
    writer_(out);
  } else {
    out.value(value_);
  }
}

Json Result::json() const {
  if (!writer_) return value_;
  std::string text;
  JsonOut out([&](std::string_view piece) { text.append(piece); });
  writer_(out);
  out.flush();
  return Json::parse(text);
}

}  // namespace engine
