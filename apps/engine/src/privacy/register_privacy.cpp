// The privacy methods of the line protocol.
#include "base/json_params.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "protocol/method_table.hpp"

namespace engine {
namespace {

using privacy::ScanStore;

const std::string& textParam(const Json& params) {
  const std::string& text = base::requireString(params, "text");
  if (text.size() > privacy::kMaxTextBytes)
    throw MethodError("The text is larger than 64 MiB. Split it into smaller parts.");
  return text;
}

}  // namespace

void registerPrivacyMethods(MethodTable& table) {
  table["privacy.scanText"] = [](const Json& p) {
    const std::string& text = textParam(p);
    privacy::ScanOptions options{
        privacy::modeFromParam(base::paramMember(p, "mode")),
        privacy::termsFromParam(base::paramMember(p, "protectedTerms")),
        privacy::knownValuesFromParam(base::paramMember(p, "knownValues"))};
    return ScanStore::shared().scan(text, options);
  };
  table["privacy.keepInClear"] = [](const Json& p) {
    const std::string& scanId = base::requireString(p, "scanId");
    const auto placeholders = base::requireStringList(p, "placeholders");
    ScanStore::shared().keepInClear(scanId, placeholders);
    Json kept = Json::array();
    for (const auto& ph : placeholders) kept.push_back(ph);
    return Json{{"scanId", scanId}, {"keptInClear", kept}};
  };
  table["privacy.sanitise"] = [](const Json& p) {
    const std::string& scanId = base::requireString(p, "scanId");
    return Json{{"sanitisedText", ScanStore::shared().sanitise(scanId, textParam(p))}};
  };
  table["privacy.verifyOutbound"] = [](const Json& p) {
    return privacy::verifyOutbound(textParam(p));
  };
  table["privacy.closeScan"] = [](const Json& p) {
    const std::string& scanId = base::requireString(p, "scanId");
    ScanStore::shared().close(scanId);
    return Json{{"closed", true}};
  };
  table["privacy.restore"] = [](const Json& p) {
    const std::string& scanId = base::requireString(p, "scanId");
    return Json{{"restoredText", ScanStore::shared().restore(scanId, textParam(p))}};
  };
}

}  // namespace engine
