#include "system/installation_identity.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/command_error.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(OsRelease, ReadsPrettyName) {
  EXPECT_EQ(
      prettyNameFromOsRelease("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
      "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(prettyNameFromOsRelease("PRETTY_NAME=Plain\n"), "Plain");
  EXPECT_EQ(prettyNameFromOsRelease("NAME=x\n"), std::nullopt);
}

TEST(UuidForms, AcceptsTheFourFormsInEitherCase) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  for (const std::string form :
       {"0f8fad5bd9cb469fa16570867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E",
        "{0f8fad5b-d9cb-469f-a165-70867728950e}", "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e",
        "URN:UUID:0F8FAD5B-D9CB-469F-A165-70867728950E",
        "  {0F8FAD5B-D9CB-469F-A165-70867728950E}\n"}) {
    EXPECT_EQ(parseUuid(form), id) << form;
  }
  // Near misses: a last group one digit short, an underscore for a hyphen, braces round digits
  // without hyphens, and a g, which is no hex digit.
  for (const std::string bad :
       {"hello", "0f8fad5b-d9cb-469f-a165-70867728950", "", "0f8fad5b-d9cb-469f-a165_70867728950e",
        "{0f8fad5bd9cb469fa16570867728950e}", "0f8fad5bd9cb469fa16570867728950g"}) {
    EXPECT_EQ(parseUuid(bad), std::nullopt) << bad;
  }
}

class InstallationIdFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is only named here, not created, so a test can begin with the folder missing.
    dir = fs::temp_directory_path() /
          ("tessaline-id-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string read() {
    std::ifstream in(dir / "installation-id", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
};

TEST_F(InstallationIdFile, AFreshComputerGetsOneIdKeptAcrossCalls) {
  Json first = installationIdentity(dir / "nested");
  dir = dir / "nested";
  Json second = installationIdentity(dir);
  EXPECT_EQ(first["installationId"], second["installationId"]);
  const std::string id = first["installationId"];
  EXPECT_EQ(read(), id);
  EXPECT_EQ(parseUuid(id), id);
  // Index 14 starts the third group (8 + 1 + 4 + 1 characters come before it), where a UUID
  // carries its version; 4 marks a random one.
  EXPECT_EQ(id[14], '4');
  EXPECT_EQ(first["platform"], "linux");
  EXPECT_EQ(first["appVersion"], "0.1.2");
  // The order counts and is not alphabetical, so a Json object that sorted its keys would fail
  // here.
  std::vector<std::string> keys;
  for (auto& [k, v] : first.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"installationId", "platform", "osVersion", "appVersion"}));
}

TEST_F(InstallationIdFile, AnUppercaseBracedIdWithSpacesIsAcceptedAndNotRewritten) {
  fs::create_directories(dir);
  const std::string content = "  {0F8FAD5B-D9CB-469F-A165-70867728950E}\r\n";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  std::ofstream(dir / "installation-id") << content;
  EXPECT_EQ(installationIdentity(dir)["installationId"], "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(read(), content);
}

TEST_F(InstallationIdFile, AnythingElseIsReplacedByANewId) {
  for (const std::string& junk :
       std::vector<std::string>{"hello", "0f8fad5b-d9cb-469f", std::string("\xff\xfe\x00", 3)}) {
    fs::create_directories(dir);
    std::ofstream(dir / "installation-id", std::ios::binary) << junk;
    std::string id = installationIdentity(dir)["installationId"];
    EXPECT_EQ(read(), id);
    // Handing the junk back unchanged would satisfy the line above, so this rules it out.
    EXPECT_NE(id, junk);
  }
}

TEST_F(InstallationIdFile, FailuresAreVaultErrorsWithTheirSentences) {
  try {
    installationIdentity(std::nullopt);
    FAIL();
  } catch (const CommandError& e) {
    EXPECT_EQ(e.code, "vault_error");
    EXPECT_EQ(e.message, "no application data directory on this computer");
  }
  fs::create_directories(dir.parent_path());
  // A plain file now holds the folder's name, so no folder can be made beneath it.
  std::ofstream(dir) << "a file where the folder should be";
  try {
    installationIdentity(dir / "sub");
    FAIL();
  } catch (const CommandError& e) {
    // Only the start is compared, because the rest of the sentence depends on the failure met.
    EXPECT_EQ(e.message.rfind("the installation id could not be kept: ", 0), 0u) << e.message;
  }
}

}  // namespace
}  // namespace tessaline
