#pragma once
// Image reading with tesseract (English). Each thread keeps its own recogniser, loaded on
// first use, and every recognition runs on its calling thread alone: callers that want
// more than one core run several pages at once instead.
#include <optional>
#include <string>

struct Pix;

namespace engine::documents {

// Text of a grey-scale image (one byte per pixel). Nothing when image reading is not
// available on this computer (no recogniser or no English data).
std::optional<std::string> recogniseGrey(const unsigned char* pixels, int width, int height,
                                         int bytesPerLine, int dpi);

// Text of a decoded image, at the resolution the image states (or estimated).
std::optional<std::string> recognisePix(Pix* pix);

// True when the recogniser can be loaded on this thread.
bool ocrAvailable();

}  // namespace engine::documents
