// The learned recogniser's budgets on two cores (the first two this process may use), each
// printed beside its figure: model load, a 10 KB chat payload scanned with the model, document
// throughput, the engine's peak memory with the model against the model's file size plus the
// peak of the rules alone, and the rules alone against themselves with no model loaded.
// The model comes from the test cache (fetched and checked on first use, as the tests do).
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/memory_release.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "recogniser/encoder.hpp"
#include "recogniser/installed_recogniser.hpp"
#include "recogniser_model.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Resident now, from /proc/self/statm (pages).
double residentMb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  long size = 0, resident = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Keeps this process on the first `n` processors it may use.
void pinToCores(int n) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &chosen);
      ++taken;
    }
  sched_setaffinity(0, sizeof chosen, &chosen);
}

// Professional prose of the kinds the product reads, repeated until it reaches `bytes`, each
// line made unique by its reference number (from `first`) so no line is known from before.
std::string prose(std::size_t bytes, std::size_t first) {
  static const char* const paragraphs[] = {
      "Dear Ms Henderson, further to our meeting at the offices of Carter Lowe LLP in Bristol, I "
      "enclose the revised draft of the shareholders' agreement for Northgate Logistics Limited. "
      "Mr Okafor has asked that clause 14 be reviewed before the board meets on Thursday.\n",
      "The applicant, Mr Daniel Whitcombe, was employed by Severn Trent Water from 2015 until his "
      "dismissal. The tribunal sitting at Birmingham found that the respondent had failed to "
      "follow its own procedure, and awarded compensation.\n",
      "Patient seen in clinic at St Mary's Hospital, Paddington, with his daughter Emily. Referred "
      "by Dr Aisha Rahman of the Lisson Grove practice. Plan: review in six weeks; letter to GP.\n",
      "Invoice to Kaveri Textiles Pvt. Ltd., Coimbatore, for consultancy services rendered by "
      "Meera Iyer in Chennai and Mumbai during the quarter, payable within thirty days.\n",
      "Question: can Rajesh Kumar Sharma send a legal notice to the landlord in Pune before the "
      "lease ends, and should the notice go through the Maharashtra housing board?\n",
  };
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += "Ref. " + std::to_string(first + i) + ". ";
    text += paragraphs[i % 5];
  }
  text.resize(bytes);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  return text;
}

double scanMs(const std::string& text, int repeats) {
  std::vector<double> times;
  engine::privacy::ScanOptions options;
  for (int i = 0; i < repeats; ++i) {
    const auto t = Clock::now();
    const auto findings = engine::privacy::findSensitive(text, options);
    times.push_back(msSince(t));
    if (findings.empty()) std::fprintf(stderr, "no findings\n");
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void row(const char* what, double figure, const char* unit, const char* budget, bool met) {
  std::printf("  %-44s %10.1f %-6s budget %-18s %s\n", what, figure, unit, budget,
              met ? "met" : "NOT MET");
}

}  // namespace

int main() {
  tessaline::base::returnLargeBlocksAtOnce();  // as the engine does at start
  pinToCores(2);
  const std::string payload = prose(10 * 1024, 1000);
  const std::string document = prose(100 * 1024, 100000);

  const double rulesPayload = scanMs(payload, 5);
  const double rulesDocument = scanMs(document, 3);
  const double rulesPeak = peakRssMb();

  const std::string dir = engine::testing::recogniserModelDirectory();
  const auto loadStart = Clock::now();
  const auto status = engine::recogniser::InstalledRecogniser::shared().load(dir);
  const double loadMs = msSince(loadStart);
  if (status.state != engine::recogniser::State::ready) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 1;
  }
  const double modelMb =
      static_cast<double>(
          engine::recogniser::InstalledRecogniser::shared().current()->fileBytes()) /
      (1024.0 * 1024.0);
  std::printf("model %s on %zu compute thread(s), two cores\n", status.model.c_str(),
              engine::recogniser::computeThreadsAvailable());

  // The first scan of the payload reads every line; a payload whose turns and passages went out
  // before, with a new question, reads only that question.
  const double modelPayload = scanMs(payload, 1);
  std::vector<double> warm;
  for (const char* town : {"Truro", "Bodmin", "Penzance"}) {
    const auto t = Clock::now();
    engine::privacy::findSensitive("Question: can Harriet Quayle ask the court in " +
                                       std::string(town) + " to set the order aside?\n" + payload,
                                   {});
    warm.push_back(msSince(t));
  }
  std::sort(warm.begin(), warm.end());
  const double warmPayload = warm[1];
  const double beforeDocument = residentMb();
  const double modelDocument = scanMs(document, 1);
  // A question with 10 KB of passages from a document filed before: they reach the question in
  // the document's sanitised form, which the document's own scan has checked.
  double passagesPayload = 0;
  {
    const std::string filed = prose(10 * 1024, 500000);
    const auto scan = engine::privacy::ScanStore::shared().scan(filed, {}).json();
    const std::string passages = scan.at("sanitisedText");
    engine::privacy::ScanStore::shared().close(scan.at("scanId"));
    const auto t = Clock::now();
    engine::privacy::findSensitive(
        "Question: what did the tribunal in Exeter decide about the dismissal?\n" + passages, {});
    passagesPayload = msSince(t);
  }
  tessaline::base::releaseFreeMemory();  // as the engine does after each request
  const double afterDocument = residentMb();
  const double documentKbs = 100.0 / (modelDocument / 1000.0);
  const double peak = peakRssMb();

  engine::recogniser::InstalledRecogniser::shared().clear();
  const double rulesAgain = scanMs(payload, 5);

  row("model load", loadMs, "ms", "<= 2000 ms", loadMs <= 2000);
  row("10 KB payload, rules and model", modelPayload, "ms", "<= 300 ms", modelPayload <= 300);
  row("  the same with a new question, lines known", warmPayload, "ms", "<= 300 ms",
      warmPayload <= 300);
  row("  a new question with filed passages", passagesPayload, "ms", "<= 300 ms",
      passagesPayload <= 300);
  row("document, rules and model", documentKbs, "KB/s", ">= 20 KB/s", documentKbs >= 20);
  char budget[64];
  std::snprintf(budget, sizeof budget, "<= %.0f MB", 1.5 * modelMb + rulesPeak);
  row("peak resident memory with the model", peak, "MB", budget, peak <= 1.5 * modelMb + rulesPeak);
  // The engine keeps up to 32 MB of freed heap for the next request (releaseFreeMemory).
  std::snprintf(budget, sizeof budget, "<= %.0f MB", beforeDocument + 32);
  row("resident once the document's read has ended", afterDocument, "MB", budget,
      afterDocument <= beforeDocument + 32);
  std::snprintf(budget, sizeof budget, "~ %.1f ms (rules)", rulesPayload);
  row("10 KB payload, rules alone after unloading", rulesAgain, "ms", budget,
      rulesAgain <= rulesPayload * 1.25 + 0.5);
  std::printf(
      "  (rules alone: 10 KB %.1f ms, 100 KB document %.1f ms; peak %.0f MB before the "
      "model; model file %.0f MB)\n",
      rulesPayload, rulesDocument, rulesPeak, modelMb);
  return 0;
}
