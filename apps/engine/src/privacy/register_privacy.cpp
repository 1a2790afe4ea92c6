// The privacy methods of the line protocol.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/json_params.hpp"
#include "privacy/known_value_sets.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"
#include "protocol/dispatcher.hpp"
#include "protocol/method_table.hpp"

namespace engine {

static_assert(privacy::kMaxTextBytes == kMaxRequestTextBytes,
              "the protocol refuses longer texts before reading them");

namespace {

using privacy::ScanStore;

// Adds the privacy handlers to the method table. Each checks its parameters, then calls the shared
// ScanStore or the scanner. A scan's reply carries the id that the later keep, sanitise, restore
// and close calls must pass back.
const std::string& textParam(const Json& params) {
  const std::string& text = base::requireString(params, "text");
  // Counts bytes, not characters; restore has no size check of its own in the store.
  if (text.size() > privacy::kMaxTextBytes)
    throw MethodError("The text is larger than 64 MiB. Split it into smaller parts.");
  return text;
}

// A set's name and version: {name: string, version: non-negative integer}.
std::pair<std::string, std::uint64_t> setNameParam(const Json& value) {
  static const char* const kShape =
      "The set of known values must be named by a text and a version number.";
  if (!value.is_object()) throw MethodError(kShape);
  const auto name = value.find("name");
  const auto version = value.find("version");
  if (name == value.end() || !name->is_string() || version == value.end() ||
      !version->is_number_unsigned())
    throw MethodError(kShape);
  return {name->get<std::string>(), version->get<std::uint64_t>()};
}

// The known values a scan is made with: the set named by `knownValueSet` (which must be held),
// else the list in `knownValues`.
std::shared_ptr<const privacy::KnownValueSet> knownValuesOf(const Json& p) {
  const Json& named = base::paramMember(p, "knownValueSet");
  if (named.is_null()) return privacy::knownValuesFromParam(base::paramMember(p, "knownValues"));
  const auto [name, version] = setNameParam(named);
  auto held = privacy::KnownValueSets::shared().find(name, version);
  // Fail closed: a question is never scanned without the values its place hides.
  if (!held)
    throw MethodError("The values hidden in this place's documents are not ready. Try again.");
  return *held;
}

}  // namespace

void registerPrivacyMethods(MethodTable& table) {
  table["privacy.scanText"] = [](const Json& p) {
    const std::string& text = textParam(p);
    privacy::ScanOptions options{privacy::modeFromParam(base::paramMember(p, "mode")),
                                 privacy::termsFromParam(base::paramMember(p, "protectedTerms")),
                                 knownValuesOf(p)};
    return ScanStore::shared().scan(text, options);
  };
  // Holds a scope's known values under a name (with `knownValues`), or says whether that name is
  // held at that version (without): {held}.
  table["privacy.holdKnownValues"] = [](const Json& p) {
    const auto [name, version] = setNameParam(p);
    const Json& values = base::paramMember(p, "knownValues");
    if (values.is_null())
      return Json{{"held", privacy::KnownValueSets::shared().find(name, version).has_value()}};
    privacy::KnownValueSets::shared().hold(name, version, privacy::knownValuesFromParam(values));
    return Json{{"held", true}};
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
