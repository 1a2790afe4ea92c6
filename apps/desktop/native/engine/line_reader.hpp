#pragma once
// Reads the engine's output a line at a time through a fixed 8,192-byte buffer.
#include <array>
#include <cstddef>
#include <string>

namespace tessaline {

// Part: a piece of a line that goes on (readPart only).
enum class ReadStatus { Line, Part, End, Error };

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // Fills `line` with the next line, "\n" included; a last line without one is still a line.
  // End means the stream ended with nothing left; Error is a failed read (interrupted reads
  // are retried).
  ReadStatus readLine(std::string& line);

  // Fills `part` with the next piece of the current line, at most `most` bytes: Line when the
  // piece ends the line ("\n" included, or the stream's end), Part when the line goes on (the
  // next readPart or readLine continues it), End and Error as readLine.
  ReadStatus readPart(std::string& part, std::size_t most);

 private:
  int fd_;
  std::array<char, 8192> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace tessaline
