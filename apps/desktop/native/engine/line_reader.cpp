/*
 * Splits a descriptor's bytes into lines, or into pieces of lines, on top of one buffer. Bytes
 * read past a newline or a piece limit stay between start_ and end_ for the next call, so readLine
 * and readPart can be mixed on one stream.
 */
#include "engine/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessaline {

ReadStatus LineReader::readLine(std::string& line) {
  return readPart(line, std::string::npos);  // a piece that is never cut short
}

// With `most` at 4, "abcdef\n" comes out as "abcd" (Part), then "ef\n" (Line).
ReadStatus LineReader::readPart(std::string& part, std::size_t most) {
  part.clear();
  for (;;) {
    if (start_ < end_) {
      const char* from = buffer_.data() + start_;
      const std::size_t room = most - part.size();
      const std::size_t available = std::min(end_ - start_, room);
      const void* newline = std::memchr(from, '\n', available);
      if (newline != nullptr) {
        std::size_t length = static_cast<const char*>(newline) - from + 1;
        part.append(from, length);
        start_ += length;
        return ReadStatus::Line;
      }
      part.append(from, available);
      start_ += available;
      if (part.size() == most) return ReadStatus::Part;
    }
    start_ = end_ = 0;
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
    } else if (got == 0) {
      return part.empty() ? ReadStatus::End : ReadStatus::Line;
    } else if (errno != EINTR) {
      return ReadStatus::Error;
    }
  }
}

}  // namespace tessaline
