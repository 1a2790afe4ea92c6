#pragma once
// The update check, once per start after the vault has opened: ask the feed, and when it
// offers a newer version, ask the person; on their word download it, verify its signature,
// install it over the per-person install and restart. No failure is shown, written or retried:
// the check simply ends and the running program goes on.
//
// Threads: runs on a worker of the pool; the prompt is shown by the dialogs (on the main
// thread for the window) and its answer is awaited here. Holds no lock of AppState and never
// touches the vault.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "system/choice_dialog.hpp"
#include "updater/semantic_version.hpp"
#include "updater/updater_settings.hpp"

namespace tessaline {

class WorkerPool;

inline constexpr const char* kUpdatePromptTitle = "Update available";
inline constexpr const char* kUpdateInstallButton = "Install and restart";
inline constexpr const char* kUpdateLaterButton = "Later";
// "Tessaline {version} is ready to install. Your documents, chats and settings stay as they are."
std::string updatePromptMessage(const std::string& version);

struct UpdateCheckSetup {
  UpdaterSettings settings;
  SemanticVersion runningVersion;
  std::filesystem::path executableDir;
  std::shared_ptr<ChoiceDialog> dialogs;  // given when the check starts
  // Starts the installed program in place of this process (it does not return when it works).
  std::function<void(const std::filesystem::path& program)> restart;
};

// How a check ended; never shown, only looked at by tests.
enum class UpdateOutcome {
  NotPersonalInstall,  // installed by the system, or a build tree: updates are not ours to make
  NoFeed,              // no feed or no valid key configured
  FeedFailed,          // unreachable, not 200, or not a feed
  UpToDate,            // the same or an older version
  OfferNotSigned,      // the signed comment does not name this product and the offered version
  Later,               // the person chose "Later" or closed the prompt
  DownloadFailed,
  SignatureRejected,
  InstallFailed,
  Cancelled,  // the program is quitting
  Restarted,
};

// The whole check on the calling thread.
UpdateOutcome runUpdateCheck(const UpdateCheckSetup& setup, const std::atomic<bool>& cancelled);

// The one background check of a run. `start` posts it once with the dialogs to ask through
// (later calls do nothing); the
// destructor stops a check that is still going (a download or a prompt left open) and waits
// for it, so the program can quit at any moment.
class UpdateCheck {
 public:
  UpdateCheck(WorkerPool& pool, UpdateCheckSetup setup);
  ~UpdateCheck();
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  void start(std::shared_ptr<ChoiceDialog> dialogs);

 private:
  WorkerPool& pool_;
  UpdateCheckSetup setup_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable finished_;
  bool started_ = false;
  bool running_ = false;
};

}  // namespace tessaline
