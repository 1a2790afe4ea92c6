// TESSALINE_ENGINE_PYTHON in a build for people: the interpreter it names receives the engine's
// memory key, so only one that belongs to the person or the system, and that nobody else can
// change, is taken.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <fstream>

#include "common/test_switches.hpp"
#include "tests/vault_fixture.hpp"

namespace tessaline::testing {
namespace {

namespace fs = std::filesystem;

TEST(EnginePython, ABuildForPeopleTakesOnlyAnInterpreterNoOneElseCanChange) {
  TempDir dir;
  const fs::path own = dir.path() / "python3";
  std::ofstream(own) << "#!/bin/sh\n";
  fs::permissions(own, static_cast<fs::perms>(0755));
  const fs::path shared = dir.path() / "shared-python3";
  std::ofstream(shared) << "#!/bin/sh\n";
  fs::permissions(shared, static_cast<fs::perms>(0777));
  const fs::path groupWritable = dir.path() / "group-python3";
  std::ofstream(groupWritable) << "#!/bin/sh\n";
  fs::permissions(groupWritable, static_cast<fs::perms>(0775));
  const fs::path link = dir.path() / "python-link";
  fs::create_symlink(own, link);

  EXPECT_FALSE(refuseEnginePython(nullptr, false));
  EXPECT_FALSE(refuseEnginePython(own.c_str(), false));
  EXPECT_FALSE(refuseEnginePython(link.c_str(), false));  // judged by the file it names
  EXPECT_FALSE(refuseEnginePython("/bin/sh", false));     // the system's

  const struct {
    std::string value;
    const char* fault;
  } refused[] = {
      {"python3", "it is not a full path"},
      {"./python3", "it is not a full path"},
      {"", "it is not a full path"},
      {(dir.path() / "none").string(), "there is no such file"},
      {dir.path().string(), "it is not a file"},
      {shared.string(), "other users can change it"},
      {groupWritable.string(), "other users can change it"},
  };
  for (const auto& c : refused) {
    auto refusal = refuseEnginePython(c.value.c_str(), false);
    ASSERT_TRUE(refusal) << c.value;
    EXPECT_EQ(*refusal,
              "TESSALINE_ENGINE_PYTHON must be the full path of an interpreter that belongs to you "
              "or to the system and that no one else can change, and \"" +
                  c.value + "\" is not: " + c.fault +
                  ". Correct it or unset it and start Tessaline again.");
    // A build for development and tests takes any.
    EXPECT_FALSE(refuseEnginePython(c.value.c_str(), true));
  }

  // Another user's file, where this test may hand one away.
  if (::geteuid() == 0) {
    const fs::path theirs = dir.path() / "their-python3";
    std::ofstream(theirs) << "#!/bin/sh\n";
    ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
    auto refusal = refuseEnginePython(theirs.c_str(), false);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(
        refusal->ends_with("is not: it belongs to another user. Correct it or unset it "
                           "and start Tessaline again."))
        << *refusal;
  }
}

}  // namespace
}  // namespace tessaline::testing
