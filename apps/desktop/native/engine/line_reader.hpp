#pragma once
// Reads the engine's output a line at a time through a fixed 8,192-byte buffer.
#include <array>
#include <cstddef>
#include <string>

namespace tessaline {

enum class ReadStatus { Line, End, Error };

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // Fills `line` with the next line, "\n" included; a last line without one is still a line.
  // End means the stream ended with nothing left; Error is a failed read (interrupted reads
  // are retried).
  ReadStatus readLine(std::string& line);

 private:
  int fd_;
  std::array<char, 8192> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace tessaline
