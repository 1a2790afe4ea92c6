#pragma once
// Getting the name recogniser onto this computer: every file of the manifest downloaded from
// the hub, or copied from a folder the person chose, into a staging folder beside the
// installed one. Each file arrives as "<name>.part", is checked against its size and SHA-256
// while it is written, and only then takes its name; the staging folder becomes the installed
// folder (models/<owner>/<model>/<revision>) in one rename once every file is in. A failed,
// cut or tampered file is deleted and installs nothing; files already checked are kept in the
// staging folder so a retry fetches only the rest. Files are 0600 and folders 0700.
//
// Threads: one install runs at a time, on the caller's thread (a worker); the state, the
// progress and cancel may be read and asked from any thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "recogniser/recogniser_manifest.hpp"

namespace tessaline {

// A failure's words for the person (code "recogniser_failed").
inline constexpr const char* kRecogniserFailedCode = "recogniser_failed";

class RecogniserInstall {
 public:
  enum class Activity { idle, downloading, copying };

  explicit RecogniserInstall(const RecogniserManifest& manifest = recogniserManifest())
      : manifest_(manifest) {}

  // The record the page shows (RecogniserState): the model, its size, whether it is installed
  // under `dataDir`, what is running with its progress, and the last failure's words.
  Json state(const std::optional<std::filesystem::path>& dataDir) const;

  // Whether every file is in the installed folder with its size (not rehashed: the folder is
  // only ever made whole from checked files).
  bool installed(const std::filesystem::path& dataDir) const;

  // Downloads every file not yet in the staging folder from `base` (see hubFileUrl). Throws
  // base::CodedError with the person's words on failure, and when another install is running;
  // answers false when cancelled (nothing installed), true when installed. `onChange` hears
  // the progress as it moves (from this thread).
  using Listener = std::function<void()>;
  bool download(const std::filesystem::path& dataDir, const std::string& base,
                const Listener& onChange);

  // The same from a folder the person chose: its files of the manifest's names are copied in
  // and checked. A missing or different file fails with its name in the words.
  bool installFrom(const std::filesystem::path& dataDir, const std::filesystem::path& folder,
                   const Listener& onChange);

  // Asks the install running to stop; false when none runs.
  bool cancel();

  const RecogniserManifest& manifest() const { return manifest_; }

 private:
  struct FileProgress {
    std::uintmax_t done = 0;
  };
  // A file's bytes from wherever they come, handed to `sink`; answers the failure's words, or
  // nullopt once every byte was passed on. Answers "" when cancelled.
  using Source = std::function<std::optional<std::string>(
      const ModelFile& file, const std::function<bool(const char*, std::size_t)>& sink)>;

  bool run(Activity activity, const std::filesystem::path& dataDir, const Source& source,
           const Listener& onChange);
  std::optional<std::string> bringIn(const ModelFile& file, std::size_t index,
                                     const std::filesystem::path& staging, const Source& source,
                                     const Listener& onChange);
  void fail(const std::string& words);

  const RecogniserManifest& manifest_;
  mutable std::mutex mutex_;
  Activity activity_ = Activity::idle;
  std::vector<FileProgress> progress_;
  std::optional<std::string> problem_;
  std::atomic<bool> cancelled_{false};
};

// The folder the engine is pointed at, when the recogniser is installed under `dataDir`.
std::optional<std::filesystem::path> installedRecogniser(
    const RecogniserInstall& install, const std::optional<std::filesystem::path>& dataDir);

}  // namespace tessaline
