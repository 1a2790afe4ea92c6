// Files made to freeze the engine, read through the real engine with image reading allowed: the
// request is answered after bounded work, a stop reaches a read in progress, later requests are
// answered, and an engine whose host goes away mid-read ends instead of working on alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "documents_fixtures.hpp"
#include "protocol_engine_process.hpp"

namespace {

namespace fx = documents_fixtures;
using Json = nlohmann::json;

std::string writeHostile(const fx::TempDir& dir, const std::vector<fx::HostilePage>& pages) {
  const std::string path = dir.file("hostile.pdf");
  fx::writeFile(path, fx::hostilePdf(pages));
  return path;
}

// A long read: a giant image first (which would hold the reader for ever on its own), then
// pages that each take the reader to the end of its budget.
std::string writeLongRead(const fx::TempDir& dir) {
  std::vector<fx::HostilePage> pages(40, fx::HostilePage::nestedForms);
  pages.front() = fx::HostilePage::giantImage;
  return writeHostile(dir, pages);
}

std::string processLine(long id, const std::string& path) {
  return Json{{"id", id}, {"method", "document.process"}, {"params", documentProcessParams(path)}}
      .dump();
}

// Reads lines up to the first progress line, the sign that the pages are being drawn.
void awaitFirstProgress(EngineProcess& engine) {
  for (;;) {
    const std::string line = engine.readLine();
    ASSERT_FALSE(line.empty()) << "the engine ended before reading any page";
    if (Json::parse(line).value("method", "") == "progress") return;
  }
}

TEST(HostileDocuments, PagesThatAskForUnboundedWorkAreAnsweredAndTheEngineCarriesOn) {
  const std::string notDrawn =
      "1 page asks for far more work to draw than a page needs, so it was not read as images.";
  const std::string partText =
      "1 page holds far more drawing than a page needs, so only part of its text was read.";
  const std::pair<fx::HostilePage, std::string> cases[] = {
      {fx::HostilePage::giantImage, notDrawn},
      {fx::HostilePage::nestedForms, notDrawn},
      {fx::HostilePage::formsInContent, partText},
  };
  fx::TempDir dir;
  EngineProcess engine;
  for (const auto& [kind, sentence] : cases) {
    const std::string path = writeHostile(dir, {kind});
    const Json reply = engine.request("document.process", documentProcessParams(path));
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    const Json& document = reply["result"]["document"];
    EXPECT_EQ(document["usedOcr"], false);
    EXPECT_EQ(document["degraded"], Json::array({sentence}));
    EXPECT_EQ(engine.request("ping", Json::object())["ok"], true);
  }
}

TEST(HostileDocuments, AStopReachesTheReadInProgress) {
  fx::TempDir dir;
  const std::string path = writeLongRead(dir);
  EngineProcess engine;
  const long id = engine.takeId();
  engine.send(processLine(id, path));
  awaitFirstProgress(engine);
  sigval value{};
  value.sival_ptr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  ASSERT_EQ(::sigqueue(engine.pid(), SIGUSR1, value), 0);
  Json reply;
  int pagesDone = 0;
  for (;;) {
    const std::string line = engine.readLine();
    ASSERT_FALSE(line.empty());
    reply = Json::parse(line);
    if (reply.contains("id")) break;
    pagesDone = reply["params"]["done"].get<int>();
  }
  EXPECT_EQ(reply["id"], id);
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"]["message"], "Reading the file was stopped.");
  EXPECT_LT(pagesDone, 40);
  EXPECT_EQ(engine.request("ping", Json::object())["ok"], true);
}

TEST(HostileDocuments, TheEngineEndsWhenItsHostClosesThePipesMidRead) {
  fx::TempDir dir;
  const std::string path = writeLongRead(dir);
  EngineProcess engine;
  engine.send(processLine(engine.takeId(), path));
  awaitFirstProgress(engine);
  engine.closeInput();
  engine.closeOutput();
  EXPECT_EQ(engine.wait(), 0);
}

// The host dies while copies of the engine's pipes stay open elsewhere (here, in this test, as
// in a process the host had started): only the parent's end can tell the engine.
TEST(HostileDocuments, TheEngineEndsWhenItsParentDiesMidRead) {
  fx::TempDir dir;
  const std::string path = writeLongRead(dir);
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphaned engine is ours to wait for
  int in[2], out[2], told[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(told), 0);
  const pid_t host = ::fork();
  if (host == 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execl(TESSALINE_ENGINE_BIN, TESSALINE_ENGINE_BIN, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (::write(told[1], &child, sizeof child) != sizeof child) ::_exit(1);
    for (;;) ::pause();
  }
  pid_t engine = 0;
  ASSERT_EQ(::read(told[0], &engine, sizeof engine), static_cast<ssize_t>(sizeof engine));
  const std::string line = processLine(1, path) + "\n";
  ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  std::string seen;
  while (seen.find("\"progress\"") == std::string::npos) {
    char chunk[4096];
    const ssize_t n = ::read(out[0], chunk, sizeof chunk);
    ASSERT_GT(n, 0);
    seen.append(chunk, static_cast<std::size_t>(n));
  }
  ASSERT_EQ(::kill(host, SIGKILL), 0);
  ASSERT_EQ(::waitpid(host, nullptr, 0), host);
  int status = 0;
  ASSERT_EQ(::waitpid(engine, &status, 0), engine);
  EXPECT_TRUE(WIFEXITED(status));
  for (const int fd : {in[0], in[1], out[0], out[1], told[0], told[1]}) ::close(fd);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
