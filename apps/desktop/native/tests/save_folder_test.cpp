// Where the save dialog opens: the person's documents folder as their desktop names it, then the
// folder they last saved into (kept in their own vault), and never a folder that is gone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "base/base64.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "export/export.hpp"
#include "system/documents_dir.hpp"
#include "vault_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(DocumentsFolder, ReadsTheUserDirsFileAsTheDesktopWritesIt) {
  const fs::path home = "/home/zofia";
  struct Case {
    std::string label, text;
    std::optional<fs::path> folder;
  };
  const std::vector<Case> cases = {
      {"the usual line",
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n",
       home / "Documents"},
      {"a localised name with spaces", "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"",
       home / "Mes documents"},
      {"escaped quotes", R"(XDG_DOCUMENTS_DIR="$HOME/Client \"A\" files")",
       home / "Client \"A\" files"},
      {"an absolute folder, trailing slash dropped", "  XDG_DOCUMENTS_DIR = \"/srv/papers/\"",
       fs::path("/srv/papers")},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"", home},
      {"the last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DOCUMENTS_DIR=\"$HOME/New\"",
       home / "New"},
      {"a relative path is not allowed", "XDG_DOCUMENTS_DIR=\"Documents\"", std::nullopt},
      {"a variable that only begins like HOME", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", std::nullopt},
      {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Documents", std::nullopt},
      {"a comment", "# XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", std::nullopt},
      {"a longer key", "XDG_DOCUMENTS_DIR_OLD=\"$HOME/Documents\"", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(documentsFolderIn(c.text, home), c.folder) << c.label;
}

// Sets an environment variable for one test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SaveFolderTest : public testing::VaultTest {
 protected:
  SaveFolderTest()
      : homeVariable("HOME", (dir.path() / "home").string()),
        configVariable("XDG_CONFIG_HOME", (dir.path() / "home" / ".config").string()) {
    fs::create_directories(papers);
    fs::create_directories(clients);
    fs::create_directories(dir.path() / "home" / ".config");
    std::ofstream(dir.path() / "home" / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    state.dialogs = dialogs;
  }

  // Saves a PDF with the dialog answering `path` (null: cancelled); the folder it opened in.
  Json saveAnswering(const Json& path) {
    dialogs->script(Json::array({Json{{"kind", "save"}, {"path", path}}}));
    call("export_save",
         Json{{"suggestedName", "Lease"},
              {"kind", "pdf"},
              {"contentBase64", base::base64Encode(std::string("%PDF-1.7\n%%EOF\n"))}});
    const Json shown = dialogs->shown();
    return shown.empty() ? Json("no dialog") : shown.back()["folder"];
  }

  ScopedVariable homeVariable;
  ScopedVariable configVariable;
  fs::path papers = dir.path() / "home" / "Papers";
  fs::path clients = dir.path() / "Clients" / "Rao tenancy";
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
};

TEST_F(SaveFolderTest, StartsInTheDocumentsFolderThenWhereThePersonLastSaved) {
  EXPECT_EQ(saveAnswering((clients / "Lease.pdf").string()), Json(papers.string()));
  EXPECT_EQ(sql("select value from settings where key = 'export.last_folder'").rows,
            (std::vector<std::vector<std::string>>{{clients.string()}}));
  EXPECT_EQ(saveAnswering(nullptr), Json(clients.string()));
  // A cancel remembers nothing new.
  EXPECT_EQ(saveAnswering(nullptr), Json(clients.string()));

  // The folder went away: back to the documents folder, and with that gone too, the dialog's own
  // choice rather than a folder that is not there.
  fs::remove_all(dir.path() / "Clients");
  EXPECT_EQ(saveAnswering(nullptr), Json(papers.string()));
  fs::remove_all(papers);
  EXPECT_EQ(saveAnswering(nullptr), Json(nullptr));
}

TEST_F(SaveFolderTest, TheRememberedFolderIsTheHostsOwnAndEachAccountsOwn) {
  saveAnswering((clients / "Lease.pdf").string());
  // The page can neither read nor set where files go.
  EXPECT_EQ(call("setting_read", Json{{"key", "export.last_folder"}}).value,
            testing::vaultFailure("that is not a setting this app keeps"));
  EXPECT_FALSE(call("setting_write", Json{{"key", "export.last_folder"}, {"value", "/tmp"}}).ok);

  // Another person signed in on this computer starts in the documents folder.
  openAccountOf(state, testing::idToken("other", "person-2"));
  EXPECT_EQ(saveAnswering(nullptr), Json(papers.string()));
}

TEST(SaveStartFolder, PrefersTheLastFolderWhileItIsAFolder) {
  testing::TempDir dir;
  const fs::path last = dir.path() / "last";
  const fs::path documents = dir.path() / "documents";
  fs::create_directories(documents);
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_EQ(saveStartFolder(std::nullopt, documents), documents);
  EXPECT_EQ(saveStartFolder(last, documents), documents);
  fs::create_directories(last);
  EXPECT_EQ(saveStartFolder(last, documents), last);
  EXPECT_EQ(saveStartFolder(dir.path() / "file", std::nullopt), std::nullopt);
  EXPECT_EQ(saveStartFolder(fs::path("relative"), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tessaline
