// The order in which the host looks for the engine, and where an interpreter runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/engine_candidates.hpp"
#include "system/executable_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

// The tests compare engineCandidates' list, exact paths in exact order, with what the setting and
// the executable's folder should give. The setting comes first, then standalone engines near the
// executable, then development interpreters found by walking up. Interpreters carry these module
// arguments, standalone engines carry none. executableDir supplies the starting folder, and its
// empty result must add no candidates; interpreterWorkingDir picks the folder an interpreter runs
// in.
const std::vector<std::string> kModule{"-m", "tessaline_engine"};

TEST(EngineCandidates, FollowTheFixedOrder) {
  const fs::path exeDir = "/opt/tessaline/bin";
  const std::vector<EngineCandidate> expected{
      {"/opt/py", kModule},
      {exeDir / "engine" / "tessaline-engine", {}},
      {exeDir / "tessaline-engine", {}},
  };
  EXPECT_EQ(engineCandidates("/opt/py", exeDir), expected);

  // Without the setting the list is the same minus its first entry.
  EXPECT_EQ(engineCandidates(std::nullopt, exeDir),
            std::vector<EngineCandidate>(expected.begin() + 1, expected.end()));
}

TEST(EngineCandidates, UnknownExecutableLeavesOnlyTheSetting) {
  EXPECT_TRUE(engineCandidates(std::nullopt, {}).empty());
  // An empty folder means the executable's place is unknown; the setting does not depend on it and
  // is kept as given.
  EXPECT_EQ(engineCandidates("python3", {}), (std::vector<EngineCandidate>{{"python3", kModule}}));
}

TEST(EngineCandidates, AnUnknownOwnPathNeverFallsBackToTheCurrentFolder) {
  std::string pattern = (fs::temp_directory_path() / "tessaline-candidates-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  // A downloaded folder holding something named like the engine, and the program started there.
  fs::create_directories(root / "engine");
  fs::create_directories(root / "apps" / "engine");
  for (const fs::path& planted :
       {root / "tessaline-engine", root / "engine" / "tessaline-engine"}) {
    std::ofstream(planted) << "#!/bin/sh\n";
  }
  // The link's target does not exist, so the folder must come from the link's text and not from
  // resolving the file.
  fs::create_symlink(root / "bin" / "tessaline", root / "self");
  const fs::path before = fs::current_path();
  // From here a relative candidate such as "tessaline-engine" would hit a planted file, so the
  // empty list below is a real check.
  fs::current_path(root);

  EXPECT_EQ(executableDir(root / "self"), root / "bin");
  EXPECT_EQ(executableDir(root / "no-such-link"), fs::path());
  EXPECT_EQ(executableDir(root / "tessaline-engine"), fs::path());  // not a link
  EXPECT_TRUE(engineCandidates(std::nullopt, executableDir(root / "no-such-link")).empty());

  // The working folder is process-wide, so it is restored before the folder is removed and other
  // tests run.
  fs::current_path(before);
  fs::remove_all(root);
}

TEST(EngineCandidates, RootFolderHasNoBundleParent) {
  auto candidates = engineCandidates(std::nullopt, "/");
  // A lower bound, since this machine may have an apps/engine folder at its root that adds
  // interpreters.
  ASSERT_GE(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].program, fs::path("/engine/tessaline-engine"));
  EXPECT_EQ(candidates[1].program, fs::path("/tessaline-engine"));
}

}  // namespace
}  // namespace tessaline
