#include "protocol/json_repair.hpp"

#include "base/utf8.hpp"

namespace engine {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at line[i], or -1.
long escapeAt(std::string_view line, std::size_t i) {
  // This length check also lets the caller look past a high surrogate at the very end of the line.
  if (i + 6 > line.size() || line[i] != '\\' || line[i + 1] != 'u') return -1;
  long v = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int h = hexValue(line[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

std::string repairRequestLine(std::string_view raw) {
  std::string line = tessaline::base::repairUtf8(raw);
  if (line.find("\\u") == std::string::npos) return line;
  std::string out;
  out.reserve(line.size());
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!inString) {
      if (c == '"') inString = true;
      out += c;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      continue;
    }
    if (c != '\\' || i + 1 >= line.size()) {
      out += c;
      continue;
    }
    const long unit = escapeAt(line, i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long next = escapeAt(line, i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(line, i, 12);
        i += 11;
      } else {
        out += "\\ufffd";
        i += 5;
      }
      continue;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\ufffd";
      i += 5;
      continue;
    }
    // Any other escape: copy the backslash and the escaped character together.
    out += c;
    out += line[i + 1];
    ++i;
  }
  return out;
}

}  // namespace engine
