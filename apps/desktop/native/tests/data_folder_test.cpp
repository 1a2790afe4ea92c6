// The data folder holds the vault, the installation id and the engine's memory: it is the
// person's alone, whatever the process's umask and whatever an older build left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "startup.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

namespace fs = std::filesystem;

unsigned mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A umask that leaves everything readable by others, for the test's life.
class LooseUmask {
 public:
  LooseUmask() : saved_(::umask(022)) {}
  ~LooseUmask() { ::umask(saved_); }
  LooseUmask(const LooseUmask&) = delete;
  LooseUmask& operator=(const LooseUmask&) = delete;

 private:
  mode_t saved_;
};

class DataFolderTest : public VaultTest {
 protected:
  void write() {
    ok("workspace_save", {{"record",
                           {{"id", "b7c1e1c4-3f0a-4a51-9d55-0d7f1f2a9e10"},
                            {"name", "Estate of Margaret Okafor"},
                            {"description", "Probate and the house sale"},
                            {"createdAt", "2027-01-02T09:00:00+00:00"},
                            {"updatedAt", "2027-01-02T09:00:00+00:00"}}}});
  }
  LooseUmask umask_;
};

TEST_F(DataFolderTest, EveryFileTheHostMakesIsThePersonsAlone) {
  // The fixture's start-up ran under the test runner's umask; start again under a loose one.
  const fs::path data = *state.dataDir;
  fs::remove_all(data);
  AppState fresh;
  fresh.dataDir = data;
  ASSERT_FALSE(runStartupStep(fresh, keys));
  state.dataDir = data;
  openAccountOf(fresh, idToken("vault-test"));
  fresh.withVault([&](sqlite3* db, const VaultKey&) {
    return exec(db, "create table probe (x); insert into probe values (1);");
  });
  ok("installation_identity");

  // The device vault and the signed-in account's own, each in a folder of the person's alone.
  const fs::path account = accountFolder(data, accountIdFor("", "person-1"));
  for (const fs::path& folder : {data, data / "accounts", account}) {
    EXPECT_EQ(mode(folder), 0700u) << folder;
  }
  for (const fs::path& file :
       {data / "tessaline.vault", data / "tessaline.vault-wal", data / "tessaline.vault-shm",
        data / "installation-id", account / "tessaline.vault", account / "tessaline.vault-wal",
        account / "tessaline.vault-shm"}) {
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(mode(file), 0600u) << file;
  }
}

TEST_F(DataFolderTest, AFolderLeftOpenByAnOlderBuildIsClosedAtStart) {
  write();
  const fs::path data = *state.dataDir;
  ok("installation_identity");
  // As an older build left it: the folder 0755, the vault and the engine's memory 0644.
  std::ofstream(data / "engine-memory.db") << "the engine's own file";
  std::ofstream(data / "engine-memory.db-wal") << "";
  fs::create_symlink("/etc/passwd", data / "a-link");
  for (const auto& entry : fs::directory_iterator(data)) {
    if (!entry.is_symlink()) fs::permissions(entry.path(), static_cast<fs::perms>(0644));
  }
  fs::permissions(data, static_cast<fs::perms>(0755));

  AppState again;
  again.dataDir = data;
  ASSERT_FALSE(runStartupStep(again, keys));
  EXPECT_EQ(mode(data), 0700u);
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.is_symlink() || entry.is_directory()) continue;
    EXPECT_EQ(mode(entry.path()), 0600u) << entry.path().filename();
  }
  // The accounts' folder is closed again when an account opens.
  openAccountOf(again, idToken("vault-test"));
  EXPECT_EQ(mode(data / "accounts"), 0700u);
  // What a link points at is not the folder's to change.
  EXPECT_NE(mode("/etc/passwd") & 0044u, 0u);
}

}  // namespace
}  // namespace tessaline::testing
