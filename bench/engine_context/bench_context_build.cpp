// Milliseconds per "context.build" over 200 documents of 20 KB with a scope of 60 memories in a
// real encrypted store, on one core. The goal is under 50 ms. The baseline, measured in the same
// run, is one plain pass that counts the words of the same documents: the least any build that
// reads every document must spend.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "context/context_methods.hpp"
#include "memory/memory_methods.hpp"

namespace {

namespace fs = std::filesystem;

// Each build reads 200 times 20,480 bytes, about 4 MB of text.
constexpr int kDocuments = 200;
constexpr std::size_t kDocumentBytes = 20 * 1024;
// An odd number, so the median is a real middle value: the 13th of 25 sorted times.
constexpr int kRuns = 25;

// The query in main() uses several of these words and "[ORG_003]", so the documents hold real
// matches for it.
const char* const kWords[] = {
    "agreement", "supplier",     "delivery",     "invoice",      "payment",   "termination",
    "notice",    "period",       "clause",       "warranty",     "liability", "services",
    "schedule",  "pricing",      "renewal",      "customer",     "quarter",   "report",
    "shipment",  "warehouse",    "insurance",    "audit",        "contract",  "obligation",
    "party",     "breach",       "remedy",       "confidential", "the",       "of",
    "and",       "to",           "within",       "days",         "written",   "shall",
    "may",       "under",        "this",         "any",          "by",        "for",
    "[ORG_003]", "[PERSON_012]", "[AMOUNT_004]", "month",        "review",    "team",
    "budget"};

// Takes the generator by reference so that each call moves it on and gives a different document.
std::string document(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> sentence(8, 24);
  std::string out;
  int sentences = 0;
  while (out.size() < kDocumentBytes) {
    const int n = sentence(rng);
    for (int i = 0; i < n; ++i) {
      std::string w = kWords[word(rng)];
      // A word such as "[ORG_003]" starts with a bracket, which toupper() leaves alone, so
      // placeholders stay intact.
      if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
      out += w;
      out += i + 1 == n ? ". " : " ";
    }
    if (++sentences % 6 == 0) out += "\n\n";
  }
  // The loop stops at or past the size, so this only cuts, perhaps in the middle of a word, and
  // each document has exactly the same length.
  out.resize(kDocumentBytes);
  return out;
}

// CPU time of this thread: the figure for one core, unaffected by other work on the machine.
double threadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

template <typename F>
double medianMs(F&& f) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double start = threadMs();
    f();
    times.push_back(threadMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  // A fixed seed gives the same text on every run, which keeps results comparable.
  std::mt19937 rng(7);
  engine::Json docs = engine::Json::array();
  for (int i = 0; i < kDocuments; ++i) docs.push_back(document(rng));

  const fs::path dir = fs::temp_directory_path() / ("tessaline-bench-ctx-" + std::to_string(rng()));
  std::string key;
  for (int i = 0; i < 64; ++i) key.push_back("0123456789abcdef"[rng() % 16]);
  // Both method tables share this store, so the two builds work on the same 60 memories.
  auto memory = std::make_shared<engine::MemoryAccess>(engine::MemorySettings{dir, key});
  engine::MethodTable table;
  engine::addContextMethods(table, memory, engine::verifyPack);
  engine::addMemoryMethods(table, memory);
  engine::MethodTable unchecked;
  // The same method without the verifier: the gap between the two build times is the cost of the
  // verdict.
  engine::addContextMethods(unchecked, memory, nullptr);
  // The workspace id must equal the one in params, or the notes would fall outside the scope being
  // measured.
  for (int i = 0; i < 60; ++i) {
    table.at("memory.remember")(
        {{"content", "Note " + std::to_string(i) + ": " + document(rng).substr(0, 160)},
         {"workspaceId", "ws-bench"},
         {"source", "chat"},
         {"confidence", 0.9}});
  }
  const engine::Json params = {
      {"query",
       "What notice period applies to termination of the supplier agreement with [ORG_003]?"},
      {"workspaceId", "ws-bench"},
      {"documentContext", docs}};

  std::size_t tokens = 0;
  const double build =
      medianMs([&] { tokens = table.at("context.build")(params).json()["pack"]["tokenEstimate"]; });
  const double packOnly = medianMs([&] { unchecked.at("context.build")(params); });
  std::size_t words = 0;
  const double baseline = medianMs([&] {
    // Reset in each run, or the printed count would be 25 times too high.
    words = 0;
    for (const auto& d : docs) {
      // Starts afresh for each document, so a word at the end of one does not swallow the first
      // word of the next.
      bool in = false;
      for (char c : d.get_ref<const std::string&>()) {
        const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        // Adds one only where a run of letters or digits begins: "[ORG_003]" counts as two words,
        // "ORG" and "003".
        words += letter && !in;
        in = letter;
      }
    }
  });
  fs::remove_all(dir);

  std::printf(
      "context.build, %d documents of %zu KB, 60 memories, median CPU time of %d runs, one core\n",
      kDocuments, kDocumentBytes / 1024, kRuns);
  // The goal is only reported; a missed one does not change the exit code.
  std::printf("  build with verdict:     %7.2f ms  (goal under 50 ms: %s)\n", build,
              build < 50 ? "met" : "NOT met");
  std::printf("  build without verdict:  %7.2f ms\n", packOnly);
  std::printf("  baseline word count:    %7.2f ms  (%zu words)\n", baseline, words);
  std::printf("  ratio build / baseline: %7.2f\n", baseline > 0 ? build / baseline : 0.0);
  std::printf("  pack size:              %zu estimated tokens\n", tokens);
  return 0;
}
