// Category labels, check levels and parameter readers shared by the privacy methods.
#include <algorithm>
#include <array>
#include <utility>

#include "base/placeholder_forms.hpp"
#include "base/utf8.hpp"
#include "privacy/scanner.hpp"

namespace engine::privacy {

namespace {

// Maps each category name to the word its placeholder carries, for example "iban" to "IBAN". The
// array size is part of the type, so adding a row means raising 24 as well. A size larger than the
// rows would leave pairs of empty strings, which an empty category would then match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kLabels = {{
    {"apiKey", "API_KEY"},
    {"accessToken", "AUTH_TOKEN"},
    {"password", "PASSWORD"},
    {"privateKey", "PRIVATE_KEY"},
    {"connectionString", "DB_CONNECTION"},
    {"credentialInUrl", "CREDENTIAL_URL"},
    {"email", "EMAIL"},
    {"phone", "PHONE"},
    {"creditCard", "CREDIT_CARD"},
    {"bankAccount", "BANK_ACCOUNT"},
    {"iban", "IBAN"},
    {"nationalId", "NATIONAL_ID"},
    {"ipAddress", "IP_ADDRESS"},
    {"url", "URL"},
    {"person", "PERSON"},
    {"organization", "ORG"},
    {"location", "LOCATION"},
    {"gpe", "GPE"},
    {"streetAddress", "ADDRESS"},
    {"date", "DATE"},
    {"dateOfBirth", "DATE_OF_BIRTH"},
    {"monetaryAmount", "AMOUNT"},
    {"case", "CASE"},
    {"customRule", "REDACTED"},
}};

// Repairs the UTF-8 before trimming. The lambda takes unsigned char because std::isspace is
// undefined for negative values, which bytes above 127 can be where char is signed.
std::string trimmedCopy(const std::string& raw) {
  std::string t = tessaline::base::repairUtf8(raw);
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  t.erase(t.begin(), std::find_if(t.begin(), t.end(), notSpace));
  t.erase(std::find_if(t.rbegin(), t.rend(), notSpace).base(), t.end());
  return t;
}

}  // namespace

std::string_view placeholderLabel(std::string_view category) {
  for (const auto& [name, label] : kLabels)
    if (name == category) return label;
  return "REDACTED";
}

// Returns the table's own string rather than the argument, so the result stays valid after the
// caller's buffer is gone. An unlisted name becomes "customRule", whose label is the same
// "REDACTED" that placeholderLabel falls back to.
std::string_view knownCategory(std::string_view category) {
  for (const auto& [name, label] : kLabels)
    if (name == category) return name;
  return "customRule";
}

// Null and a list with no usable entry both give nullptr, so a returned set is never empty. A
// wrongly shaped entry rejects the whole list, while an entry that is merely too short is skipped.
std::shared_ptr<const KnownValueSet> knownValuesFromParam(const Json& value) {
  std::vector<KnownValue> known;
  if (value.is_null()) return nullptr;
  static const char* const kShape =
      "The known values must be a list of objects with a value, a placeholder and a category.";
  if (!value.is_array()) throw MethodError(kShape);
  for (const auto& v : value) {
    if (!v.is_object()) throw MethodError(kShape);
    const auto member = [&](const char* name) -> std::string {
      const auto it = v.find(name);
      if (it == v.end() || !it->is_string()) throw MethodError(kShape);
      return trimmedCopy(it->get_ref<const std::string&>());
    };
    KnownValue k{member("value"), member("placeholder"), member("category")};
    // Counted in code points after trimming: "Łó" is four bytes but two code points, so it is
    // skipped, while "Łód" is kept.
    if (tessaline::base::countCodePoints(k.value) <= 2 || k.placeholder.empty()) continue;
    known.push_back(std::move(k));
  }
  if (known.empty()) return nullptr;
  return std::make_shared<const KnownValueSet>(std::move(known));
}

bool isPlaceholder(std::string_view t) {
  return tessaline::base::isPlainPlaceholder(t);
}

bool isDocumentPlaceholder(std::string_view token) {
  return tessaline::base::isFiledPlaceholder(token);
}

// The match is exact and case-sensitive: "Fast" gives nullopt, which modeFromParam turns into an
// error.
std::optional<Mode> modeFromName(std::string_view name) {
  if (name == "fast") return Mode::fast;
  if (name == "standard") return Mode::standard;
  if (name == "highSecurity") return Mode::highSecurity;
  if (name == "enterprise") return Mode::enterprise;
  return std::nullopt;
}

std::string_view modeName(Mode mode) {
  switch (mode) {
    case Mode::fast:
      return "fast";
    case Mode::standard:
      return "standard";
    case Mode::highSecurity:
      return "highSecurity";
    case Mode::enterprise:
      return "enterprise";
  }
  // Reached only when `mode` holds a value outside the cases above.
  return "standard";
}

// Only null selects the default. A misspelt name or a non-string throws, so a mistake never
// silently becomes standard.
Mode modeFromParam(const Json& value) {
  if (value.is_null()) return Mode::standard;
  if (value.is_string()) {
    if (const auto mode = modeFromName(value.get_ref<const std::string&>())) return *mode;
  }
  throw MethodError(
      "The check level must be one of \"fast\", \"standard\", \"highSecurity\" or "
      "\"enterprise\".");
}

std::vector<std::string> termsFromParam(const Json& value) {
  std::vector<std::string> terms;
  if (value.is_null()) return terms;
  if (!value.is_array()) throw MethodError("The hidden words must be a list of strings.");
  for (const auto& v : value) {
    if (!v.is_string()) throw MethodError("The hidden words must be a list of strings.");
    std::string t = trimmedCopy(v.get_ref<const std::string&>());
    // A blank term such as "  " trims to nothing and is dropped without an error; order and
    // repeats are kept, which compileTermsOnce accepts.
    if (!t.empty()) terms.push_back(std::move(t));
  }
  return terms;
}

}  // namespace engine::privacy
