// CSV and TSV: one line per record, cells joined by " | ", with quoted cells (which may hold
// separators, doubled quotes and line breaks) read whole.
#include <vector>

#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

namespace engine::documents {

// Reads the text in one pass with two flags: one for being inside quotes, one for a cell that
// already has content or an opening quote. With a comma as separator, a,"b ""c""",, becomes a | b
// "c".
ExtractedText readDelimited(const std::string& bytes, char separator, const std::string& format) {
  refuseTooMuchText(bytes);
  const auto decoded = decodeText(bytes);
  if (!decoded) throw ReadingFailure("This table file could not be read as text.");
  const std::string& in = decoded->text;

  ExtractedText out;
  out.format = format;
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  bool cellStarted = false;
  auto endCell = [&] {
    cells.push_back(std::move(cell));
    // A moved-from string has unspecified content, so it is emptied before reuse.
    cell.clear();
    cellStarted = false;
  };
  // Empty cells in the middle keep their place, so a,,b gives two separators in a row; a record of
  // empty cells writes no line.
  auto endLine = [&] {
    endCell();
    while (!cells.empty() && cells.back().empty()) cells.pop_back();  // trailing empties
    std::string line;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (k > 0) line += " | ";
      line += cells[k];
    }
    if (!line.empty()) {
      out.text += line;
      out.text += '\n';
    }
    cells.clear();
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < in.size() && in[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
        cell += ' ';
      } else {
        cell += c;
      }
      continue;
    }
    // A quote opens a quoted cell only at its start; in 5" it is plain text.
    if (c == '"' && !cellStarted) {
      quoted = true;
      cellStarted = true;
    } else if (c == separator) {
      endCell();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
      endLine();
    } else {
      cell += c;
      cellStarted = true;
    }
  }
  // Writes a last record that has no line break after it.
  if (!cell.empty() || !cells.empty()) endLine();
  return out;
}

}  // namespace engine::documents
