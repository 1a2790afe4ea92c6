// A long read over the real engine's pipes: progress lines name the request and count its pages
// while the reply still comes last, and SIGUSR1 queued with the request's id stops that read
// without ending the engine. Where a read must still be under way, the test holds it
// (TESSALINE_TEST_READ_HOLD) rather than counting on many pages being slow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "documents_fixtures.hpp"
#include "protocol/read_hold.hpp"
#include "protocol_engine_process.hpp"

namespace {

namespace fx = documents_fixtures;
using Json = nlohmann::json;

// A scanned PDF of `pages` copies of the kept invoice page (qpdf joins the one-page scans).
std::string scannedPdfOf(const fx::TempDir& dir, int pages, const std::string& name) {
  const std::string one = dir.file("one-page.pdf");
  fx::writeFile(one, fx::scannedPdf(fx::fixture("scanned-invoice.png")));
  std::string cmd = "qpdf --empty --pages";
  for (int i = 0; i < pages; ++i) cmd += " '" + one + "'";
  const std::string out = dir.file(name);
  cmd += " -- '" + out + "'";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("qpdf failed");
  return out;
}

// Queues the stop signal naming request `id`, as the host does.
void stop(EngineProcess& engine, long id) {
  sigval value{};
  value.sival_ptr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  ASSERT_EQ(::sigqueue(engine.pid(), SIGUSR1, value), 0);
}

struct Read {
  long id = 0;
  std::vector<Json> progress;
  Json reply;
};

// Sends document.process and collects every line up to its reply; `onProgress` runs with the
// request's id and each progress line's params as it arrives.
template <typename OnProgress>
Read readWithProgress(EngineProcess& engine, const std::string& path, OnProgress onProgress) {
  const long id = engine.takeId();
  Read read;
  read.id = id;
  engine.send(
      Json{{"id", id}, {"method", "document.process"}, {"params", documentProcessParams(path)}}
          .dump());
  for (;;) {
    const std::string line = engine.readLine();
    if (line.empty()) throw std::runtime_error("engine ended");
    Json value = Json::parse(line);
    if (value.contains("id")) {
      EXPECT_EQ(value["id"], id);
      read.reply = value;
      return read;
    }
    EXPECT_EQ(value["method"], "progress");
    EXPECT_EQ(value["params"]["requestId"], id);
    read.progress.push_back(value["params"]);
    onProgress(id, read.progress.back());
  }
}

TEST(ProgressProtocol, AScannedPdfReportsEveryPageBeforeItsReply) {
  fx::TempDir dir;
  const std::string pdf = scannedPdfOf(dir, 3, "three.pdf");
  EngineProcess engine;
  const Read read = readWithProgress(engine, pdf, [](long, const Json&) {});
  ASSERT_EQ(read.reply["ok"], true) << read.reply.dump();
  EXPECT_EQ(read.reply["result"]["document"]["usedOcr"], true);
  ASSERT_EQ(read.progress.size(), 4u);  // 0 of 3, then each page
  std::int64_t last = -1;
  for (const Json& p : read.progress) {
    EXPECT_EQ(p["total"], 3);
    EXPECT_EQ(p["unit"], "page");
    EXPECT_GT(p["done"].get<std::int64_t>(), last);
    last = p["done"].get<std::int64_t>();
  }
  EXPECT_EQ(last, 3);
}

TEST(ProgressProtocol, AHeldReadReadsWhatItIsLetThroughAndTheStopSignalEndsIt) {
  fx::TempDir dir;
  const std::string pdf = scannedPdfOf(dir, 3, "three.pdf");
  // One page let through, then held: the read is under way, however fast the machine.
  const std::string hold = dir.file("hold");
  std::ofstream(hold) << "1";
  ::setenv(engine::progress::kReadHoldVariable, hold.c_str(), 1);
  EngineProcess engine;
  ::unsetenv(engine::progress::kReadHoldVariable);
  const Read stopped = readWithProgress(engine, pdf, [&](long id, const Json& p) {
    if (p["done"] == 1) stop(engine, id);
  });
  EXPECT_EQ(stopped.reply["ok"], false);
  EXPECT_EQ(stopped.reply["error"]["message"], "Reading the file was stopped.");
  ASSERT_EQ(stopped.progress.size(), 2u);  // 0 of 3, then the one page let through
  EXPECT_EQ(stopped.progress.back()["done"], 1);

  // A stop that arrives late, after its request was answered, does not stop the next one; with
  // the hold gone, the read runs through.
  std::filesystem::remove(hold);
  stop(engine, stopped.id);
  const std::string one = scannedPdfOf(dir, 1, "one.pdf");
  const Read next = readWithProgress(engine, one, [](long, const Json&) {});
  EXPECT_EQ(next.reply["ok"], true) << next.reply.dump();
  EXPECT_EQ(engine.request("ping", Json::object())["ok"], true);
}

}  // namespace
