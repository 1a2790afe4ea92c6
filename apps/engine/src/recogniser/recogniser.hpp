#pragma once
// The learned recogniser of people, organisations and places: a token-classification model in
// a folder of the hub's files (config.json, vocab.txt, model.safetensors), read once and then
// run over texts of any length.
//
// A text is tokenised whole, cut into overlapping windows that fit the model (each token is
// labelled by the window where it sits furthest from an edge), and the windows are run in
// batches. Labels are read per word (the label of its first piece, the way these models are
// trained), and runs of B-/I- words of one kind become one span.
//
// Threads: a loaded recogniser is immutable but for its cache of lines read (behind a lock);
// `find` may be called from any thread. Errors:
// `load` throws LoadError with a sentence for the person.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "recogniser/encoder.hpp"
#include "recogniser/wordpiece.hpp"

namespace engine::recogniser {

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class EntityKind { person, organization, location, other };

struct EntitySpan {
  std::size_t start = 0;  // byte range in the text
  std::size_t end = 0;
  EntityKind kind = EntityKind::other;
  double score = 0;  // the mean probability of the span's word labels
};

// Called after each batch of windows with the windows done and their total; returning false
// stops the work (find then returns what it has so far, flagged by `stopped`).
using WindowProgress = std::function<bool(std::size_t done, std::size_t total)>;

class Recogniser {
 public:
  // Reads config.json, vocab.txt and model.safetensors from `directory`.
  static std::unique_ptr<Recogniser> load(const std::string& directory);

  // The spans of `text` (valid UTF-8), sorted by start, not overlapping. Lines (text between
  // line breaks) read before are not read again: their spans are remembered by the line's
  // SHA-256, never its text, for the life of the recogniser.
  std::vector<EntitySpan> find(std::string_view text, const WindowProgress& progress = {},
                               bool* stopped = nullptr) const;

  // Marks the lines of `text` as read and holding no names (a scan's output, whose names are
  // placeholders now), unless they are known already.
  void remember(std::string_view text) const;

  // The raw label scores of one framed sequence of ids ([CLS] ... [SEP]), for tests.
  std::vector<float> logits(const std::vector<std::int32_t>& ids) const;

  const WordPiece& tokeniser() const { return tokeniser_; }
  const std::vector<std::string>& labels() const { return labels_; }
  std::size_t fileBytes() const { return fileBytes_; }

 private:
  Recogniser(WordPiece tokeniser, std::unique_ptr<Encoder> encoder, std::vector<std::string> labels,
             std::size_t fileBytes);

  // The windowed reading of one text, without the cache.
  std::vector<EntitySpan> read(std::string_view text, const WindowProgress& progress,
                               bool* stopped) const;

  WordPiece tokeniser_;
  std::unique_ptr<Encoder> encoder_;
  std::vector<std::string> labels_;  // by label id: "O", "B-PER", ...
  std::vector<EntityKind> kinds_;    // by label id
  std::vector<bool> begins_;         // by label id: a B- label
  std::size_t fileBytes_ = 0;
  mutable std::mutex cacheMutex_;
  mutable std::unordered_map<std::string, std::vector<EntitySpan>> cache_;  // by line digest
};

}  // namespace engine::recogniser
