// Measures document reading against the standard tools on the same files in the same run:
//   1. text of a 100-page PDF, against `pdftotext` (goal: at most 1.2 times as long);
//   2. image reading of one 300 dpi page, against the `tesseract` command (goal: at most 1.1
//      times), both with one OpenMP thread so two cores are not oversubscribed;
//   3. document.process of a 50-page contract in "standard" mode: seconds and pages per second.
// Each timing is the best of a few runs, so a busy moment on a shared machine counts less.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "documents/extract_document.hpp"
#include "documents_fixtures.hpp"
#include "protocol/method_table.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(int runs, const std::function<void()>& work) {
  double b = 1e300;
  for (int i = 0; i < runs; ++i) b = std::min(b, seconds(work));
  return b;
}

// Runs a tool with its arguments (no shell), with OMP_THREAD_LIMIT=1 added to the environment.
void runTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind("OMP_THREAD_LIMIT=", 0) != 0) env.emplace_back(*e);
  }
  env.emplace_back("OMP_THREAD_LIMIT=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(argv[0] + " could not be started");
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

const std::vector<std::string> kContractLines = {
    "This Services Agreement is made on 3 March 2024 between Northwind Traders Ltd,",
    "of 12 Harbour Street, Leeds LS1 4AB, and Alice Margaret Smith of Bristol.",
    "Notices shall be sent to alice.smith@example.com or by telephone on 020 7946 0958.",
    "The Client shall pay the sum of GBP 12,500.00 within thirty days of each invoice.",
    "Payment shall be made to account 12345678, sort code 20-00-00, IBAN GB29NWBK60161331926819.",
    "Either party may terminate this Agreement on ninety days' written notice to the other.",
    "The Supplier warrants that the Services will be performed with reasonable skill and care.",
    "Confidential Information excludes information that is or becomes publicly available.",
    "This Agreement is governed by the laws of England and Wales; the courts of London decide.",
    "Signed for and on behalf of Northwind Traders Ltd by Robert James Holloway, Director.",
};

std::vector<std::vector<std::string>> pages(int count) {
  std::vector<std::vector<std::string>> out;
  for (int p = 0; p < count; ++p) {
    std::vector<std::string> lines;
    lines.push_back("Page " + std::to_string(p + 1) + " of " + std::to_string(count));
    for (int l = 0; l < 48; ++l) {
      lines.push_back(std::to_string(p + 1) + "." + std::to_string(l + 1) + " " +
                      kContractLines[static_cast<std::size_t>(p * 7 + l) % kContractLines.size()]);
    }
    out.push_back(std::move(lines));
  }
  return out;
}

void ratioLine(const char* what, double ours, double theirs, const char* tool, double goal) {
  const double ratio = ours / theirs;
  std::printf("%s: engine %.3f s, %s %.3f s, ratio %.2fx (goal <= %.1fx) %s\n", what, ours, tool,
              theirs, ratio, goal, ratio <= goal ? "MET" : "MISSED");
}

}  // namespace

int main() {
  documents_fixtures::TempDir dir;

  // 1. PDF text.
  const std::string pdf = dir.file("hundred-pages.pdf");
  documents_fixtures::writeFile(pdf, documents_fixtures::textPdf(pages(100)));
  std::size_t chars = 0;
  const double ours =
      best(5, [&] { chars = engine::documents::extractDocument(pdf, false).text.size(); });
  const double theirs = best(5, [&] { runTool({"pdftotext", pdf, dir.file("out.txt")}); });
  if (chars == 0) throw std::runtime_error("no text read from the PDF");
  ratioLine("PDF text, 100 pages", ours, theirs, "pdftotext", 1.2);

  // 2. Image reading of one page at 300 dpi. Each of our runs loads its recogniser on a fresh
  // thread, as the command loads it in a fresh process.
  const std::string png = dir.file("page-300dpi.png");
  documents_fixtures::writeFile(png, documents_fixtures::pagePng(pages(1)[0], 300));
  // Runs alternate between the two, so a busy spell on a shared machine hits both alike.
  std::string ocrText;
  double ocrOurs = 1e300, ocrTheirs = 1e300;
  for (int i = 0; i < 3; ++i) {
    ocrOurs = std::min(
        ocrOurs, seconds([&] {
          std::thread t([&] { ocrText = engine::documents::extractDocument(png, true).text; });
          t.join();
        }));
    ocrTheirs = std::min(ocrTheirs, seconds([&] { runTool({"tesseract", png, dir.file("ocr")}); }));
  }
  if (ocrText.find("Northwind") == std::string::npos) throw std::runtime_error("OCR read nothing");
  ratioLine("Image reading, one 300 dpi page (OMP_THREAD_LIMIT=1)", ocrOurs, ocrTheirs, "tesseract",
            1.1);

  // 3. document.process of a 50-page contract in "standard" mode.
  engine::MethodTable table;
  engine::registerPrivacyMethods(table);
  engine::registerDocumentMethods(table);
  const std::string contract = dir.file("contract-50-pages.pdf");
  documents_fixtures::writeFile(contract, documents_fixtures::textPdf(pages(50)));
  engine::Json reply;
  const double processSeconds = best(3, [&] {
    reply = table.at("document.process")(engine::Json{{"path", contract},
                                                      {"mode", "standard"},
                                                      {"allowOcr", true},
                                                      {"protectedTerms", engine::Json::array()},
                                                      {"termsScope", nullptr}});
    table.at("privacy.closeScan")(engine::Json{{"scanId", reply["scan"]["scanId"]}});
  });
  std::printf(
      "document.process, 50-page contract, standard: %.3f s, %.1f pages per second, %zu "
      "values hidden\n",
      processSeconds, 50 / processSeconds, reply["scan"]["redactions"].size());
  return 0;
}
