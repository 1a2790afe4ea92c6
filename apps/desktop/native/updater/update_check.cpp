#include "updater/update_check.hpp"

#include <stdlib.h>

#include <chrono>
#include <optional>

#include "common/worker_pool.hpp"
#include "updater/archive_install.hpp"
#include "updater/download.hpp"
#include "updater/minisign.hpp"
#include "updater/update_feed.hpp"

namespace tessaline {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxFeedBytes = 1u << 20;
// The same cap binds the download and the file read during verification.
constexpr std::uintmax_t kMaxArchiveBytes = 1ull << 30;

// The person's answer to the prompt, or nullopt when the program quit first.
std::optional<bool> ask(ChoiceDialog& dialogs, const std::string& version,
                        const std::atomic<bool>& cancelled) {
  struct Answer {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<bool> value;
  };
  // Shared with the callback, because the person may answer after a cancelled check has already
  // left this function.
  auto answer = std::make_shared<Answer>();
  dialogs.choose(kUpdatePromptTitle, updatePromptMessage(version), kUpdateInstallButton,
                 kUpdateLaterButton, [answer](bool install) {
                   std::lock_guard lock(answer->mutex);
                   answer->value = install;
                   answer->given.notify_all();
                 });
  std::unique_lock lock(answer->mutex);
  while (!answer->value && !cancelled) {
    // Setting `cancelled` wakes nobody here, so the wait is cut into 200 ms slices to notice it.
    answer->given.wait_for(lock, std::chrono::milliseconds(200));
  }
  return answer->value;
}

// A fresh folder beside the install for the download and the unpacked version, removed when
// the check ends, whatever the outcome.
class Staging {
 public:
  explicit Staging(const fs::path& beside) {
    // mkdtemp replaces the X's in place and creates the folder under that unique name. On failure
    // path_ stays empty, which the caller must test.
    std::string pattern = (beside / ".tessaline-update-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Staging() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, as a destructor should
    // not throw.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::string updatePromptMessage(const std::string& version) {
  return "Tessaline " + version +
         " is ready to install. Your documents, chats and settings stay as they are.";
}

UpdateOutcome runUpdateCheck(const UpdateCheckSetup& setup, const std::atomic<bool>& cancelled) {
  // Where the system's package manager put the program, updates come through it: nothing is
  // offered that could not be installed.
  const auto folder = personalInstallFolder(setup.executableDir);
  if (!folder) return UpdateOutcome::NotPersonalInstall;
  const auto key = parseMinisignPublicKey(setup.settings.publicKey);
  if (setup.settings.endpoint.empty() || !key) return UpdateOutcome::NoFeed;

  const auto body = fetchText(setup.settings.endpoint, kMaxFeedBytes, cancelled);
  if (cancelled) return UpdateOutcome::Cancelled;
  if (!body) return UpdateOutcome::FeedFailed;
  const auto offer = parseUpdateFeed(*body);
  const auto signature = offer ? parseMinisignSignature(offer->signature) : std::nullopt;
  if (!offer || !signature) return UpdateOutcome::FeedFailed;
  if (!isNewer(*offer, setup.runningVersion)) return UpdateOutcome::UpToDate;
  // The feed's version is not signed, the trusted comment is: it must name exactly the version
  // offered (a pre-release label or build suffix included) before the person is even asked.
  if (!verifyTrustedComment(*signature, *key) ||
      signature->trustedComment != signedOfferComment(offer->version)) {
    return UpdateOutcome::OfferNotSigned;
  }

  const auto install = ask(*setup.dialogs, offer->version, cancelled);
  if (!install) return UpdateOutcome::Cancelled;
  if (!*install) return UpdateOutcome::Later;

  {
    Staging staging(folder->parent_path());
    if (staging.path().empty()) return UpdateOutcome::InstallFailed;
    const fs::path archive = staging.path() / "update.tar.gz";
    if (!fetchToFile(offer->url, archive, kMaxArchiveBytes, cancelled)) {
      return cancelled ? UpdateOutcome::Cancelled : UpdateOutcome::DownloadFailed;
    }
    if (!verifyMinisign(archive, *signature, *key, kMaxArchiveBytes)) {
      return UpdateOutcome::SignatureRejected;
    }
    if (cancelled) return UpdateOutcome::Cancelled;
    if (!installArchive(archive, *folder, staging.path())) return UpdateOutcome::InstallFailed;
  }  // the previous version goes with the staging folder
  setup.restart(*folder / kInstalledProgram);
  return UpdateOutcome::Restarted;
}

UpdateCheck::UpdateCheck(WorkerPool& pool, UpdateCheckSetup setup)
    : pool_(pool), setup_(std::move(setup)) {}

UpdateCheck::~UpdateCheck() {
  // Set before waiting, or an open prompt could hold up the quit until it is answered.
  cancelled_ = true;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return !running_; });
}

void UpdateCheck::start(std::shared_ptr<ChoiceDialog> dialogs) {
  {
    std::lock_guard lock(mutex_);
    if (started_ || !dialogs) return;
    // running_ is set before the post, so a destructor that runs before the worker begins still
    // waits for it.
    started_ = running_ = true;
    setup_.dialogs = std::move(dialogs);
  }
  pool_.post([this] {
    runUpdateCheck(setup_, cancelled_);
    // Notifying under the lock keeps the destructor from returning, and finished_ from being
    // destroyed, while notify_all is still running.
    std::lock_guard lock(mutex_);
    running_ = false;
    finished_.notify_all();
  });
}

}  // namespace tessaline
