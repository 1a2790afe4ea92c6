#pragma once
// The documents' texts each place's context was last built from, kept by document id and
// version, so that a question names its place's documents instead of carrying every text again
// (a place of a thousand documents holds megabytes of them).
//
// A request lists the place's documents in order, each with its id and version and, when the
// caller is not sure this engine holds it, its text. A listed document whose text is neither
// given nor held at that version is missing: the caller sends it again with its text. Once a
// request lists no missing document, the place keeps exactly the documents it listed, so a
// deleted or replaced document's text goes with the request that no longer names it.
//
// Bounded: past `maxBytes` of kept text, the places used least recently are dropped whole (they
// are sent again when next asked for). Thread-safe.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class KeptDocuments {
 public:
  explicit KeptDocuments(std::size_t maxBytes = std::size_t{512} * 1024 * 1024)
      : maxBytes_(maxBytes) {}

  struct Listed {
    std::string id;
    std::string version;
    std::optional<std::string> text;
  };
  struct Taken {
    // The texts in the order listed, when none is missing.
    std::vector<std::shared_ptr<const std::string>> texts;
    // The ids of the listed documents whose text is needed, in the order listed.
    std::vector<std::string> missing;
  };

  // `place`: "g" for Global memory, "w:" + a workspace id.
  Taken take(const std::string& place, std::vector<Listed> listed);

  std::size_t bytes() const;

 private:
  struct Kept {
    std::string version;
    std::shared_ptr<const std::string> text;
  };
  struct Place {
    std::string name;
    std::unordered_map<std::string, Kept> documents;
    std::size_t bytes = 0;
  };
  void makeRoom();

  std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::list<Place> places_;  // most recently used first
  std::size_t bytes_ = 0;
};

}  // namespace engine
