// Pictures (PNG, JPEG, TIFF with all its pages, WebP, GIF, BMP) read with tesseract.
#include <leptonica/allheaders.h>

#include <memory>

#include "documents/ocr_reader.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "protocol/request_progress.hpp"

namespace engine::documents {

namespace {

// Reads a picture's header, decodes it into one or more pages and joins the text recognised on
// each. The stated size is checked before decoding, and TIFF pages are checked again one by one
// because each has its own size. Recognition then goes page by page on the calling thread, with
// progress reports and stop checks between pages. Decoded pages are owned by PixPtr, so they are
// freed on every return and throw.
constexpr long long kMaxImagePixels = 100LL * 1000 * 1000;
constexpr int kMaxTiffPages = 500;

struct PixFree {
  // pixDestroy wants the address of the pointer, which it sets to null; here that is only the
  // parameter's copy.
  void operator()(Pix* p) const {
    if (p != nullptr) pixDestroy(&p);
  }
};
using PixPtr = std::unique_ptr<Pix, PixFree>;

const char* formatName(l_int32 format) {
  switch (format) {
    case IFF_PNG:
      return "png";
    case IFF_JFIF_JPEG:
      return "jpeg";
    case IFF_WEBP:
      return "webp";
    case IFF_GIF:
      return "gif";
    case IFF_BMP:
      return "bmp";
    // TIFF has one format code per compression method, so the default stands for the whole group
    // that isTiff lists.
    default:
      return "tiff";
  }
}

bool isTiff(l_int32 format) {
  return format == IFF_TIFF || format == IFF_TIFF_PACKBITS || format == IFF_TIFF_RLE ||
         format == IFF_TIFF_G3 || format == IFF_TIFF_G4 || format == IFF_TIFF_LZW ||
         format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG;
}

}  // namespace

ExtractedText readImage(const std::string& bytes, bool allowOcr) {
  setMsgSeverity(L_SEVERITY_NONE);
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  l_int32 format = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
  if (pixReadHeaderMem(data, bytes.size(), &format, &w, &h, &bps, &spp, &cmap) != 0 || w <= 0 ||
      h <= 0) {
    throw ReadingFailure(sentences::kCorruptImage);
  }
  // Decoding is bounded by the stated size, so a tiny file cannot claim a gigapixel canvas.
  if (static_cast<long long>(w) * h > kMaxImagePixels) {
    throw ReadingFailure(sentences::kImageTooLarge);
  }

  ExtractedText out;
  out.format = formatName(format);
  out.pageCount = 1;

  std::vector<PixPtr> pages;
  if (isTiff(format)) {
    for (int n = 0; n < kMaxTiffPages; ++n) {
      PixPtr page(pixReadMemTiff(data, bytes.size(), n));
      // A page that cannot be read marks the end of the file, so the loop needs no page count
      // beforehand.
      if (!page) break;
      if (static_cast<long long>(pixGetWidth(page.get())) * pixGetHeight(page.get()) >
          kMaxImagePixels) {
        throw ReadingFailure(sentences::kImageTooLarge);
      }
      pages.push_back(std::move(page));
    }
  } else {
    PixPtr pix(pixReadMem(data, bytes.size()));
    if (pix) pages.push_back(std::move(pix));
  }
  if (pages.empty()) throw ReadingFailure(sentences::kCorruptImage);
  out.pageCount = static_cast<std::int64_t>(pages.size());

  // Placed after decoding, so a damaged picture still fails and the page count is right even with
  // image reading off.
  if (!allowOcr) {
    out.degraded.push_back(std::string(pages.size() == 1 ? "The image was" : "The images were") +
                           " not read because image reading was off.");
    return out;
  }
  const auto total = static_cast<std::int64_t>(pages.size());
  std::int64_t done = 0;
  progress::report(done, total);
  for (auto& page : pages) {
    progress::throwIfStopped();
    const auto text = recognisePix(page.get());
    // A stopped recognition returns an empty string, which would otherwise pass for a blank page.
    progress::throwIfStopped();
    progress::report(++done, total);
    // No value means there is no recogniser, so further pages would fare no better; an empty
    // string is a page without text.
    if (!text) {
      out.degraded.push_back(
          "Image reading is not available on this computer, so the image could not be read.");
      return out;
    }
    std::string t = *text;
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ' || t.back() == '\f')) t.pop_back();
    // Blank pages add no separator: "A", "" and "B" join as "A\n\nB".
    if (!out.text.empty() && !t.empty()) out.text += "\n\n";
    out.text += t;
  }
  out.usedOcr = true;
  return out;
}

}  // namespace engine::documents
