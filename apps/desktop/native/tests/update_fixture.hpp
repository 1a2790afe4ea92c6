#pragma once
// Shared ground for the update tests: signing keys made by Debian's minisign, a per-person
// install in a temporary folder, and archives of a "new version" whose program only reports
// the version it is and the arguments it was started with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/base64.hpp"
#include "tests/vault_fixture.hpp"
#include "updater/archive_install.hpp"

namespace tessaline::testing {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Runs a shell command for a fixture; the test stops when it fails.
inline void sh(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A key pair made by minisign, without a password.
struct SigningKey {
  fs::path secret;
  fs::path publicFile;
  // The public-key file's text, base64-encoded: the form the program is configured with.
  std::string configured() const { return base::base64Encode(readText(publicFile)); }
};

inline SigningKey makeKey(const fs::path& folder, const std::string& name) {
  SigningKey key{folder / (name + ".key"), folder / (name + ".pub")};
  sh("minisign -G -W -s " + quoted(key.secret) + " -p " + quoted(key.publicFile) + " >/dev/null");
  return key;
}

// The signature file of `file` by `key` with the trusted comment `comment` (pre-hashed unless
// `legacy`), base64-encoded as the feed carries it.
inline std::string sign(const fs::path& file, const SigningKey& key, const std::string& comment,
                        bool legacy = false) {
  const fs::path sig = file.string() + ".minisig";
  fs::remove(sig);
  sh("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + quoted(key.secret) + " -m " +
     quoted(file) + " -x " + quoted(sig) + " -t '" + comment + "' >/dev/null");
  return base::base64Encode(readText(sig));
}

// A per-person install folder: its program is a script that writes "<version> <arguments>" to
// `report`, and it is marked as unpacked from the archive.
inline void makeInstall(const fs::path& folder, const std::string& version,
                        const fs::path& report) {
  const fs::path program = folder / kInstalledProgram;
  writeText(program, "#!/bin/sh\necho \"" + version + " $*\" > " + quoted(report) + "\n");
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  writeText(folder / kInstallKindFile, "archive\n");
}

// The archive of `version`, laid out as the package step lays it out: one top folder.
inline fs::path makeArchive(const fs::path& folder, const std::string& version,
                            const fs::path& report) {
  const fs::path work = folder / ("work-" + version);
  makeInstall(work / ("tessaline-" + version + "-linux-x86_64"), version, report);
  const fs::path archive = folder / ("tessaline-" + version + "-linux-x86_64.tar.gz");
  sh("tar -czf " + quoted(archive) + " -C " + quoted(work) + " tessaline-" + version +
     "-linux-x86_64");
  return archive;
}

// The feed as the makers publish it.
inline std::string feed(const std::string& version, const std::string& url,
                        const std::string& signature) {
  return Json{{"version", version}, {"url", url}, {"signature", signature}}.dump();
}

}  // namespace tessaline::testing
