// The document methods: read and scan a file, scan it again with new hidden words, hand the
// native host its filing record, and drop the scan once it is filed.
#include "base/json_params.hpp"
#include "documents/extract_document.hpp"
#include "documents/filing_record.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "protocol/json_out.hpp"
#include "protocol/method_table.hpp"

namespace engine {

namespace {

using documents::ExtractedDocument;
using privacy::ScanStore;

std::string requiredString(const Json& params, const char* name, const char* missing) {
  const Json& v = base::paramMember(params, name);
  if (!v.is_string()) throw MethodError(missing);
  return v.get<std::string>();
}

// A workspace id, or null for Global memory.
Json termsScopeFrom(const Json& params) {
  const Json& v = base::paramMember(params, "termsScope");
  if (v.is_null() || v.is_string()) return v;
  throw MethodError("The place this document is for was not understood.");
}

privacy::ScanOptions scanOptionsFrom(const Json& params) {
  return privacy::ScanOptions{privacy::modeFromParam(base::paramMember(params, "mode")),
                              privacy::termsFromParam(base::paramMember(params, "protectedTerms"))};
}

Json documentJson(const ExtractedDocument& doc) {
  return Json{{"filename", doc.filename},
              {"format", doc.format},
              {"sha256", doc.sha256},
              {"sizeBytes", doc.sizeBytes},
              {"characterCount", doc.characterCount},
              {"usedOcr", doc.usedOcr},
              {"pageCount", doc.pageCount ? Json(*doc.pageCount) : Json()},
              {"degraded", doc.degraded}};
}

// The details a document scan carries; a scan without them is not a document's.
Json documentDetails(ScanStore& store, const std::string& scanId) {
  Json details = store.details(scanId);
  if (!details.is_object() || !details.contains("document")) {
    throw MethodError("That scan is not of a document, so it cannot be filed as one.");
  }
  return details;
}

Result process(const Json& params) {
  // Every argument is checked before the file is touched.
  const std::string path = requiredString(params, "path", "No file was given to read.");
  const Json& allowOcrParam = base::paramMember(params, "allowOcr");
  if (!allowOcrParam.is_null() && !allowOcrParam.is_boolean()) {
    throw MethodError("Whether to read images was not understood.");
  }
  const bool allowOcr = allowOcrParam.is_boolean() ? allowOcrParam.get<bool>() : true;
  const privacy::ScanOptions options = scanOptionsFrom(params);
  const Json termsScope = termsScopeFrom(params);

  const ExtractedDocument doc = documents::extractDocument(path, allowOcr);
  Json document = documentJson(doc);
  Json details{{"document", document}, {"termsScope", termsScope}};
  // The store opens the scan only when scanning succeeds, so a failure leaves nothing open.
  Result scan = ScanStore::shared().scan(doc.text, options, std::move(details));
  return Result::written([document = std::move(document), scan = std::move(scan)](JsonOut& out) {
    out.raw("{\"document\":");
    out.value(document);
    out.raw(",\"scan\":");
    scan.write(out);
    out.raw("}");
  });
}

Result rescan(const Json& params) {
  const std::string scanId =
      requiredString(params, "priorScanId", "No earlier scan was named to check again.");
  const privacy::ScanOptions options = scanOptionsFrom(params);
  const Json termsScope = termsScopeFrom(params);
  ScanStore& store = ScanStore::shared();
  Json details = documentDetails(store, scanId);
  Result result = store.rescan(scanId, options);
  // The scan is now for the place it was last checked against.
  details["termsScope"] = termsScope;
  store.setDetails(scanId, std::move(details));
  return result;
}

Json filing(const Json& params) {
  const std::string scanId = requiredString(params, "scanId", "No scan was named to file.");
  ScanStore& store = ScanStore::shared();
  const Json details = documentDetails(store, scanId);
  // Findings the person chose to keep in clear are filed as the text they were: they never
  // become values hidden across the place the document goes to.
  const std::string text = store.keptText(scanId);
  std::vector<documents::FilingEntry> scanEntries;
  for (auto& e : store.entries(scanId)) {
    scanEntries.push_back({std::move(e.placeholder), std::move(e.original), std::move(e.category)});
  }
  return documents::filingRecord(details["document"], details.value("termsScope", Json()), text,
                                 documents::filingEntries(text, scanEntries));
}

Json filed(const Json& params) {
  const std::string scanId = requiredString(params, "scanId", "No scan was named to drop.");
  ScanStore& store = ScanStore::shared();
  documentDetails(store, scanId);
  store.close(scanId);
  return nullptr;
}

}  // namespace

void registerDocumentMethods(MethodTable& table) {
  table["document.process"] = process;
  table["document.rescan"] = rescan;
  table["document.filing"] = filing;
  table["document.filed"] = filed;
}

}  // namespace engine
