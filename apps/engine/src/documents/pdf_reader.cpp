// PDF: the text layer of every page in reading order; pages without one are drawn at 300 dpi
// and read as images when image reading is allowed.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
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

void silencePoppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

bool hasReadableText(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u);
  });
}

std::string pluralPages(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " page" : " pages");
}

struct PageOcr {
  int index = 0;
  std::string text;
  bool read = false;
  bool unavailable = false;
};

// Draws pages one at a time (the document is not safe to draw from two threads) and reads
// them on up to two threads, so both cores work without oversubscribing them. Reports each
// page finished, and stops between pages when asked to (throwing Stopped once both threads
// are done).
void readScannedPages(poppler::document& doc, std::vector<PageOcr>& pages) {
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
      poppler::image image;
      double dpi = kOcrDpi;
      {
        std::lock_guard<std::mutex> lock(drawing);
        std::unique_ptr<poppler::page> page(doc.create_page(job.index));
        if (!page) continue;
        const poppler::rectf box = page->page_rect(poppler::media_box);
        const double w = std::max(1.0, box.width()) / 72.0, h = std::max(1.0, box.height()) / 72.0;
        const double pixels = w * h * dpi * dpi;
        if (pixels > kMaxRenderPixels) dpi = std::floor(std::sqrt(kMaxRenderPixels / (w * h)));
        poppler::page_renderer renderer;
        renderer.set_image_format(poppler::image::format_gray8);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
        renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
        image = renderer.render_page(page.get(), dpi, dpi);
      }
      if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) continue;
      const auto text =
          recogniseGrey(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(),
                        image.height(), image.bytes_per_row(), static_cast<int>(dpi));
      if (!text) {
        job.unavailable = true;
        continue;
      }
      job.text = *text;
      job.read = true;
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
  silencePoppler();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw ReadingFailure(sentences::kTooLarge);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) throw ReadingFailure(sentences::kCorruptPdf);
  if (doc->is_locked()) throw ReadingFailure(sentences::kPasswordPdf);
  const int count = doc->pages();
  if (count <= 0) throw ReadingFailure(sentences::kCorruptPdf);

  ExtractedText out;
  out.format = "pdf";
  out.pageCount = count;
  std::vector<std::string> texts(static_cast<std::size_t>(count));
  std::vector<PageOcr> scanned;
  std::size_t unreadable = 0;
  for (int i = 0; i < count; ++i) {
    progress::throwIfStopped();
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) {
      ++unreadable;
      continue;
    }
    const auto utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    texts[static_cast<std::size_t>(i)].assign(utf8.begin(), utf8.end());
    if (!hasReadableText(texts[static_cast<std::size_t>(i)])) scanned.push_back(PageOcr{i});
  }

  if (!scanned.empty() && !allowOcr) {
    out.degraded.push_back(pluralPages(scanned.size()) + " had no text and image reading was off.");
  } else if (!scanned.empty()) {
    readScannedPages(*doc, scanned);
    std::size_t unavailable = 0, empty = 0, failed = 0;
    for (const auto& job : scanned) {
      if (job.unavailable) {
        ++unavailable;
      } else if (!job.read) {
        ++failed;
      } else if (!hasReadableText(job.text)) {
        ++empty;
        texts[static_cast<std::size_t>(job.index)].clear();
      } else {
        texts[static_cast<std::size_t>(job.index)] = job.text;
        out.usedOcr = true;
      }
    }
    if (unavailable > 0) {
      out.degraded.push_back("Image reading is not available on this computer, so " +
                             pluralPages(unavailable) + " without text could not be read.");
    }
    if (failed > 0) {
      out.degraded.push_back(pluralPages(failed) + " could not be drawn to be read as images.");
    }
    if (empty > 0) {
      out.degraded.push_back(pluralPages(empty) + (empty == 1 ? " was" : " were") +
                             " read as an image but no text was found on " +
                             (empty == 1 ? "it." : "them."));
    }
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
