#include "engine/line_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaline {

ReadStatus LineReader::readLine(std::string& line) {
  line.clear();
  for (;;) {
    if (start_ < end_) {
      const char* from = buffer_.data() + start_;
      const void* newline = std::memchr(from, '\n', end_ - start_);
      if (newline != nullptr) {
        std::size_t length = static_cast<const char*>(newline) - from + 1;
        line.append(from, length);
        start_ += length;
        return ReadStatus::Line;
      }
      line.append(from, end_ - start_);
    }
    start_ = end_ = 0;
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
    } else if (got == 0) {
      return line.empty() ? ReadStatus::End : ReadStatus::Line;
    } else if (errno != EINTR) {
      return ReadStatus::Error;
    }
  }
}

}  // namespace tessaline
