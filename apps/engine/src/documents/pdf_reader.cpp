// PDF: the text layer of every page in reading order; pages without one are drawn at 300 dpi
// and read as images when image reading is allowed.
//
// A page is a program, and a small file can ask for unbounded work: an image declared a million
// pixels square, forms that draw forms a hundred times over. So every pass over a page runs
// under a budget of operators, checked with the stop between them, and a page is drawn only
// after a first pass that draws nothing has added up the pixels of every image it would decode.
// Poppler's own interfaces are used (not its C++ wrapper) because only they can be stopped.
#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "documents/ocr_reader.hpp"
#include "documents/readers.hpp"
#include "documents/reading_failure.hpp"
#include "protocol/read_hold.hpp"
#include "protocol/request_progress.hpp"

namespace engine::documents {

namespace {

constexpr double kOcrDpi = 300.0;
constexpr double kMaxRenderPixels = 60.0e6;  // a page drawn larger than this is drawn smaller
// What one page may ask to be decoded, over all its images (and their masks) as declared: a
// 1,200 dpi scan of an A4 page is 140 million pixels.
constexpr double kMaxImagePixelsPerPage = 250.0e6;
// Poppler checks for a stop once every eleven operators; this many checks is over ten million
// operators, several times the densest real drawing and a second or two of work. Running a form
// (parsing its stream, saving the state) costs as much as many operators, so it counts as more.
constexpr std::int64_t kMaxChecksPerPass = 1'000'000;
constexpr std::int64_t kChecksPerForm = 10;

// Poppler keeps its settings in one global, made here when no one has made it (its C++ wrapper,
// used by tests, makes and drops its own). Documents are read one at a time by the dispatcher.
void preparePoppler() {
  static std::mutex made;
  std::lock_guard lock(made);
  if (!globalParams) globalParams = std::make_unique<GlobalParams>();
  static std::once_flag silenced;
  std::call_once(silenced, [] { setErrorCallback([](ErrorCategory, Goffset, const char*) {}); });
}

// The limit of one pass over one page: ends it when a stop is asked for or when it has run more
// operators than any real page has. Poppler asks between operators; every form drawn counts too.
struct PassBudget {
  std::int64_t checks = 0;
  bool exceeded = false;
  bool abandoned = false;  // stopped or exceeded: the pass is on its way out

  bool spend(std::int64_t cost = 1) {
    if (!abandoned) {
      checks += cost;
      exceeded = checks > kMaxChecksPerPass;
      abandoned = exceeded || progress::stopRequested();
    }
    return abandoned;
  }
  static bool check(void* data) { return static_cast<PassBudget*>(data)->spend(); }
};

// An output device whose pass ends promptly once its budget says so. Poppler leaves one level
// of forms at a time, running up to ten more operators at each, which for forms that draw forms
// a hundred times over is still unbounded; from then on forms and pattern cells are passed over
// without being run.
template <class Base>
class Budgeted : public Base {
 public:
  template <class... Args>
  explicit Budgeted(PassBudget& budget, Args&&... args)
      : Base(std::forward<Args>(args)...), budget_(budget) {}

  bool useDrawForm() override { return budget_.spend(kChecksPerForm) || Base::useDrawForm(); }
  void drawForm(Ref id) override {
    if (!budget_.abandoned) Base::drawForm(id);
  }
  bool useTilingPatternFill() override { return budget_.abandoned || Base::useTilingPatternFill(); }
  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* cat, GfxTilingPattern* pattern,
                         const double* mat, int x0, int y0, int x1, int y1, double xStep,
                         double yStep) override {
    if (budget_.spend(kChecksPerForm)) return true;
    return Base::tilingPatternFill(state, gfx, cat, pattern, mat, x0, y0, x1, y1, xStep, yStep);
  }

 private:
  PassBudget& budget_;
};

// Runs a page's drawing without drawing anything, adding up the pixels of every image it would
// decode. Nothing is read from an image's data.
class ImageCensus : public OutputDev {
 public:
  double pixels() const { return pixels_; }

  bool upsideDown() override { return true; }
  bool useDrawChar() override { return false; }
  // Glyphs of Type 3 fonts are small drawings of their own and may hold images.
  bool interpretType3Chars() override { return true; }
  bool needNonText() override { return true; }

  void drawImageMask(GfxState*, Object*, Stream*, int width, int height, bool, bool,
                     bool) override {
    add(width, height);
  }
  void setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int width, int height, bool, bool,
                                double*) override {
    add(width, height);
  }
  void unsetSoftMaskFromImageMask(GfxState*, double*) override {}
  void drawImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool,
                 const int*, bool) override {
    add(width, height);
  }
  void drawMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool,
                       Stream*, int maskWidth, int maskHeight, bool, bool) override {
    add(width, height);
    add(maskWidth, maskHeight);
  }
  void drawSoftMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*,
                           bool, Stream*, int maskWidth, int maskHeight, GfxImageColorMap*,
                           bool) override {
    add(width, height);
    add(maskWidth, maskHeight);
  }

 private:
  void add(int width, int height) {
    pixels_ += static_cast<double>(std::max(width, 0)) * static_cast<double>(std::max(height, 0));
  }
  double pixels_ = 0;
};

void appendText(void* stream, const char* text, int len) {
  if (len > 0) static_cast<std::string*>(stream)->append(text, static_cast<std::size_t>(len));
}

// Bytes from 0x80 up belong to non-ASCII characters in UTF-8 and count as text. A page with only
// spaces and ASCII punctuation, such as "- . -", does not and is treated as scanned.
bool hasReadableText(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u);
  });
}

std::string pluralPages(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " page" : " pages");
}

// The text layer of page `number` (from 1), in reading order; `exceeded` when the page ran out
// of its budget part way and only the text before that point was read.
std::string pageText(PDFDoc& doc, int number, bool& exceeded) {
  std::string text;
  PassBudget budget;
  Budgeted<TextOutputDev> out(budget, appendText, &text, false, 0, false, false);
  if (!out.isOk()) return text;
  doc.displayPage(&out, number, 72, 72, 0, false, true, false, PassBudget::check, &budget);
  progress::throwIfStopped();
  exceeded = budget.exceeded;
  return text;
}

enum class PageOutcome { read, unavailable, notDrawn, tooLarge };

struct PageOcr {
  int index = 0;
  std::string text;
  PageOutcome outcome = PageOutcome::notDrawn;
};

struct GreyPage {
  PassBudget budget;                     // the drawing's, which its device refers to
  std::unique_ptr<SplashOutputDev> out;  // owns the bitmap
  double dpi = kOcrDpi;
};

// Draws page `number` in grey for reading, or says why it was not drawn. The document is not
// safe to use from two threads: callers hold one lock around this.
PageOutcome drawForReading(PDFDoc& doc, int number, GreyPage& drawn) {
  Page* page = doc.getPage(number);
  if (page == nullptr) return PageOutcome::notDrawn;
  {
    PassBudget budget;
    Budgeted<ImageCensus> census(budget);
    doc.displayPage(&census, number, 72, 72, 0, false, true, false, PassBudget::check, &budget);
    if (progress::stopRequested()) return PageOutcome::notDrawn;
    if (budget.exceeded || census.pixels() > kMaxImagePixelsPerPage) return PageOutcome::tooLarge;
  }
  const PDFRectangle* box = page->getMediaBox();
  const double w = std::max(1.0, box->x2 - box->x1) / 72.0;
  const double h = std::max(1.0, box->y2 - box->y1) / 72.0;
  double dpi = kOcrDpi;
  if (w * h * dpi * dpi > kMaxRenderPixels) dpi = std::floor(std::sqrt(kMaxRenderPixels / (w * h)));
  SplashColor paper{};
  paper[0] = 0xff;
  PassBudget& budget = drawn.budget;
  auto out = std::make_unique<Budgeted<SplashOutputDev>>(budget, splashModeMono8, 4, false, paper);
  out->setFontAntialias(true);
  out->setVectorAntialias(true);
  out->startDoc(&doc);
  doc.displayPageSlice(out.get(), number, dpi, dpi, 0, false, true, false, -1, -1, -1, -1,
                       PassBudget::check, &budget, nullptr, nullptr, true);
  if (progress::stopRequested()) return PageOutcome::notDrawn;
  if (budget.exceeded) return PageOutcome::tooLarge;
  const SplashBitmap* bitmap = out->getBitmap();
  if (bitmap == nullptr || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
    return PageOutcome::notDrawn;
  drawn.out = std::move(out);
  drawn.dpi = dpi;
  return PageOutcome::read;
}

// Draws pages one at a time and reads them on up to two threads, so both cores work without
// oversubscribing them. Reports each page finished, and stops between pages and inside the
// drawing and reading of one when asked to (throwing Stopped once both threads are done).
void readScannedPages(PDFDoc& doc, std::vector<PageOcr>& pages) {
  std::mutex drawing;
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> finished{0};
  const auto total = static_cast<std::int64_t>(pages.size());
  progress::report(0, total);
  auto work = [&] {
    for (;;) {
      if (progress::stopRequested()) return;
      const std::size_t k = next.fetch_add(1);
      if (k >= pages.size()) return;
      progress::awaitPageRelease(static_cast<std::int64_t>(k));
      if (progress::stopRequested()) return;
      struct Finished {
        std::atomic<std::int64_t>& count;
        std::int64_t total;
        ~Finished() { progress::report(++count, total); }
      } finishedOne{finished, total};
      PageOcr& job = pages[k];
      GreyPage drawn;
      {
        std::lock_guard<std::mutex> lock(drawing);
        job.outcome = drawForReading(doc, job.index + 1, drawn);
      }
      if (job.outcome != PageOutcome::read) continue;
      const SplashBitmap* bitmap = drawn.out->getBitmap();
      const auto text = recogniseGrey(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(),
                                      bitmap->getRowSize(), static_cast<int>(drawn.dpi));
      if (!text) {
        job.outcome = PageOutcome::unavailable;
        continue;
      }
      job.text = *text;
    }
  };
  const unsigned cores = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
  if (pages.size() > 1 && cores > 1) {
    std::thread helper(work);
    work();
    helper.join();
  } else {
    work();
  }
  progress::throwIfStopped();
}

}  // namespace

ExtractedText readPdf(const std::string& bytes, bool allowOcr) {
  preparePoppler();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw ReadingFailure(sentences::kTooLarge);
  // The stream only borrows the bytes, which outlive the document.
  auto doc = std::make_unique<PDFDoc>(
      new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull)));
  if (!doc->isOk()) {
    throw ReadingFailure(doc->getErrorCode() == errEncrypted ? sentences::kPasswordPdf
                                                             : sentences::kCorruptPdf);
  }
  const int count = doc->getNumPages();
  if (count <= 0) throw ReadingFailure(sentences::kCorruptPdf);

  ExtractedText out;
  out.format = "pdf";
  out.pageCount = count;
  std::vector<std::string> texts(static_cast<std::size_t>(count));
  std::vector<PageOcr> scanned;
  std::size_t unreadable = 0, partial = 0;
  for (int i = 0; i < count; ++i) {
    progress::throwIfStopped();
    if (doc->getPage(i + 1) == nullptr) {
      ++unreadable;
      continue;
    }
    bool exceeded = false;
    std::string& text = texts[static_cast<std::size_t>(i)];
    text = pageText(*doc, i + 1, exceeded);
    if (exceeded) {
      ++partial;
    } else if (!hasReadableText(text)) {
      scanned.push_back(PageOcr{i});
    }
  }

  if (!scanned.empty() && !allowOcr) {
    out.degraded.push_back(pluralPages(scanned.size()) + " had no text and image reading was off.");
  } else if (!scanned.empty()) {
    readScannedPages(*doc, scanned);
    std::size_t unavailable = 0, empty = 0, failed = 0, tooLarge = 0;
    for (const auto& job : scanned) {
      switch (job.outcome) {
        case PageOutcome::unavailable:
          ++unavailable;
          break;
        case PageOutcome::notDrawn:
          ++failed;
          break;
        case PageOutcome::tooLarge:
          ++tooLarge;
          break;
        case PageOutcome::read:
          if (!hasReadableText(job.text)) {
            ++empty;
            texts[static_cast<std::size_t>(job.index)].clear();
          } else {
            texts[static_cast<std::size_t>(job.index)] = job.text;
            out.usedOcr = true;
          }
          break;
      }
    }
    if (unavailable > 0) {
      out.degraded.push_back("Image reading is not available on this computer, so " +
                             pluralPages(unavailable) + " without text could not be read.");
    }
    if (failed > 0) {
      out.degraded.push_back(pluralPages(failed) + " could not be drawn to be read as images.");
    }
    if (tooLarge > 0) {
      out.degraded.push_back(pluralPages(tooLarge) + (tooLarge == 1 ? " asks" : " ask") +
                             " for far more work to draw than a page needs, so " +
                             (tooLarge == 1 ? "it was" : "they were") + " not read as images.");
    }
    if (empty > 0) {
      out.degraded.push_back(pluralPages(empty) + (empty == 1 ? " was" : " were") +
                             " read as an image but no text was found on " +
                             (empty == 1 ? "it." : "them."));
    }
  }
  if (partial > 0) {
    out.degraded.push_back(pluralPages(partial) + (partial == 1 ? " holds" : " hold") +
                           " far more drawing than a page needs, so only part of " +
                           (partial == 1 ? "its" : "their") + " text was read.");
  }
  if (unreadable > 0) {
    out.degraded.push_back(pluralPages(unreadable) + " could not be opened and " +
                           (unreadable == 1 ? "was" : "were") + " skipped.");
  }

  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string& t = texts[i];
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ' || t.back() == '\f')) t.pop_back();
    if (t.empty()) continue;
    if (!out.text.empty()) out.text += "\n\n";
    out.text += t;
  }
  return out;
}

}  // namespace engine::documents
