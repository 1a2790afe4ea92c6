#include "documents/ocr_reader.hpp"

#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <memory>

#include "protocol/request_progress.hpp"

namespace engine::documents {

namespace {

// Tesseract asks OpenMP for four threads per step; on a small machine running pages side by
// side, that oversubscribes the cores and makes every page slower. OpenMP reads its thread
// limit only when it loads, so instead this thread's parallel regions are made inactive.
void keepRecognitionOnThisThread() {
  thread_local bool done = false;
  if (done) return;
  done = true;
  using SetLevels = void (*)(int);
  if (auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) {
    set(0);
  }
}

struct Recogniser {
  std::unique_ptr<tesseract::TessBaseAPI> api;
  bool failed = false;
};

tesseract::TessBaseAPI* recogniser() {
  thread_local Recogniser r;
  if (r.api || r.failed) return r.api.get();
  keepRecognitionOnThisThread();
  setMsgSeverity(L_SEVERITY_NONE);
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Data comes from TESSDATA_PREFIX or the system's tessdata folder.
  if (api->Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) {
    r.failed = true;
    return nullptr;
  }
  // The protocol owns standard output; tesseract's notes go nowhere.
  api->SetVariable("debug_file", "/dev/null");
  api->SetPageSegMode(tesseract::PSM_AUTO);
  r.api = std::move(api);
  return r.api.get();
}

// Recognises with a monitor that gives up as soon as the request is asked to stop, so a stop
// does not wait for a dense page to finish.
std::optional<std::string> takeText(tesseract::TessBaseAPI* api) {
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = [](void*, int) { return progress::stopRequested(); };
  if (api->Recognize(&monitor) != 0 || progress::stopRequested()) {
    api->Clear();
    return std::string();
  }
  std::unique_ptr<char[]> text(api->GetUTF8Text());
  api->Clear();
  if (!text) return std::string();
  return std::string(text.get());
}

}  // namespace

bool ocrAvailable() {
  return recogniser() != nullptr;
}

std::optional<std::string> recogniseGrey(const unsigned char* pixels, int width, int height,
                                         int bytesPerLine, int dpi) {
  auto* api = recogniser();
  if (api == nullptr) return std::nullopt;
  api->SetImage(pixels, width, height, 1, bytesPerLine);
  api->SetSourceResolution(dpi);
  return takeText(api);
}

std::optional<std::string> recognisePix(Pix* pix) {
  auto* api = recogniser();
  if (api == nullptr) return std::nullopt;
  // An image that states no sensible resolution gets one estimated from its letters.
  api->SetImage(pix);
  return takeText(api);
}

}  // namespace engine::documents
