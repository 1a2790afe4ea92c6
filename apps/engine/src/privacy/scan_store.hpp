#pragma once
// The open scans of this engine: for each scan id, the mapping from placeholders to originals,
// the placeholders the person chose to keep in clear, the latest sanitised text and any details
// a module attaches (the documents module keeps filename, sha256 and the like there).
//
// One store serves the whole engine (ScanStore::shared()), so a document scan and a chat scan
// live side by side and "privacy.closeScan", "privacy.sanitise" and "privacy.restore" work on
// both. All member functions lock an internal mutex; they may be called from any thread.
//
// Errors: every function taking a scan id throws MethodError with a sentence naming the problem
// when the id is unknown, was closed, or was closed to make room (see Limits).
//
// Placeholders: "[" label "_" NNN "]" with the label of the category (scanner.hpp,
// placeholderLabel); numbering runs per label from 001; past 999 a second label part is used
// ("[PERSON_2_001]"). Within one scan the same value always gets the same placeholder, also
// across rescans. Placeholder-shaped text that was already in the input is never reused as a
// new placeholder, so restoring cannot turn a literal "[PERSON_001]" into someone's name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "privacy/scanner.hpp"
#include "protocol/method_table.hpp"

namespace engine::privacy {

class ScanStore {
 public:
  // Bounds on what open scans may hold. When a new scan would pass either bound the least
  // recently used scans are closed first and the call's `degraded` says so.
  struct Limits {
    std::size_t maxScans = 4096;
    std::size_t maxBytes = std::size_t{768} * 1024 * 1024;  // originals + sanitised texts
  };

  // One row of a scan's mapping.
  struct Entry {
    std::string placeholder;  // "[EMAIL_001]"
    std::string original;     // the hidden value
    std::string category;     // "email"
  };

  ScanStore();
  explicit ScanStore(Limits limits);
  ~ScanStore();
  ScanStore(const ScanStore&) = delete;
  ScanStore& operator=(const ScanStore&) = delete;

  // The engine's one store.
  static ScanStore& shared();

  // Scans `text` (invalid UTF-8 is repaired first; over kMaxTextBytes throws MethodError) and
  // opens a new scan. Returns a ScanResult: scanId, sanitisedText, redactions, needsReview,
  // countsByCategory, routing {mode, detectorsUsed}, degraded. `details` is kept with the scan.
  // The result is written when the reply is, from the scan as it stands now (Result).
  Result scan(std::string_view text, const ScanOptions& options, Json details = nullptr);

  // Scans the scan's own latest sanitised text again under the same scan id (for example after
  // the person added hidden words). Placeholders already in it stay as they are and keep their
  // originals; new findings get new placeholders. Returns the ScanResult of the scan as a whole
  // (all of its redactions), with the new sanitisedText.
  Result rescan(const std::string& scanId, const ScanOptions& options);

  // Scans a different `text` under an existing scan: known values get their existing
  // placeholders, placeholders of this scan present in `text` are left as they are. Becomes the
  // scan's latest sanitised text. Returns the ScanResult, like rescan.
  Result scanInto(const std::string& scanId, std::string_view text, const ScanOptions& options);

  // Marks placeholders of the scan to be sent as they are (their originals in clear).
  // Placeholders the scan does not know throw MethodError naming them.
  void keepInClear(const std::string& scanId, const std::vector<std::string>& placeholders);

  // The scan's outbound form of `text` with the keep-in-clear decisions applied: `text` may be
  // the original that was scanned (it is scanned under the scan with the scan's own mode and
  // hidden words) or text that already carries the scan's placeholders.
  std::string sanitise(const std::string& scanId, std::string_view text);

  // Puts the scan's originals back in `text`: for "[LABEL_001]", "⟦LABEL_001⟧" and the altered
  // forms models write that still name one of this scan's placeholders plainly
  // (base/placeholder_forms.hpp). Placeholders the scan does not know are left unchanged, and so
  // is an altered form that already stood in the text this scan sent.
  std::string restore(const std::string& scanId, std::string_view text) const;

  // Ends a scan and drops its mapping. Throws MethodError for an unknown id.
  void close(const std::string& scanId);

  bool contains(const std::string& scanId) const;

  // The mapping rows whose placeholders occur in the scan's latest sanitised text, in the order
  // the placeholders were first given out.
  std::vector<Entry> entries(const std::string& scanId) const;

  // The scan's latest sanitised text (keep-in-clear decisions not applied).
  std::string sanitisedText(const std::string& scanId) const;

  // The scan's latest sanitised text with the keep-in-clear decisions applied: what a document
  // is filed as once the person chose to keep some of its findings in clear.
  std::string keptText(const std::string& scanId) const;

  // The check level and hidden words of the scan's latest scan or rescan.
  ScanOptions options(const std::string& scanId) const;

  // Opaque per-scan details for other modules: replaced whole by setDetails.
  void setDetails(const std::string& scanId, Json details);
  Json details(const std::string& scanId) const;

  std::size_t openScans() const;

 private:
  struct Scan;
  struct Pass;
  Scan& find(const std::string& scanId);
  const Scan& find(const std::string& scanId) const;
  Pass runPass(Scan& scan, std::string_view text, const ScanOptions& options);
  Result result(const Scan& scan, const std::string& scanId,
                const std::vector<std::string>& notes) const;
  std::vector<std::string> makeRoom(const std::string& keep);
  std::string withKept(const Scan& scan, const std::string& outbound) const;
  std::string newScanId();

  Limits limits_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Scan>> scans_;
  std::set<std::string> evicted_;  // ids closed to make room (bounded), for a clearer error
  std::deque<std::string> evictedOrder_;
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
  std::array<unsigned char, 384> randomPool_{};  // for scan ids, drawn 32 ids at a time
  std::size_t randomUsed_ = randomPool_.size();
};

}  // namespace engine::privacy
