// The name recogniser's install against a loopback stand-in of the hub that serves files as
// the hub does (/<name>/resolve/<revision>/<file>) and misbehaves on cue: a tampered file, a
// connection dropped mid-file, a redirect, a refusal, a file that never ends.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "app_state.hpp"
#include "base/coded_error.hpp"
#include "base/hex.hpp"
#include "engine/engine_client.hpp"
#include "recogniser/hub_address.hpp"
#include "recogniser/recogniser_install.hpp"
#include "recogniser/recogniser_link.hpp"
#include "tests/engine_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRevision = "0123456789abcdef0123456789abcdef01234567";

// Gives the digest as 64 lowercase hex characters, the form a manifest entry holds, so the result
// can go straight into one.
std::string sha256Of(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return base::lowercaseHex(std::span<const std::uint8_t>(digest, sizeof digest));
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a content
// mismatch and not as an exception.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces a file that is already there. The stream is a temporary, so it is closed and the bytes
// are written out before the caller's next statement.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

unsigned modeOf(const fs::path& path) {
  // Zeroed first, so that a failed stat yields mode 0, which matches neither 0600 nor 0700 and
  // fails the caller's comparison.
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// What the stand-in does with a request for one file.
enum class Behaviour { serve, tamper, drop, overlong, refuse, hold, redirectAway, redirectHome };

// Requests are answered on the server's threads while the test thread steers and counts, so mutex_
// guards the behaviours, the counters and both hold flags. The served files do not change after
// construction and are read without the lock. A file without a set behaviour is served whole.
class HubStandIn {
 public:
  explicit HubStandIn(std::map<std::string, std::string> files) : files_(std::move(files)) {
    server_.Get(R"(/owner/model/resolve/([0-9a-f]+)/(.+))",
                [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    server_.Get(R"(/elsewhere/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(files_.at(req.matches[1]), "application/octet-stream");
    });
    // The port is bound here, before the thread starts, so base() gives the right address as soon
    // as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~HubStandIn() {
    // Must come first: a handler still waiting in a hold would keep the server thread from
    // finishing, and the join below would never return.
    release();
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Holds for later requests until it is set again. A request reads its behaviour once, on
  // arrival, and the request counters are left as they are.
  void set(const std::string& file, Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviour_[file] = behaviour;
  }
  int requests(const std::string& file) {
    std::lock_guard lock(mutex_);
    // A file that was not asked for counts as 0. Refused and misbehaving answers count too, but a
    // fetch from /elsewhere after a redirect does not.
    return requests_[file];
  }
  // Waits until a held file has sent its first piece.
  void awaitHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    // Stays set, so a hold that comes after a release sends its file without waiting.
    released_ = true;
    changed_.notify_all();
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    const std::string file = req.matches[2];
    Behaviour behaviour;
    {
      std::lock_guard lock(mutex_);
      ++requests_[file];
      // Looks before indexing, so that a file without a set behaviour gets no entry in the map.
      behaviour = behaviour_.count(file) ? behaviour_[file] : Behaviour::serve;
    }
    if (req.matches[1] != kRevision || !files_.count(file)) {
      res.status = 404;
      return;
    }
    const std::string body = files_.at(file);
    switch (behaviour) {
      case Behaviour::serve:
        res.set_content(body, "application/octet-stream");
        break;
      case Behaviour::tamper: {
        std::string changed = body;
        // Flips one bit of the middle byte and leaves the length alone, so the size still agrees
        // with the manifest and the digest has to catch it.
        changed[changed.size() / 2] ^= 0x20;
        res.set_content(changed, "application/octet-stream");
        break;
      }
      case Behaviour::overlong:
        // Adds 17 bytes, and the announced length grows with them: the weights arrive as 3145762
        // bytes where the manifest says 3145745.
        res.set_content(body + "and a little more", "application/octet-stream");
        break;
      case Behaviour::refuse:
        res.status = 403;
        break;
      case Behaviour::redirectAway:
        // The port stays the same and the host differs, so a check that compared ports alone would
        // let this through.
        res.set_redirect("http://127.0.0.2:" + std::to_string(port_) + "/elsewhere/" + file);
        break;
      case Behaviour::redirectHome:
        res.set_redirect("/elsewhere/" + file);
        break;
      case Behaviour::drop:
        // The full length announced, half of it sent, then the connection closed.
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                   // The first call sends half, 1572872 of the weights' 3145745
                                   // bytes. The next call comes with a non-zero offset and returns
                                   // false, which makes the server give up the connection with the
                                   // announced length unmet.
                                   if (offset == 0) sink.write(body.data(), body.size() / 2);
                                   return offset == 0;
                                 });
        break;
      case Behaviour::hold:
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset == 0) {
                                     // The held file must be at least 1024 bytes long; of the
                                     // fixture's three files that is true of the weights alone.
                                     sink.write(body.data(), 1024);
                                     std::unique_lock lock(mutex_);
                                     holding_ = true;
                                     changed_.notify_all();
                                     // Waiting gives up mutex_, so release() can take it to set
                                     // the flag. The rest of the file goes out in the next call,
                                     // from offset 1024.
                                     changed_.wait(lock, [this] { return released_; });
                                     return true;
                                   }
                                   sink.write(body.data() + offset, body.size() - offset);
                                   return true;
                                 });
        break;
    }
  }

  std::map<std::string, std::string> files_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Behaviour> behaviour_;
  std::map<std::string, int> requests_;
  bool holding_ = false;
  bool released_ = false;
};

class RecogniserInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaline-recogniser-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why root_ is taken from the
    // pattern only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Only named here, not created: the install has to make the folders it needs.
    dataDir_ = root_ / "data";
    // Large enough for several progress steps.
    std::string weights(3 * 1024 * 1024 + 17, '\0');
    // Since 131 and 251 share no factor, the values run 0, 131, 11 and so on through 251 different
    // bytes before repeating. That period does not line up with power-of-two chunks, so chunks
    // lost or swapped would change the digest.
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<char>(i * 131 % 251);
    files_ = {{"config.json", R"({"architectures": ["BertForTokenClassification"]})"},
              {"vocab.txt", "[PAD]\n[UNK]\nHarding\nPrice\n"},
              {"model.safetensors", weights}};
    manifest_.name = "owner/model";
    manifest_.revision = kRevision;
    // Listed by hand because files_ would give its own sorted order, with the weights before
    // vocab.txt. The bad-file test needs config.json to be fetched before the weights it spoils.
    for (const char* name : {"config.json", "vocab.txt", "model.safetensors"}) {
      manifest_.files.push_back({name, files_[name].size(), sha256Of(files_[name])});
    }
    hub_ = std::make_unique<HubStandIn>(files_);
    install_ = std::make_unique<RecogniserInstall>(manifest_);
  }
  void TearDown() override {
    hub_.reset();
    std::error_code ec;
    // The error code keeps a failed clean-up from throwing. If SetUp could not make the folder,
    // root_ is empty and nothing is removed.
    fs::remove_all(root_, ec);
  }

  fs::path installed() const { return manifest_.installedDirectory(dataDir_); }
  fs::path staging() const { return installed().string() + ".staging"; }

  // The failure's words of a download that must fail.
  std::string downloadFails() {
    try {
      install_->download(dataDir_, hub_->base(), nullptr);
      // Reached when download returns at all, whether true or false. The failure is not fatal, so
      // the empty string below goes back to the caller, whose search for words then fails as well.
      ADD_FAILURE() << "the download succeeded";
    } catch (const base::CodedError& e) {
      EXPECT_EQ(e.code, kRecogniserFailedCode);
      return e.message;
    }
    return "";
  }

  // Nothing installed, and no half-written file anywhere.
  void expectNothingInstalled() {
    EXPECT_FALSE(fs::exists(installed()));
    // Asks the install itself as well as the disk, since the two answers could differ.
    EXPECT_FALSE(install_->installed(dataDir_));
    std::error_code ec;
    // With the error code, a data folder that does not exist gives an empty walk. Whole, checked
    // files may stay in staging for a retry, so the walk looks for unfinished ones only.
    for (const auto& entry : fs::recursive_directory_iterator(dataDir_, ec)) {
      EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
  }

  fs::path root_;
  fs::path dataDir_;
  std::map<std::string, std::string> files_;
  RecogniserManifest manifest_;
  std::unique_ptr<HubStandIn> hub_;
  std::unique_ptr<RecogniserInstall> install_;
};

TEST_F(RecogniserInstallTest, DownloadsEveryFileCheckedIntoAPrivateFolderWithProgress) {
  std::vector<std::uintmax_t> seen;
  ASSERT_TRUE(install_->download(dataDir_, hub_->base(), [&] {
    const Json now = install_->state(dataDir_);
    // Samples taken during another activity are left out, so the order check below compares
    // download progress alone.
    if (now["activity"] == "downloading") seen.push_back(now["doneBytes"].get<std::uintmax_t>());
  }));
  for (const auto& [name, bytes] : files_) {
    EXPECT_EQ(readFile(installed() / name), bytes) << name;
    EXPECT_EQ(modeOf(installed() / name), 0600u) << name;
  }
  // Climbs from the installed folder to just below the data folder, so every folder in between
  // must be private too. It ends only because the installed folder lies under dataDir_.
  for (fs::path at = installed(); at != dataDir_; at = at.parent_path()) {
    EXPECT_EQ(modeOf(at), 0700u) << at;
  }
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.size(), 4u);  // the weights pass in several steps
  const Json state = install_->state(dataDir_);
  EXPECT_EQ(state["installed"], true);
  EXPECT_EQ(state["activity"], "idle");
  EXPECT_EQ(state["totalBytes"], manifest_.totalBytes());
  EXPECT_EQ(state["problem"], nullptr);
}

TEST_F(RecogniserInstallTest, ABadFileInstallsNothingAndSaysWhy) {
  struct Case {
    Behaviour behaviour;
    std::string words;
  } cases[] = {
      {Behaviour::tamper, "did not match the one Tessaline expects"},
      {Behaviour::overlong, "did not match the one Tessaline expects"},
      {Behaviour::drop, "was interrupted before it finished"},
      {Behaviour::refuse, "(it answered 403)"},
      {Behaviour::redirectAway, "somewhere other than the Hugging Face hub"},
  };
  // The same install is used for all five cases, so each one also shows that a failed attempt does
  // not block the next and that its words replace the earlier problem.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.behaviour));
    hub_->set("model.safetensors", c.behaviour);
    const std::string words = downloadFails();
    EXPECT_NE(words.find(c.words), std::string::npos) << words;
    EXPECT_NE(words.find("Nothing was installed"), std::string::npos) << words;
    expectNothingInstalled();
    EXPECT_EQ(install_->state(dataDir_)["problem"], words);
  }
  // The files checked before the bad one are kept: the retry asks only for the rest.
  EXPECT_EQ(hub_->requests("config.json"), 1);
  hub_->set("model.safetensors", Behaviour::serve);
  ASSERT_TRUE(install_->download(dataDir_, hub_->base(), nullptr));
  // Six downloads have run by now, five failed and one complete, and config.json was still fetched
  // once.
  EXPECT_EQ(hub_->requests("config.json"), 1);
  EXPECT_EQ(readFile(installed() / "model.safetensors"), files_["model.safetensors"]);
  EXPECT_EQ(install_->state(dataDir_)["problem"], nullptr);
}

TEST_F(RecogniserInstallTest, FollowsARedirectOnlyToItsOwnPlace) {
  hub_->set("vocab.txt", Behaviour::redirectHome);
  ASSERT_TRUE(install_->download(dataDir_, hub_->base(), nullptr));
  EXPECT_EQ(readFile(installed() / "vocab.txt"), files_["vocab.txt"]);

  struct Case {
    const char* target;
    bool follows;
  } cases[] = {
      {"https://cdn-lfs.huggingface.co/repos/x", true},
      {"https://cas-bridge.xethub.hf.co/x", true},
      {"https://huggingface.co/api/resolve-cache/x", true},
      {"http://cdn-lfs.huggingface.co/x", false},  // not over https
      {"https://huggingface.co.example.com/x", false},
      {"https://evilhuggingface.co/x", false},
      {"https://example.com/x", false},
      {"http://127.0.0.1:9/elsewhere", false},  // another port of the same host
  };
  // The hub's names count whole or after a dot: cdn-lfs.huggingface.co passes, while
  // evilhuggingface.co merely ends in the same letters and huggingface.co.example.com merely
  // begins with them. The loopback start on port 8 does not make port 9 its own place.
  for (const Case& c : cases) {
    EXPECT_EQ(mayFollowRedirect("http://127.0.0.1:8/", c.target), c.follows) << c.target;
  }
  // A mirror is not one of the hub's hosts, but a redirect that stays on the mirror's own host is
  // followed.
  EXPECT_TRUE(mayFollowRedirect("https://hf-mirror.example/", "https://hf-mirror.example/x"));
}

TEST_F(RecogniserInstallTest, CancelStopsTheDownloadAndKeepsNothingHalfWritten) {
  hub_->set("model.safetensors", Behaviour::hold);
  // Empty until download returns, so a cancelled run (false) can be told from one that gave no
  // result. It is read only after the join, so it needs no lock.
  std::optional<bool> finished;
  std::thread downloading([&] { finished = install_->download(dataDir_, hub_->base(), nullptr); });
  // Makes sure the cancel lands in the middle of a file; without the wait it could come before the
  // download had begun.
  hub_->awaitHeld();
  EXPECT_EQ(install_->state(dataDir_)["activity"], "downloading");
  EXPECT_TRUE(install_->cancel());
  downloading.join();
  EXPECT_EQ(finished, false);
  expectNothingInstalled();
  const Json state = install_->state(dataDir_);
  EXPECT_EQ(state["activity"], "idle");
  // A cancel is the user's choice and is reported by the false result, so it leaves no problem to
  // show.
  EXPECT_EQ(state["problem"], nullptr);
  EXPECT_FALSE(install_->cancel());  // nothing runs any more
}

TEST_F(RecogniserInstallTest, AChosenFolderIsCheckedFileByFile) {
  const fs::path folder = root_ / "usb stick";
  for (const auto& [name, bytes] : files_) writeFile(folder / name, bytes);
  writeFile(folder / "pytorch_model.bin", "never read");

  fs::remove(folder / "vocab.txt");
  try {
    install_->installFrom(dataDir_, folder, nullptr);
    ADD_FAILURE() << "a folder without vocab.txt was taken";
  } catch (const base::CodedError& e) {
    EXPECT_NE(e.message.find("does not hold the name recogniser’s file “vocab.txt”"),
              std::string::npos)
        << e.message;
  }
  // The length stays the same, so comparing sizes would miss the change and the digest has to
  // tell.
  writeFile(folder / "vocab.txt", "[PAD]\n[UNK]\nHarding\nPrise\n");  // same size, one letter off
  try {
    install_->installFrom(dataDir_, folder, nullptr);
    ADD_FAILURE() << "a changed vocab.txt was taken";
  } catch (const base::CodedError& e) {
    EXPECT_NE(e.message.find("“vocab.txt” in the folder you chose is not the one"),
              std::string::npos)
        << e.message;
  }
  // Checked after both refusals: config.json was good each time, yet a folder with one bad file
  // installs none of it.
  expectNothingInstalled();

  writeFile(folder / "vocab.txt", files_["vocab.txt"]);
  ASSERT_TRUE(install_->installFrom(dataDir_, folder, nullptr));
  EXPECT_TRUE(install_->installed(dataDir_));
  // Only files the manifest names are taken over; others in the folder are ignored without an
  // error.
  EXPECT_FALSE(fs::exists(installed() / "pytorch_model.bin"));
}

TEST(RecogniserManifest, TakesOnlyNamesSafeForAPathAndAnAddress) {
  // A well-formed digest, so that a refusal below comes from the name, revision or file under
  // test.
  const std::string sha(64, 'a');
  auto manifest = [&](const std::string& name, const std::string& revision,
                      const std::string& file) {
    return Json{{"name", name},
                {"revision", revision},
                {"files", Json::array({{{"name", file}, {"size", 3}, {"sha256", sha}}})}};
  };
  const std::string rev(40, 'b');
  EXPECT_TRUE(readRecogniserManifest(manifest("dslim/bert-base-NER", rev, "model.safetensors")));
  // Each entry breaks one rule: the name is exactly two parts and neither may be a dot path, the
  // revision is 40 lowercase hex digits, and a file name is not empty, has no slash and does not
  // start with a dot.
  for (const Json& bad :
       {manifest("../etc", rev, "x"), manifest("owner/..", rev, "x"), manifest("owner", rev, "x"),
        manifest("a/b/c", rev, "x"), manifest("owner/model", "main", "x"),
        manifest("owner/model", std::string(40, 'B'), "x"), manifest("owner/model", rev, "../x"),
        manifest("owner/model", rev, ".x"), manifest("owner/model", rev, "sub/x"),
        manifest("owner/model", rev, "")}) {
    EXPECT_FALSE(readRecogniserManifest(bad)) << bad.dump();
  }
  // Each entry is valid alone; it is the repeated file name that gets the manifest refused.
  Json twice = manifest("owner/model", rev, "x");
  twice["files"].push_back(twice["files"][0]);
  EXPECT_FALSE(readRecogniserManifest(twice));
  // The built-in one is whole and names only safetensors weights.
  const RecogniserManifest& builtIn = recogniserManifest();
  EXPECT_GT(builtIn.totalBytes(), 0u);
  for (const ModelFile& f : builtIn.files) {
    EXPECT_FALSE(f.name.ends_with(".bin") || f.name.ends_with(".pt") || f.name.ends_with(".pkl") ||
                 f.name.ends_with(".py"))
        << f.name;
  }
}

TEST(HubAddress, TheTestAddressIsTakenOnlyWithTheTestSwitches) {
  std::map<std::string, const char*> env;
  // Answers null for an unset name, as getenv does, so the test can change variables without
  // touching the process's own environment.
  auto lookup = [&](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second;
  };
  EXPECT_EQ(hubBaseUrl(lookup, true), "https://huggingface.co");
  env["TESSALINE_HUB_BASE_URL"] = "http://127.0.0.1:4000/";
  // The trailing slash is dropped, so that joining a path to the base does not give a double one.
  EXPECT_EQ(hubBaseUrl(lookup, true), "http://127.0.0.1:4000");
  EXPECT_EQ(hubBaseUrl(lookup, false), "https://huggingface.co");
  env["HF_ENDPOINT"] = "https://hf-mirror.example";
  // The test address is still set here; with the switch off it is passed over and the https mirror
  // is used.
  EXPECT_EQ(hubBaseUrl(lookup, false), "https://hf-mirror.example");
  env["HF_ENDPOINT"] = "http://hf-mirror.example";  // never in the clear across the network
  // An unencrypted mirror is not an error: the choice falls back to the hub itself.
  EXPECT_EQ(hubBaseUrl(lookup, false), "https://huggingface.co");
  EXPECT_EQ(hubFileUrl("https://huggingface.co", "dslim/bert-base-NER", kRevision, "vocab.txt"),
            std::string("https://huggingface.co/dslim/bert-base-NER/resolve/") + kRevision +
                "/vocab.txt");
}

class RecogniserGreeting : public engine_testing::EngineFixture {};

TEST_F(RecogniserGreeting, EveryEngineStartedIsPointedAtTheInstalledModelFirst) {
  installBesideExecutable();
  state_->dataDir = root_ / "data";
  state_->engine.setGreeting(recogniserGreeting(state_->recogniser, state_->dataDir));
  // Not installed: the engine hears nothing of it, and the page is not told of it.
  EXPECT_EQ(request("heard")["heard"].size(), 1u);
  tellRunningEngine(state_->engine, state_->recogniser, state_->dataDir);
  EXPECT_EQ(request("heard")["heard"].size(), 2u);

  // Installed (files of the right sizes; the engine reads them, the host only finds them): the
  // running engine is told, and so is the next one started, before anything else. The fake
  // engine refuses the method, and that costs the request nothing.
  const fs::path folder = recogniserManifest().installedDirectory(*state_->dataDir);
  fs::create_directories(folder);
  for (const ModelFile& f : recogniserManifest().files) {
    // Creates the file empty, then stretches it to the listed size, so the full size is there
    // without real weights being written.
    std::ofstream(folder / f.name).close();
    fs::resize_file(folder / f.name, f.size);
  }
  tellRunningEngine(state_->engine, state_->recogniser, state_->dataDir);
  const Json load = {{"method", "recogniser.load"}, {"params", {{"directory", folder.string()}}}};
  // Entries 0 and 1 are the two earlier questions, so the load is third, ahead of the question
  // asking now.
  EXPECT_EQ(request("heard")["heard"][2], load);

  // Ends the engine process, so this request fails. The next one starts a new engine whose list
  // begins again, with the greeting's load first and the question second.
  failure("exit");
  const Json heard = request("heard")["heard"];
  // Fatal on purpose: the lines below index both entries.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], load);
  EXPECT_EQ(heard[1]["method"], "heard");
}

}  // namespace
}  // namespace tessaline
