#pragma once
// The scopes' known values the host has handed over, held by name and version so that a
// question names its scope's set instead of carrying it again: a place with thousands of filed
// documents holds hundreds of thousands of values, and making them ready to match is the
// costly part of a question's scan.
//
// The host names a set by its scope and gives each new content a version of its own; a set is
// replaced whole when a newer version is held under its name. A few sets are kept, the least
// recently used dropped first (a person works in a few places at a time); a dropped set is
// simply handed over again. Scans already made keep the set they were made with.
//
// Thread-safe: every member locks an internal mutex.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "privacy/scanner.hpp"

namespace engine::privacy {

class KnownValueSets {
 public:
  explicit KnownValueSets(std::size_t kept = 8) : kept_(kept) {}

  static KnownValueSets& shared();

  // Holds `set` (null: a set with no values) as `name` at `version`.
  void hold(const std::string& name, std::uint64_t version,
            std::shared_ptr<const KnownValueSet> set);

  // The set held as `name` at exactly `version`; nullopt when it is not held (never was, was
  // dropped, or is held at another version). The inner pointer is null for a set with no values.
  std::optional<std::shared_ptr<const KnownValueSet>> find(const std::string& name,
                                                           std::uint64_t version);

  // Drops every set.
  void clear();

 private:
  struct Held {
    std::string name;
    std::uint64_t version = 0;
    std::shared_ptr<const KnownValueSet> set;
  };
  std::size_t kept_;
  std::mutex mutex_;
  std::list<Held> held_;  // most recently used first
};

}  // namespace engine::privacy
