// The update check against the stand-in's feed: what is offered, what is installed, what is
// left alone; and the real program in serve mode, restarted into the version it installed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "bridge/scripted_dialogs.hpp"
#include "common/worker_pool.hpp"
#include "tests/child_with_first_line.hpp"
#include "tests/own_key_fixture.hpp"
#include "tests/update_fixture.hpp"
#include "updater/update_check.hpp"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

// Polls until `done` holds or 20 seconds pass.
template <typename Done>
bool eventually(Done done) {
  // The 20 seconds count only the pauses, 400 of 50 ms; time spent inside `done`, such as an HTTP
  // call, comes on top.
  for (int i = 0; i < 400; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  // One last look, so that a condition that came true during the final pause still counts.
  return done();
}

// A socket bound to a free loopback port, listening when asked; its port is returned.
int loopbackSocket(bool listening, int& port) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so `sin_port` is 0 and the system picks a free port at `bind`.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  // Bound without `listen`, the port is held but takes no connections.
  if (bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      (listening && listen(sock, 4) != 0)) {
    throw std::runtime_error("no loopback socket");
  }
  // The port the system picked is known only to the socket, so it is read back and turned from
  // network to host byte order.
  getsockname(sock, reinterpret_cast<sockaddr*>(&at), &length);
  port = ntohs(at.sin_port);
  return sock;
}

// The keys, the feed folder and its server are made once and shared by the whole suite; the
// install, the report and the dialogs are new for each test. `latest.json` therefore outlives the
// test that wrote it, and a test that needs an offer has to publish its own first.
class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared = new TempDir();
    ours = new SigningKey(makeKey(shared->path(), "ours"));
    theirs = new SigningKey(makeKey(shared->path(), "theirs"));
    fs::create_directories(shared->path() / "updates");
    standin = new Standin({"--updates", (shared->path() / "updates").string()});
  }
  // The server goes before the temporary folder it serves files from.
  static void TearDownTestSuite() {
    delete standin;
    delete ours;
    delete theirs;
    delete shared;
  }

  void SetUp() override {
    // "Apps" holds nothing but the install, so `besideInstall` can expect exactly one name there
    // and anything an update leaves behind shows up.
    install = root.path() / "Apps" / "tessaline";
    report = root.path() / "report.txt";
    makeInstall(install, "0.1.2", report);
  }

  // This and `address` are static, so the case tables can call them from lambdas that capture
  // nothing.
  static fs::path updates() { return shared->path() / "updates"; }
  static std::string address(const std::string& name) {
    return "http://127.0.0.1:" + std::to_string(standin->port()) + "/updates/" + name;
  }

  // Publishes `archive` as version `version` in the feed, signed as given.
  void publish(const std::string& version, const fs::path& archive, const std::string& signature) {
    const std::string name = archive.filename().string();
    // An archive already in the feed folder is not copied onto itself. Overwriting matters because
    // some tests publish the same archive several times under one name.
    if (archive != updates() / name)
      fs::copy_file(archive, updates() / name, fs::copy_options::overwrite_existing);
    writeText(updates() / "latest.json", feed(version, address(name), signature));
  }
  fs::path newArchive(const std::string& version) {
    return makeArchive(root.path(), version, report);
  }
  // The feed offers `version`, in an archive signed with the configured key.
  void publishSigned(const std::string& version) {
    const fs::path archive = newArchive(version);
    // The trusted comment names the same version as the feed, for example "tessaline 0.1.3" for
    // 0.1.3; without that match the offer is refused as `OfferNotSigned`.
    publish(version, archive, sign(archive, *ours, "tessaline " + version));
  }

  // Describes a run of 0.1.2 from the test's install. The restart hook notes the program and runs
  // it as a child, so the test process itself is not replaced. The hook holds `this`, so a check
  // must end before the fixture does.
  UpdateCheckSetup setup() {
    return UpdateCheckSetup{{address("latest.json"), ours->configured()},
                            *parseSemanticVersion("0.1.2"),
                            install / "bin",
                            dialogs,
                            [this](const fs::path& program) {
                              restartedAs = program;
                              sh(quoted(program) + " --after-update");
                            }};
  }
  // Runs the whole check on the calling thread, so an answer to its prompt has to be scripted
  // beforehand.
  UpdateOutcome check() {
    std::atomic<bool> cancelled{false};
    return runUpdateCheck(setup(), cancelled);
  }

  // The version the install's program reports when started.
  std::string installedVersion() {
    // Starting the program rewrites the report, so a test that wants the arguments of an earlier
    // start must read the report before calling this. The version is the text before the first
    // space: "0.1.3 --after-update" gives "0.1.3".
    sh(quoted(install / kInstalledProgram));
    return readText(report).substr(0, readText(report).find(' '));
  }
  // Nothing is left beside the install but the install itself.
  std::vector<std::string> besideInstall() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(install.parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static inline TempDir* shared = nullptr;
  static inline SigningKey* ours = nullptr;
  static inline SigningKey* theirs = nullptr;
  static inline Standin* standin = nullptr;
  TempDir root;
  fs::path install;
  fs::path report;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  // Stays empty unless the restart hook ran.
  std::optional<fs::path> restartedAs;
};

TEST_F(UpdateCheckTest, ANewerSignedVersionIsOfferedInstalledAndStarted) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "pre-hashed signature");
    // Each round has its own version, so the second cannot pass on what the first one installed or
    // reported.
    const std::string version = legacy ? "0.1.4" : "0.1.3";
    const fs::path archive = newArchive(version);
    publish(version, archive, sign(archive, *ours, "tessaline " + version, legacy));
    dialogs->script(Json::array({{{"kind", "choice"}, {"answer", true}}}));

    ASSERT_EQ(check(), UpdateOutcome::Restarted);
    const Json shown = dialogs->shown();
    // The dialogs keep their record across rounds: one prompt after the first, two after the
    // second, the newest at the back.
    ASSERT_EQ(shown.size(), legacy ? 2u : 1u);
    EXPECT_EQ(shown.back(),
              (Json{{"kind", "choice"},
                    {"title", "Update available"},
                    {"message", "Tessaline " + version +
                                    " is ready to install. Your documents, chats and settings "
                                    "stay as they are."},
                    {"buttons", {"Install and restart", "Later"}}}));
    EXPECT_EQ(restartedAs, install / "bin" / "tessaline");
    // Read before `installedVersion`, which starts the program again without the argument and
    // replaces this text.
    EXPECT_EQ(readText(report), version + " --after-update\n");
    EXPECT_EQ(installedVersion(), version);
    EXPECT_EQ(besideInstall(), std::vector<std::string>{"tessaline"});
    // The next start runs the new version; the check runs from it again.
    makeInstall(install, "0.1.2", report);
  }
}

TEST_F(UpdateCheckTest, ABadDownloadInstallsNothingAndShowsNothingAfterConsent) {
  const fs::path good = newArchive("0.1.3");
  const std::string comment = "tessaline 0.1.3";
  // Covers the complete archive. The truncated case reuses it, so the signature no longer fits the
  // bytes that are downloaded.
  const std::string goodSignature = sign(good, *ours, comment);

  const fs::path truncated = root.path() / "truncated.tar.gz";
  writeText(truncated, readText(good).substr(0, fs::file_size(good) / 2));
  const fs::path corrupt = root.path() / "corrupt.tar.gz";
  writeText(corrupt, "this is not a gzip-compressed tar");
  // A signed archive whose entries climb out of the folder they are unpacked into.
  const fs::path climbing = root.path() / "climbing.tar.gz";
  writeText(root.path() / "escape" / "bin" / "tessaline", "#!/bin/sh\n");
  // The transform puts the prefix before each name, so "bin/tessaline" is stored as
  // "tessaline/../../bin/tessaline". Unpacked in "Apps", that would land in "bin" under the test's
  // root; unpacked one folder deeper, in "Apps/bin".
  sh("tar -czf " + quoted(climbing) + " -C " + quoted(root.path() / "escape") +
     " --transform 's,^,tessaline/../../,' bin");
  // A signed archive that is no per-person install (no program).
  const fs::path empty = root.path() / "empty.tar.gz";
  fs::create_directories(root.path() / "empty" / "tessaline" / "share");
  sh("tar -czf " + quoted(empty) + " -C " + quoted(root.path() / "empty") + " tessaline");

  struct Case {
    const char* name;
    fs::path archive;
    std::string signature;
    UpdateOutcome outcome;
  };
  // All four carry the trusted comment "tessaline 0.1.3" and are offered as 0.1.3, so each gets as
  // far as the prompt. The last three are signed over their own bytes, so they pass the signature
  // and must be stopped by the installation itself.
  const Case cases[] = {
      {"truncated download", truncated, goodSignature, UpdateOutcome::SignatureRejected},
      {"corrupt archive", corrupt, sign(corrupt, *ours, comment), UpdateOutcome::InstallFailed},
      {"entries outside the folder", climbing, sign(climbing, *ours, comment),
       UpdateOutcome::InstallFailed},
      {"no program inside", empty, sign(empty, *ours, comment), UpdateOutcome::InstallFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.1.3", c.archive, c.signature);
    dialogs->script(Json::array({{{"kind", "choice"}, {"answer", true}}}));
    EXPECT_EQ(check(), c.outcome);
    EXPECT_FALSE(restartedAs);
    EXPECT_EQ(installedVersion(), "0.1.2");
    EXPECT_EQ(besideInstall(), std::vector<std::string>{"tessaline"});
    // Catches entries that climbed two folders up from "Apps/tessaline"; the line above catches
    // those that stopped in "Apps".
    EXPECT_FALSE(fs::exists(root.path() / "bin"));
  }
  // The only thing shown in all of it: the prompt that asked for consent.
  for (const Json& dialog : dialogs->shown()) EXPECT_EQ(dialog["kind"], "choice");
}

TEST_F(UpdateCheckTest, AnOfferIsTakenOnlyUnderTheVersionItsArchiveWasSignedAs) {
  // Archives the makers really signed, each offered under a version it was not signed as: the
  // feed's own number is not covered by the signature, the trusted comment is.
  const fs::path old = newArchive("0.1.0");
  const fs::path release = newArchive("0.1.3");
  struct Case {
    const char* name;
    std::string offered;
    fs::path archive;
    std::string signature;
  };
  const Case cases[] = {
      {"an old build offered as new", "9.9.9", old, sign(old, *ours, "tessaline 0.1.0")},
      {"a pre-release label over a release", "0.1.3", release,
       sign(release, *ours, "tessaline 0.1.3-rc.1")},
      {"a release number over a pre-release", "0.1.3-rc.1", release,
       sign(release, *ours, "tessaline 0.1.3")},
      {"a build suffix the signature lacks", "0.1.3+linux", release,
       sign(release, *ours, "tessaline 0.1.3")},
      {"another product", "0.1.3", release, sign(release, *ours, "tessaline-server 0.1.3")},
      {"no product named", "0.1.3", release, sign(release, *ours, "0.1.3")},
      {"a comment naming no version", "0.1.3", release, sign(release, *ours, "tessaline build")},
      {"signed by another key", "0.1.3", release, sign(release, *theirs, "tessaline 0.1.3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish(c.offered, c.archive, c.signature);
    // A yes is ready although no prompt should come: an offer wrongly let through would be
    // accepted and installed, and the checks below would show it.
    dialogs->script(Json::array({{{"kind", "choice"}, {"answer", true}}}));
    // Refused before the person is asked, so before anything is downloaded or unpacked.
    EXPECT_EQ(check(), UpdateOutcome::OfferNotSigned);
    EXPECT_EQ(dialogs->shown(), Json::array());
    EXPECT_FALSE(restartedAs);
    EXPECT_EQ(installedVersion(), "0.1.2");
    EXPECT_EQ(besideInstall(), std::vector<std::string>{"tessaline"});
  }
  // The same old archive under its own number is simply not newer.
  publish("0.1.0", old, sign(old, *ours, "tessaline 0.1.0"));
  // Feed and trusted comment now agree on 0.1.0, so the offer gets past the signature and is
  // turned down only because 0.1.2 is already running.
  EXPECT_EQ(check(), UpdateOutcome::UpToDate);
}

TEST_F(UpdateCheckTest, NothingIsShownWithoutANewerVersionOrAFeed) {
  publishSigned("0.1.3");
  // A port that was just free: nothing listens there.
  int closedPort = 0;
  // Binding finds a port number and closing gives it back, so a connection to it is refused at
  // once.
  close(loopbackSocket(false, closedPort));

  struct Case {
    const char* name;
    std::function<void(UpdateCheckSetup&)> change;
    UpdateOutcome outcome;
  };
  // The last case deletes a file from the install itself, which a fresh `setup()` does not bring
  // back, so cases that need a per-person install must stay above it.
  const Case cases[] = {
      {"same version", [](auto& s) { s.runningVersion = *parseSemanticVersion("0.1.3"); },
       UpdateOutcome::UpToDate},
      {"older version", [](auto& s) { s.runningVersion = *parseSemanticVersion("0.2.0"); },
       UpdateOutcome::UpToDate},
      {"unreachable feed",
       [&](auto& s) {
         s.settings.endpoint = "http://127.0.0.1:" + std::to_string(closedPort) + "/latest.json";
       },
       UpdateOutcome::FeedFailed},
      {"feed missing", [](auto& s) { s.settings.endpoint = address("none.json"); },
       UpdateOutcome::FeedFailed},
      {"no feed built in", [](auto& s) { s.settings.endpoint.clear(); }, UpdateOutcome::NoFeed},
      {"installed by the system", [&](auto&) { fs::remove(install / kInstallKindFile); },
       UpdateOutcome::NotPersonalInstall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so a changed version or endpoint does not carry over to the next.
    UpdateCheckSetup s = setup();
    c.change(s);
    std::atomic<bool> cancelled{false};
    EXPECT_EQ(runUpdateCheck(s, cancelled), c.outcome);
    EXPECT_EQ(dialogs->shown(), Json::array());
    EXPECT_FALSE(restartedAs);
  }
}

TEST_F(UpdateCheckTest, LaterIsNotAskedAgainInTheSameRun) {
  publishSigned("0.1.3");
  // Two workers, so a second check could run even while the first still holds one.
  WorkerPool pool(2);
  UpdateCheck updateCheck(pool, setup());
  updateCheck.start(dialogs);
  // No answer is scripted yet, so the prompt stays open until the test has seen it.
  ASSERT_TRUE(eventually([&] { return dialogs->shown().size() == 1; }));
  dialogs->script(Json::array({{{"kind", "choice"}, {"answer", false}}}));
  updateCheck.start(dialogs);
  // A prompt that must not come cannot be waited for; this pause gives a wrongful second one time
  // to appear.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(dialogs->shown().size(), 1u);
  EXPECT_FALSE(restartedAs);
  EXPECT_EQ(installedVersion(), "0.1.2");
}

TEST_F(UpdateCheckTest, QuittingWithThePromptOpenEndsTheCheck) {
  publishSigned("0.1.3");
  // Declared outside the block, so the pool is still there while the check is being destroyed.
  WorkerPool pool(1);
  {
    UpdateCheck updateCheck(pool, setup());
    updateCheck.start(dialogs);
    ASSERT_TRUE(eventually([&] { return dialogs->shown().size() == 1; }));
  }  // returns although nobody answered
  EXPECT_FALSE(restartedAs);
}

// The real program, run from a per-person install in serve mode: the check starts after the
// vault opens, the prompt is answered through the scripted dialogs, and the process is
// replaced by the installed version with the same arguments.
class ServedHost {
 public:
  ServedHost(const fs::path& program, const fs::path& dataHome, const std::string& endpoint,
             const std::string& key) {
    std::vector<std::string> environment = environmentWithout("TESSALINE_");
    // The inherited entry goes first, so the child sees one `XDG_DATA_HOME` and keeps its data
    // inside the test's folder.
    std::erase_if(environment,
                  [](const std::string& v) { return v.starts_with("XDG_DATA_HOME="); });
    environment.push_back("XDG_DATA_HOME=" + dataHome.string());
    environment.push_back("TESSALINE_UPDATE_ENDPOINT=" + endpoint);
    environment.push_back("TESSALINE_UPDATE_PUBLIC_KEY=" + key);
    // Port 0 lets the system choose, so the real port and the token have to be read from the first
    // line the program prints.
    StartedChild child =
        startWithFirstLine({program.string(), "--serve", "127.0.0.1:0"}, environment, 60000);
    pid_ = child.pid;
    const std::string& line = child.firstLine;
    const std::size_t port = line.find("127.0.0.1:");
    const std::size_t token = line.find("token=");
    if (port == std::string::npos || token == std::string::npos) {
      throw std::runtime_error("the host did not start: " + line);
    }
    port_ = std::stoi(line.substr(port + 10));
    token_ = line.substr(token + 6, 64);
  }
  ~ServedHost() {
    // `exitStatus` sets `pid_` to -1 once it has collected the process. The guard is essential:
    // `kill` with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    // Replacing the program keeps the process id, so this also reaches the version it restarted
    // into.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  // A failed request gives a null value, not an empty array. Its size is 0, so polling simply goes
  // on, while a comparison with `Json::array()` holds only if the host really answered.
  Json dialogs() {
    httplib::Client client("127.0.0.1", port_);
    auto result = client.Get("/test/dialogs", {{"x-tessaline-token", token_}});
    return result && result->status == 200 ? Json::parse(result->body) : Json();
  }
  bool answer(bool install) {
    httplib::Client client("127.0.0.1", port_);
    const Json answers = Json::array({{{"kind", "choice"}, {"answer", install}}});
    auto result = client.Post("/test/dialogs", {{"x-tessaline-token", token_}}, answers.dump(),
                              "application/json");
    return result && result->status == 200;
  }
  // The exit status once the process (by then the restarted program) has ended.
  std::optional<int> exitStatus() {
    int status = 0;
    // `WNOHANG` makes this return 0 while the process runs, so it can be polled. An end by signal
    // is reported as -1, which no normal exit status can be.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

TEST_F(UpdateCheckTest, TheServedProgramRestartsIntoTheInstalledVersion) {
  // The real program replaces the small reporting one in the install, while the published archive
  // still holds a reporting one; only the new version can write the report read below.
  fs::copy_file(fs::path(TESSALINE_BIN_DIR) / "tessaline", install / kInstalledProgram,
                fs::copy_options::overwrite_existing);
  publishSigned("0.1.3");

  ServedHost host(install / kInstalledProgram, root.path() / "data", address("latest.json"),
                  ours->configured());
  ASSERT_TRUE(eventually([&] { return host.dialogs().size() == 1; }));
  EXPECT_EQ(host.dialogs()[0]["title"], "Update available");
  ASSERT_TRUE(host.answer(true));

  // The installed version writes its report and ends, so once the process has exited the report is
  // complete.
  ASSERT_TRUE(eventually([&] { return host.exitStatus().has_value(); }));
  // The address is passed on as it was given, with port 0, not the port the first run was
  // listening on.
  EXPECT_EQ(readText(report), "0.1.3 --serve 127.0.0.1:0\n");
  EXPECT_EQ(besideInstall(), std::vector<std::string>{"tessaline"});
}

TEST_F(UpdateCheckTest, AFeedThatNeverAnswersDoesNotHoldUpStartUp) {
  fs::copy_file(fs::path(TESSALINE_BIN_DIR) / "tessaline", install / kInstalledProgram,
                fs::copy_options::overwrite_existing);
  // A listener that takes the connection and never replies.
  int port = 0;
  // The system completes connections for a listening socket even though `accept` is never called,
  // so the check connects and then waits for a reply.
  const int silent = loopbackSocket(true, port);
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port) + "/updates/latest.json";

  {
    // The host serves calls while its check waits on the feed, and shows nothing.
    ServedHost host(install / kInstalledProgram, root.path() / "data", endpoint,
                    ours->configured());
    // An empty array, not null: the host has answered and has no dialog to show.
    EXPECT_EQ(host.dialogs(), Json::array());
    EXPECT_FALSE(host.exitStatus());
  }
  // Closed only after the host is gone; closing sooner would break the connection, and the feed
  // would fail instead of staying silent.
  close(silent);
}

}  // namespace
}  // namespace tessaline::testing
