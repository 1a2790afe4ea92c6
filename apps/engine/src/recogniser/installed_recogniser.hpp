#pragma once
// The engine's one installed recogniser, and what the host is told about it: absent until the
// host names a folder ("recogniser.load"), loading while the folder is read, then ready or failed.
// A failed load leaves no recogniser in use, so the scans say names may be missed.
//
// Threads: every member may be called from any thread; a scan holds the recogniser it started
// with (a shared pointer) even if another is loaded meanwhile.
#include <memory>
#include <mutex>
#include <string>

#include "protocol/method_table.hpp"
#include "recogniser/recogniser.hpp"

namespace engine::recogniser {

enum class State { absent, loading, ready, failed };

struct Status {
  State state = State::absent;
  std::string model;    // the hub's name when the folder is laid out as owner/name/revision
  std::string message;  // a sentence for the person
  Json json() const;    // {"state", "model", "message"}
};

class InstalledRecogniser {
 public:
  static InstalledRecogniser& shared();

  // Reads the model in `directory` (an absolute path to a folder) and puts it in use. Returns
  // the status after the attempt: ready, or failed with the reason.
  Status load(const std::string& directory);

  Status status() const;

  // The recogniser in use, or null.
  std::shared_ptr<const Recogniser> current() const;

  // Back to absent (tests).
  void clear();

 private:
  mutable std::mutex mutex_;
  Status status_;
  std::shared_ptr<const Recogniser> current_;
};

// "recogniser.load" {directory} and "recogniser.status", both answering a Status.
void addRecogniserMethods(MethodTable& table);

}  // namespace engine::recogniser
