/*
 * Brings each manifest file into a staging folder, checks it, then moves the full folder into the
 * installed place. download and installFrom differ in the Source they build; run claims the object
 * and has bringIn pull each file through that Source, whose pieces go to a sink that writes and
 * hashes them. Failures travel back as words, which run gives to fail to store and throw; an empty
 * text stands for a cancel. mutex_ guards activity, progress and the last problem, and is released
 * before a listener is called, so that a listener may ask for state.
 */
#include "recogniser/recogniser_install.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <memory>

#include "base/coded_error.hpp"
#include "base/hex.hpp"
#include "recogniser/hub_address.hpp"
#include "recogniser/model_fetch.hpp"

namespace tessaline {

namespace fs = std::filesystem;

namespace {

// Progress is passed on at most once a mebibyte, and at the end of every file.
constexpr std::uintmax_t kProgressStep = 1024 * 1024;

constexpr const char* kBusy =
    "The name recogniser is already being installed. Wait for that to finish, or cancel it.";
constexpr const char* kNoDataFolder =
    "Tessaline has no data folder on this computer to keep the name recogniser in.";
constexpr const char* kCannotSave =
    "The name recogniser could not be saved on this computer. Check that there is enough free "
    "space and try again.";
constexpr const char* kUnreachable =
    "The Hugging Face hub could not be reached, so the name recogniser was not downloaded. "
    "Check your internet connection and try again.";
constexpr const char* kInterrupted =
    "The download of the name recogniser was interrupted before it finished. Nothing was "
    "installed; try again.";
constexpr const char* kTampered =
    "A file of the name recogniser did not match the one Tessaline expects. Nothing was "
    "installed; try again, or install it from a folder you trust.";
constexpr const char* kRedirectedAway =
    "The download was sent somewhere other than the Hugging Face hub, so Tessaline stopped it. "
    "Nothing was installed.";

std::string refusedWords(long status) {
  return "The Hugging Face hub did not hand over the name recogniser (it answered " +
         std::to_string(status) + "). Nothing was installed; try again later.";
}

std::string folderMissingWords(const std::string& file) {
  return "The folder you chose does not hold the name recogniser’s file “" + file +
         "”. Choose the folder that holds all of its files.";
}

std::string folderMismatchWords(const std::string& file) {
  return "The file “" + file +
         "” in the folder you chose is not the one Tessaline expects, so nothing was installed.";
}

// Makes each missing folder from `root` down to `leaf` readable by this person only.
bool makePrivateFolders(const fs::path& root, const fs::path& leaf) {
  std::error_code ec;
  // Folders made here get the ordinary mode; the 0700 applies to those below `root`.
  fs::create_directories(root, ec);
  if (ec) return false;
  fs::path at = root;
  for (const fs::path& part : fs::relative(leaf, root, ec)) {
    at /= part;
    // EEXIST lets a retry walk through folders made earlier. mkdir gives the same error for a file
    // or a link of that name, so lstat, which does not follow links, then insists on a real
    // folder.
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return !ec;
}

bool hasSize(const fs::path& file, std::uintmax_t size) {
  std::error_code ec;
  // symlink_status does not follow links, so a link counts as absent even when its target has the
  // right size. A failed file_size returns the largest value and sets `ec`, which also answers
  // false.
  return fs::is_regular_file(fs::symlink_status(file, ec)) && fs::file_size(file, ec) == size &&
         !ec;
}

// A running SHA-256, fed piece by piece so that a file need not be held in memory. hex() finalises
// the context, so call it once, after the last update; its lowercase digits compare directly with
// the manifest's.
struct Digest {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
  Digest() { EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr); }
  void update(const char* data, std::size_t n) { EVP_DigestUpdate(ctx.get(), data, n); }
  std::string hex() {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), out.data(), &length);
    return base::lowercaseHex(std::span<const std::uint8_t>(out.data(), length));
  }
};

const char* activityName(RecogniserInstall::Activity activity) {
  switch (activity) {
    case RecogniserInstall::Activity::downloading:
      return "downloading";
    case RecogniserInstall::Activity::copying:
      return "copying";
    default:
      return "idle";
  }
}

}  // namespace

bool RecogniserInstall::installed(const fs::path& dataDir) const {
  const fs::path folder = manifest_.installedDirectory(dataDir);
  for (const ModelFile& f : manifest_.files) {
    if (!hasSize(folder / f.name, f.size)) return false;
  }
  return true;
}

Json RecogniserInstall::state(const std::optional<fs::path>& dataDir) const {
  // Asked before the lock is taken, so the disk is not read while other threads wait for mutex_.
  const bool isInstalled = dataDir && installed(*dataDir);
  std::lock_guard lock(mutex_);
  Json files = Json::array();
  std::uintmax_t done = 0;
  for (std::size_t i = 0; i < manifest_.files.size(); ++i) {
    // progress_ keeps its last numbers after a run ends, so idle is reported as 0 rather than as a
    // stale count.
    const std::uintmax_t fileDone =
        activity_ == Activity::idle ? 0 : (i < progress_.size() ? progress_[i].done : 0);
    done += fileDone;
    files.push_back(Json{{"name", manifest_.files[i].name},
                         {"doneBytes", fileDone},
                         {"totalBytes", manifest_.files[i].size}});
  }
  return Json{{"model", manifest_.name},  {"revision", manifest_.revision},
              {"installed", isInstalled}, {"activity", activityName(activity_)},
              {"doneBytes", done},        {"totalBytes", manifest_.totalBytes()},
              {"files", files},           {"problem", problem_ ? Json(*problem_) : Json(nullptr)}};
}

bool RecogniserInstall::cancel() {
  std::lock_guard lock(mutex_);
  if (activity_ == Activity::idle) return false;
  // Set under the lock that run holds while it claims the object and clears this flag, so an
  // accepted cancel cannot be wiped by the start of the run it was meant for.
  cancelled_.store(true);
  return true;
}

// The words stay in problem_ after the exception has been handled, so state can show them until
// the next run clears them.
void RecogniserInstall::fail(const std::string& words) {
  {
    std::lock_guard lock(mutex_);
    problem_ = words;
  }
  throw base::CodedError(kRecogniserFailedCode, words);
}

bool RecogniserInstall::download(const fs::path& dataDir, const std::string& base,
                                 const Listener& onChange) {
  const Source source =
      [&](const ModelFile& file,
          const std::function<bool(const char*, std::size_t)>& sink) -> std::optional<std::string> {
    // The file's exact size is the cap, so a body longer than the manifest allows ends as
    // `overlong` and is reported as a mismatch.
    const FetchResult result =
        fetchModelFile(base, hubFileUrl(base, manifest_.name, manifest_.revision, file.name),
                       file.size, sink, cancelled_);
    switch (result.outcome) {
      case FetchOutcome::fetched:
        return std::nullopt;
      case FetchOutcome::cancelled:
        return std::string();
      case FetchOutcome::unreachable:
        return std::string(kUnreachable);
      case FetchOutcome::refused:
        return refusedWords(result.status);
      case FetchOutcome::interrupted:
        return std::string(kInterrupted);
      case FetchOutcome::overlong:
        return std::string(kTampered);
      case FetchOutcome::redirectedAway:
        return std::string(kRedirectedAway);
      case FetchOutcome::writeFailed:
        return std::string(kCannotSave);
    }
    return std::string(kInterrupted);
  };
  return run(Activity::downloading, dataDir, source, onChange);
}

bool RecogniserInstall::installFrom(const fs::path& dataDir, const fs::path& folder,
                                    const Listener& onChange) {
  const Source source =
      [&](const ModelFile& file,
          const std::function<bool(const char*, std::size_t)>& sink) -> std::optional<std::string> {
    const fs::path from = folder / file.name;
    std::error_code ec;
    // Links are followed here, unlike in hasSize: the chosen folder may hold links to the files,
    // since their content is hashed on the way in.
    if (!fs::is_regular_file(from, ec)) return folderMissingWords(file.name);
    if (fs::file_size(from, ec) != file.size || ec) return folderMismatchWords(file.name);
    std::ifstream in(from, std::ios::binary);
    if (!in) return folderMissingWords(file.name);
    std::vector<char> buffer(kProgressStep);
    // The last read usually comes up short and sets the end-of-file state, but gcount still tells
    // what arrived. A file of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB, then the loop ends. The
    // cancel flag is looked at before each piece.
    while (in) {
      if (cancelled_.load()) return std::string();
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<std::size_t>(in.gcount());
      if (got > 0 && !sink(buffer.data(), got)) return std::string(kCannotSave);
    }
    if (in.bad()) return folderMissingWords(file.name);
    return std::nullopt;
  };
  return run(Activity::copying, dataDir, source, onChange);
}

// Puts one file into `staging` under its final name, or answers why not. `index` is the file's
// place in both manifest_.files and progress_.
std::optional<std::string> RecogniserInstall::bringIn(const ModelFile& file, std::size_t index,
                                                      const fs::path& staging, const Source& source,
                                                      const Listener& onChange) {
  auto setDone = [&](std::uintmax_t done) {
    std::lock_guard lock(mutex_);
    progress_[index].done = done;
  };
  const fs::path kept = staging / file.name;
  // Size alone is enough for a kept file, because a file gets this name only after its hash
  // matched.
  if (hasSize(kept, file.size)) {
    setDone(file.size);
    if (onChange) onChange();
    return std::nullopt;
  }
  const fs::path part = staging / (file.name + ".part");
  // O_TRUNC starts a leftover part from nothing: the digest must see every byte, so a half-written
  // file is not resumed. O_NOFOLLOW makes the open fail if the name is a link.
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::string(kCannotSave);
  Digest digest;
  std::uintmax_t done = 0;
  std::uintmax_t told = 0;
  bool overlong = false;
  const auto sink = [&](const char* data, std::size_t n) {
    // Tested before writing, so the part never grows past the manifest's size.
    if (done + n > file.size) {
      overlong = true;
      return false;
    }
    for (std::size_t at = 0; at < n;) {
      // write may take less than asked: of 16384 bytes it may take 10000, and the next turn sends
      // the remaining 6384. A signal before any byte was written is simply retried.
      const ssize_t wrote = ::write(fd, data + at, n - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      at += static_cast<std::size_t>(wrote);
    }
    digest.update(data, n);
    done += n;
    // With pieces of 16 KiB, the listener hears of every 64th one.
    if (done - told >= kProgressStep) {
      told = done;
      setDone(done);
      if (onChange) onChange();
    }
    return true;
  };
  std::optional<std::string> failure = source(file, sink);
  // Read without the lock: run sets activity_ on this same thread, and a second run is turned away
  // before it can write it.
  const bool copying = activity_ == Activity::copying;
  // Replaces the source's own words: it saw only a refused piece and would blame the saving.
  if (overlong) failure = copying ? folderMismatchWords(file.name) : std::string(kTampered);
  // Synced before the rename, so the final name is not given to data still waiting to reach the
  // disk. The descriptor is closed on failure too.
  const bool synced = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!failure && (!synced || !closed)) failure = std::string(kCannotSave);
  // A source can end without complaint and still be short, for example when a copied file shrank
  // after its size was read.
  if (!failure && done != file.size) {
    failure = copying ? folderMismatchWords(file.name) : std::string(kInterrupted);
  }
  if (!failure && digest.hex() != file.sha256) {
    failure = copying ? folderMismatchWords(file.name) : std::string(kTampered);
  }
  std::error_code ec;
  if (failure) {
    fs::remove(part, ec);
    setDone(0);
    return failure;
  }
  // Both names are in one folder, so this is a single step, and it replaces a file of the wrong
  // size already there.
  fs::rename(part, kept, ec);
  if (ec) {
    fs::remove(part, ec);
    return std::string(kCannotSave);
  }
  setDone(file.size);
  if (onChange) onChange();
  return std::nullopt;
}

bool RecogniserInstall::run(Activity activity, const fs::path& dataDir, const Source& source,
                            const Listener& onChange) {
  {
    std::lock_guard lock(mutex_);
    // Test and claim share one lock, so two callers cannot both find it idle. This throw bypasses
    // fail, leaving the running install's problem_ untouched.
    if (activity_ != Activity::idle) throw base::CodedError(kRecogniserFailedCode, kBusy);
    activity_ = activity;
    progress_.assign(manifest_.files.size(), FileProgress{});
    problem_.reset();
    cancelled_.store(false);
  }
  // Gives the claim back on every way out: success, cancel or exception. It is built after the
  // claim, so a caller turned away as busy cannot release someone else's. The listener must not
  // throw here, as destructors are noexcept by default.
  struct Idle {
    RecogniserInstall& install;
    const Listener& onChange;
    ~Idle() {
      {
        std::lock_guard lock(install.mutex_);
        install.activity_ = Activity::idle;
      }
      if (onChange) onChange();
    }
  } idle{*this, onChange};
  if (onChange) onChange();

  if (dataDir.empty()) fail(kNoDataFolder);
  const fs::path installedDir = manifest_.installedDirectory(dataDir);
  // A sibling of the installed folder, so the final rename stays within one parent folder.
  const fs::path staging = installedDir.string() + ".staging";
  if (!makePrivateFolders(dataDir, staging)) fail(kCannotSave);

  for (std::size_t i = 0; i < manifest_.files.size(); ++i) {
    std::optional<std::string> failure = bringIn(manifest_.files[i], i, staging, source, onChange);
    // Looked at before `failure`, so a cancel is answered with false and its empty words never
    // become a problem.
    if (cancelled_.load()) return false;
    if (failure) fail(*failure);
  }

  // The installed folder appears whole or not at all; one left damaged by hand is replaced.
  std::error_code ec;
  // A rename cannot replace a folder that has files in it, so the old one goes first. If the
  // process stops between the two steps, the staging folder is still full and the next run only
  // has to rename it.
  fs::remove_all(installedDir, ec);
  fs::rename(staging, installedDir, ec);
  if (ec) fail(kCannotSave);
  // Earlier revisions of the same model are of no further use to this build.
  for (const fs::directory_entry& entry : fs::directory_iterator(installedDir.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // Picks names that begin with 40 hexadecimal digits other than this revision's. A bare
    // revision gives npos and "<revision>.staging" gives 40, so both pass the last test; a short
    // name such as "main" is left alone.
    if (name.substr(0, 40) != manifest_.revision && name.size() >= 40 &&
        name.find_first_not_of("0123456789abcdef") >= 40) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
  return true;
}

std::optional<fs::path> installedRecogniser(const RecogniserInstall& install,
                                            const std::optional<fs::path>& dataDir) {
  if (!dataDir || !install.installed(*dataDir)) return std::nullopt;
  return install.manifest().installedDirectory(*dataDir);
}

}  // namespace tessaline
