#include "privacy/entity_recogniser.hpp"

#include <string>

#include "protocol/request_progress.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "recogniser/model_manifest.hpp"

namespace engine::privacy::detail {
namespace {

using recogniser::EntityKind;

// Below this the recogniser's finding goes to review in the strict modes (and is dropped under
// the scanner's threshold, 0.6 or 0.5).
constexpr double kSure = 0.8;

// Placeholder-shaped runs are blanked (same byte length, so offsets hold) before the model
// reads the text: "[PERSON_001]" is not a name, and must not join the name beside it.
std::string withoutPlaceholders(std::string_view text, bool& changed) {
  std::string out(text);
  changed = false;
  for (std::size_t open = out.find('['); open != std::string::npos;
       open = out.find('[', open + 1)) {
    const std::size_t close = out.find(']', open);
    if (close == std::string::npos) break;
    if (close - open > 64 || !isPlaceholder(std::string_view(out).substr(open, close - open + 1)))
      continue;
    out.replace(open, close - open + 1, close - open + 1, ' ');
    changed = true;
    open = close;
  }
  return out;
}

}  // namespace

void findEntities(std::string_view text, Mode mode, std::vector<Finding>& out) {
  if (mode == Mode::fast) return;
  const auto model = recogniser::InstalledRecogniser::shared().current();
  if (!model) return;
  bool masked = false;
  const std::string blanked =
      text.find('[') == std::string_view::npos ? std::string() : withoutPlaceholders(text, masked);
  const std::string_view read = masked ? std::string_view(blanked) : text;
  bool stopped = false;
  const auto spans = model->find(
      read,
      [](std::size_t done, std::size_t total) {
        if (total > 1)
          progress::report(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total),
                           "part");
        return !progress::stopRequested();
      },
      &stopped);
  if (stopped) throw progress::Stopped();
  for (const auto& s : spans) {
    std::string_view category;
    std::string_view detector;
    switch (s.kind) {
      case EntityKind::person:
        category = "person";
        detector = "recogniser.person";
        break;
      case EntityKind::organization:
        category = "organization";
        detector = "recogniser.organization";
        break;
      case EntityKind::location:
        category = "location";
        detector = "recogniser.place";
        break;
      case EntityKind::other:
        continue;
    }
    out.push_back(Finding{s.start, s.end, category, s.score, detector, s.score < kSure});
  }
}

std::optional<std::string> entityRecogniserNote(Mode mode) {
  if (mode == Mode::fast) return std::nullopt;
  const auto& manifest = recogniser::modelManifest();
  switch (recogniser::InstalledRecogniser::shared().status().state) {
    case recogniser::State::ready:
      return std::nullopt;
    case recogniser::State::loading:
      return manifest.loadingNote;
    case recogniser::State::failed:
      return manifest.failedNote;
    case recogniser::State::absent:
      break;
  }
  return manifest.absentNote;
}

}  // namespace engine::privacy::detail
