// Plain text, Markdown and source code are read as written, in whatever encoding they were
// saved; a file that turns out to be binary is refused rather than shown as noise.
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

namespace engine::documents {

void refuseTooMuchText(std::string_view bytes) {
  if (decodedSizeAtLeast(bytes) > kMaxDocumentText) throw ReadingFailure(sentences::kTooMuchText);
}

ExtractedText readPlainText(const std::string& bytes, const std::string& format, bool namedAsText) {
  refuseTooMuchText(bytes);
  auto decoded = decodeText(bytes);
  if (!decoded) throw ReadingFailure(namedAsText ? sentences::kNotText : sentences::kUnsupported);
  ExtractedText out;
  out.format = format;
  out.text = std::move(decoded->text);
  if (decoded->droppedBytes > 0) {
    out.degraded.push_back("A few bytes in this file were not text and were left out.");
  }
  return out;
}

}  // namespace engine::documents
