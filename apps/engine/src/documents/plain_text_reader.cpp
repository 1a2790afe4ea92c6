// Plain text, Markdown and source code are read as written, in whatever encoding they were
// saved; a file that turns out to be binary is refused rather than shown as noise.
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

namespace engine::documents {

ExtractedText readPlainText(const std::string& bytes, const std::string& format) {
  const auto decoded = decodeText(bytes);
  if (!decoded) throw ReadingFailure(sentences::kUnsupported);
  ExtractedText out;
  out.format = format;
  out.text = decoded->text;
  return out;
}

}  // namespace engine::documents
