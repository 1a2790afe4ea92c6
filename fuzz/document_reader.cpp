// The bytes of one file given to one document reader (chosen when the target is compiled):
// damaged input must end as a ReadingFailure with a sentence, never a crash or another throw.
#include <cstddef>
#include <cstdint>
#include <string>

#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "documents/text_decoding.hpp"

using namespace engine::documents;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
#if defined(FUZZ_READER_pdf)
    readPdf(bytes, false);
#elif defined(FUZZ_READER_docx)
    readOfficeArchive(bytes, "docx");
#elif defined(FUZZ_READER_xlsx)
    readOfficeArchive(bytes, "xlsx");
#elif defined(FUZZ_READER_pptx)
    readOfficeArchive(bytes, "pptx");
#elif defined(FUZZ_READER_odt)
    readOfficeArchive(bytes, "odt");
#elif defined(FUZZ_READER_rtf)
    readRtf(bytes);
#elif defined(FUZZ_READER_html)
    readHtml(bytes);
#elif defined(FUZZ_READER_csv)
    readDelimited(bytes, ',', "csv");
#elif defined(FUZZ_READER_text_decoding)
    decodeText(bytes);
    decodeWithCharset(bytes, "windows-1252");
    readPlainText(bytes, "text", true);
#elif defined(FUZZ_READER_image)
    // Decoding only: recognising text takes seconds a page and is tesseract's own code.
    readImage(bytes, false);
#else
#error "no reader chosen"
#endif
  } catch (const ReadingFailure&) {
  }
  return 0;
}
