// export_save through the dispatcher with the scripted dialog double: every refusal writes
// nothing and opens no dialog, and a failing write leaves nothing under the chosen name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <future>
#include <sstream>

#include "app_state.hpp"
#include "base/base64.hpp"
#include "bridge/scripted_dialogs.hpp"
#include "commands/dispatcher.hpp"
#include "common/worker_pool.hpp"
#include "export/export.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

// Just enough of each type to be accepted: the Word one is a zip's four opening bytes and then
// plain text. The PDF's length matters too: its 35 bytes encode to 48 characters ending in one
// "=", which the missing padding case below cuts off. With a length divisible by three there would
// be no "=" and that case would send valid base64.
const std::string kPdf = "%PDF-1.7\n1 0 obj\n<<>>\nendobj\n%%EOF\n";
const std::string kDocx = std::string("PK\x03\x04", 4) + "rest of a zip";

// Reads bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Lists every entry directly in the folder, hidden ones too, so a temporary file left behind makes
// a comparison fail. Sorted because directory_iterator promises no order.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ExportSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("tessaline-export-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.dialogs = dialogs;
    // Nobody is signed in and there is no documents folder: the dialog opens where it chooses.
    if (const char* home = std::getenv("HOME")) savedHome = home;
    ::setenv("HOME", (folder / "no-home").c_str(), 1);
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig = config;
    ::unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    if (savedHome) {
      ::setenv("HOME", savedHome->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    if (savedConfig) ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }

  // Sends one export_save and blocks until its reply arrives, which makes the dispatcher's
  // callback look like a plain call. The promise is a local captured by reference, so waiting here
  // is also what keeps it alive for the callback.
  std::pair<bool, Json> save(std::string name, std::string kind, std::string content) {
    std::promise<std::pair<bool, Json>> done;
    auto future = done.get_future();
    dispatcher.dispatch("export_save",
                        Json{{"suggestedName", std::move(name)},
                             {"kind", std::move(kind)},
                             {"contentBase64", std::move(content)}},
                        [&](bool ok, Json value) {
                          done.set_value({ok, std::move(value)});
                        });
    return future.get();
  }

  // The reply expected for a refused or failed save: these share one code and differ only in the
  // message.
  static Json failure(const std::string& message) {
    return Json{{"code", "vault_error"}, {"message", message}};
  }

  fs::path folder;
  std::optional<std::string> savedHome;
  std::optional<std::string> savedConfig;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  AppState state;
  WorkerPool pool{1};
  // Built from state and pool, so it must be declared after them; it is then also destroyed before
  // them.
  Dispatcher dispatcher{state, buildRegistry(), pool};
};

TEST_F(ExportSaveTest, RefusesBadContentBeforeAnyDialogOpens) {
  struct Case {
    std::string label, kind, content, message;
  };
  const std::string pdf = base::base64Encode(kPdf);
  const std::vector<Case> cases = {
      {"a kind other than Word or PDF", "xlsx", base::base64Encode(kDocx),
       "only Word and PDF files can be saved"},
      {"the kind in capitals", "PDF", pdf, "only Word and PDF files can be saved"},
      {"one character over 50 MiB", "pdf", std::string(kMaxExportBase64 + 1, 'A'),
       "the document is too large to save"},
      // Exactly at the limit passes the size check and is read; zeros are then not a PDF.
      {"exactly 50 MiB", "pdf", std::string(kMaxExportBase64, 'A'),
       "the document is not a valid file of that type"},
      {"not base64", "pdf", "%PDF-1.7 not encoded", "the document could not be read"},
      {"base64 without its padding", "pdf", pdf.substr(0, pdf.find('=')),
       "the document could not be read"},
      {"a PDF sent as Word", "docx", pdf, "the document is not a valid file of that type"},
      {"a Word file sent as PDF", "pdf", base::base64Encode(kDocx),
       "the document is not a valid file of that type"},
      {"too short to be a PDF", "pdf", base::base64Encode("%PDF"),
       "the document is not a valid file of that type"},
      {"empty", "docx", "", "the document is not a valid file of that type"},
  };
  for (const Case& c : cases) {
    // A save is scripted, so a dialog that opened by mistake would write the file.
    dialogs->script(Json::array({Json{{"kind", "save"}, {"path", (folder / "out").string()}}}));
    auto [ok, value] = save("Answer", c.kind, c.content);
    EXPECT_FALSE(ok) << c.label;
    EXPECT_EQ(value, failure(c.message)) << c.label;
    EXPECT_EQ(dialogs->shown(), Json::array()) << c.label;
    EXPECT_TRUE(namesIn(folder).empty()) << c.label;
    dialogs = std::make_shared<ScriptedDialogs>();
    state.dialogs = dialogs;
  }
}

TEST_F(ExportSaveTest, MissingArgumentIsAnArgumentError) {
  // Dispatched by hand because save() always sends all three arguments.
  std::promise<std::pair<bool, Json>> done;
  dispatcher.dispatch("export_save", Json{{"suggestedName", "x"}, {"kind", "pdf"}},
                      [&](bool ok, Json value) {
                        done.set_value({ok, std::move(value)});
                      });
  auto [ok, value] = done.get_future().get();
  EXPECT_FALSE(ok);
  // An argument error arrives as a bare string, unlike the code and message object of a failed
  // save.
  EXPECT_EQ(value, Json("invalid args `contentBase64` for command `export_save`: command "
                        "export_save missing required key contentBase64"));
}

TEST_F(ExportSaveTest, WritesTheFileWhereThePersonChose) {
  const fs::path chosen = folder / "Lease review.pdf";
  dialogs->script(Json::array({Json{{"kind", "save"}, {"path", chosen.string()}}}));
  auto [ok, value] = save("Lease review: clause 4/5", "pdf", base::base64Encode(kPdf));
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(value, Json(chosen.string()));
  EXPECT_EQ(readFile(chosen), kPdf);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Lease review.pdf"});
  EXPECT_EQ(dialogs->shown(),
            Json::array({Json{{"kind", "save"},
                              {"title", "Save answer"},
                              {"suggestedName", "Lease review- clause 4-5.pdf"},
                              {"filter", Json{{"name", "PDF"}, {"extensions", {"pdf"}}}},
                              {"folder", nullptr}}}));
}

TEST_F(ExportSaveTest, ReplacesAnExistingFileWhole) {
  const fs::path chosen = folder / "Answer.docx";
  std::ofstream(chosen) << std::string(5000, 'x');
  dialogs->script(Json::array({Json{{"kind", "save"}, {"path", chosen.string()}}}));
  auto [ok, value] = save("Answer", "docx", base::base64Encode(kDocx));
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(readFile(chosen), kDocx);
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Answer.docx"});
}

TEST_F(ExportSaveTest, ChosenNameGetsTheKindsExtensionUnlessItHasIt) {
  struct Case {
    std::string chosen, kind, written;
  };
  const std::vector<Case> cases = {
      {"notes.txt", "pdf", "notes.txt.pdf"},
      {"Brief.PDF", "pdf", "Brief.PDF"},
      {"Brief", "docx", "Brief.docx"},
      {"Brief.pdf", "docx", "Brief.pdf.docx"},
  };
  for (const Case& c : cases) {
    dialogs->script(Json::array({Json{{"kind", "save"}, {"path", (folder / c.chosen).string()}}}));
    auto [ok, value] = save("x", c.kind, base::base64Encode(c.kind == "pdf" ? kPdf : kDocx));
    ASSERT_TRUE(ok) << c.chosen << value;
    EXPECT_EQ(value, Json((folder / c.written).string())) << c.chosen;
    EXPECT_TRUE(fs::is_regular_file(folder / c.written)) << c.chosen;
  }
}

TEST_F(ExportSaveTest, DialogOutcomesOtherThanAPath) {
  struct Case {
    Json answer;
    bool ok;
    Json value;
  };
  const std::vector<Case> cases = {
      {Json{{"kind", "save"}, {"path", nullptr}}, true, nullptr},
      {Json{{"kind", "save"}, {"vanish", true}}, false,
       failure("the save dialog closed unexpectedly")},
      {Json{{"kind", "save"}, {"uri", "sftp://example.org/Answer.pdf"}}, false,
       failure("that location cannot be saved to")},
      {Json{{"kind", "save"}, {"path", "relative/Answer.pdf"}}, false,
       failure("that location cannot be saved to")},
  };
  for (const Case& c : cases) {
    dialogs->script(Json::array({c.answer}));
    auto [ok, value] = save("Answer", "pdf", base::base64Encode(kPdf));
    EXPECT_EQ(ok, c.ok) << c.answer;
    EXPECT_EQ(value, c.value) << c.answer;
    EXPECT_TRUE(namesIn(folder).empty()) << c.answer;
  }
}

TEST(ExportNames, SuggestedNamesAreCleaned) {
  const ExportKind& pdf = *exportKind("pdf");
  struct Case {
    std::string suggested, offered;
  };
  // Forbidden characters become dashes and control characters become spaces; dots and spaces at
  // the ends are then trimmed. So "\x01\x02" turns into blanks, then nothing, and gets the
  // fallback name. \xc2\x85 is one control character in two bytes and gives one space. The 80
  // characters do not include the extension.
  const std::vector<Case> cases = {
      {"Notice to tenant", "Notice to tenant.pdf"},
      {" ... . ", "Tessaline answer.pdf"},
      {"", "Tessaline answer.pdf"},
      {"a/b:c\\d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j.pdf"},
      {"..hidden.", "hidden.pdf"},
      {"line\none\ttab", "line one tab.pdf"},
      {"del\x7f"
       "c1\xc2\x85"
       "end",
       "del c1 end.pdf"},
      {"\x01\x02", "Tessaline answer.pdf"},
      {std::string(100, 'a'), std::string(80, 'a') + ".pdf"},
      // Characters, not bytes: 85 two-byte letters keep 80 of them.
      {[] {
         std::string s;
         // These letters take 170 bytes. A cut at 80 bytes would keep only 40 of them, where 80
         // are expected.
         for (int i = 0; i < 85; ++i) s += "\xc3\xa9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 80; ++i) s += "\xc3\xa9";
         return s + ".pdf";
       }()},
      // Cut at 80, then trimmed again.
      {std::string(79, 'a') + "  tail", std::string(79, 'a') + ".pdf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cleanSuggestedName(c.suggested, pdf), c.offered) << c.suggested;
  EXPECT_EQ(cleanSuggestedName("Memo", *exportKind("docx")), "Memo.docx");
}

// A write that fails part-way (the file size limit stops it) leaves the old file as it was and
// no part of the new one beside it.
TEST_F(ExportSaveTest, FailedWriteLeavesTheOldFileAndNothingElse) {
  const fs::path chosen = folder / "Answer.pdf";
  std::ofstream(chosen) << "old";
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error that writeReplacing can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays as it was, which is what allows an
  // ordinary user to raise the soft one again afterwards.
  struct rlimit small = before;
  // Sixteen bytes of the 4096 fit, so the failure comes after some content has been written and
  // there is a partial file to clean up.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    writeReplacing(chosen, std::vector<std::uint8_t>(4096, 'x'));
  } catch (const base::CodedError& e) {
    message = e.message;
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  // Limit and signal handling belong to the whole process, so both are put back before the checks,
  // whose own output might go to a file.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "the file could not be saved: File too large");
  EXPECT_EQ(readFile(chosen), "old");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Answer.pdf"});
}

TEST_F(ExportSaveTest, UnwritablePlacesReportTheSystemsReason) {
  // A folder in the way of the name: the content is written beside it, and cannot take it.
  fs::create_directories(folder / "Answer.pdf" / "inside");
  dialogs->script(
      Json::array({Json{{"kind", "save"}, {"path", (folder / "Answer.pdf").string()}}}));
  auto [ok, value] = save("Answer", "pdf", base::base64Encode(kPdf));
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, failure("the file could not be saved: Is a directory"));
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Answer.pdf"});
  EXPECT_TRUE(fs::is_directory(folder / "Answer.pdf" / "inside"));

  // A "folder" that is a file.
  std::ofstream(folder / "plain") << "x";
  dialogs->script(
      Json::array({Json{{"kind", "save"}, {"path", (folder / "plain" / "Answer.pdf").string()}}}));
  std::tie(ok, value) = save("Answer", "pdf", base::base64Encode(kPdf));
  EXPECT_EQ(value, failure("the file could not be saved: Not a directory"));
}

// A folder without write permission. The permission is not checked for root, so then the write
// runs in a child that gives up root first.
TEST_F(ExportSaveTest, FolderWithoutWritePermission) {
  const fs::path locked = folder / "locked";
  fs::create_directories(locked);
  // Read and execute without write: the folder can be entered and listed, but no name can be added
  // to it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const std::vector<std::uint8_t> bytes(kPdf.begin(), kPdf.end());
  // Returns the outcome as text instead of throwing, so that the child process can send it through
  // the pipe.
  auto attempt = [&] {
    try {
      writeReplacing(locked / "Answer.pdf", bytes);
      return std::string("written");
    } catch (const base::CodedError& e) {
      return e.message;
    }
  };
  std::string message;
  if (::geteuid() != 0) {
    message = attempt();
  } else {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The child has only the thread that called fork, not the pool's worker. It therefore calls
    // writeReplacing directly, as a dispatched save would wait for a worker that is not there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // The group has to go first: once the user id is given up, the process may no longer change
      // its group. Status 2 tells the parent that root was not given up, so the attempt was never
      // made.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      const std::string m = attempt();
      (void)!::write(pipeFds[1], m.data(), m.size());
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The loop ends when read reports end of file, which needs every write end closed: the
    // parent's own copy above and the child's when it exits.
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Without this a child that failed early would show up only as an empty message.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(message, "the file could not be saved: Permission denied");
  // Looks for leftovers as well as the target: a refused write must not leave a temporary file
  // either.
  EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
}  // namespace tessaline
