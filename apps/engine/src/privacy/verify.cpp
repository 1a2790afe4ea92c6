// The last check of a text about to leave: what is still in clear that should not be.
#include <map>
#include <string>

#include "base/utf8.hpp"
#include "privacy/scanner.hpp"

namespace engine::privacy {
namespace {

// One finding of these categories is enough to block the text. A category in neither this list nor
// isStructured has no effect on the verdict.
bool isCredential(std::string_view category) {
  return category == "apiKey" || category == "accessToken" || category == "password" ||
         category == "privateKey" || category == "connectionString" ||
         category == "credentialInUrl";
}

// Structured values worth a second look when they leave in clear.
bool isStructured(std::string_view category) {
  return category == "email" || category == "phone" || category == "creditCard" ||
         category == "bankAccount" || category == "iban" || category == "nationalId" ||
         category == "ipAddress" || category == "dateOfBirth" || category == "streetAddress";
}

// Credential names carry an article because they stand alone in a sentence; the others have none
// because they are joined in a list. An unknown category comes back unchanged.
std::string words(std::string_view category) {
  static const std::map<std::string_view, std::string_view> names = {
      {"apiKey", "an API key"},
      {"accessToken", "an access token"},
      {"password", "a password"},
      {"privateKey", "a private key"},
      {"connectionString", "a database address with its login"},
      {"credentialInUrl", "a login inside a link"},
      {"email", "email address"},
      {"phone", "phone number"},
      {"creditCard", "card number"},
      {"bankAccount", "bank details"},
      {"iban", "bank code"},
      {"nationalId", "ID number"},
      {"ipAddress", "device address"},
      {"dateOfBirth", "date of birth"},
      {"streetAddress", "street address"}};
  const auto it = names.find(category);
  return it == names.end() ? std::string(category) : std::string(it->second);
}

// Placeholders in the text are the scan's own doing and are never findings.
std::vector<Span> placeholderSpans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t pos = 0;
  while ((pos = text.find('[', pos)) != std::string_view::npos) {
    const std::size_t close = text.find(']', pos);
    // With no ']' from here on, no later '[' can be closed either, so the search ends.
    if (close == std::string_view::npos) break;
    const std::string_view token = text.substr(pos, close - pos + 1);
    if (close - pos <= 80 && (isPlaceholder(token) || isDocumentPlaceholder(token))) {
      spans.push_back(Span{pos, close + 1});
      pos = close + 1;
    } else {
      // Moves one byte only, so a placeholder after a stray bracket is still found: in "[a [X]"
      // the inner '[' gets its own try.
      ++pos;
    }
  }
  return spans;
}

}  // namespace

Json verifyOutbound(std::string_view raw) {
  std::string repaired;
  const std::string_view text = tessaline::base::validUtf8(raw, repaired);
  // Both calls take the same repaired view, because the spans are byte positions in it and would
  // not fit the raw text.
  const auto findings = findSensitive(text, ScanOptions{Mode::fast, {}}, placeholderSpans(text));
  std::string credential;
  std::map<std::string, int> inClear;
  for (const auto& f : findings) {
    // Only the first credential found is kept, since the message names one.
    if (isCredential(f.category) && credential.empty()) credential = f.category;
    if (isStructured(f.category)) ++inClear[std::string(f.category)];
  }
  Json verdict = Json::object();
  // Credentials are judged before the rest: a text with a password and three email addresses is
  // blocked, and the message mentions the password alone.
  if (!credential.empty()) {
    verdict["outcome"] = "blocked";
    verdict["mayTransmit"] = false;
    verdict["message"] = "This text still shows " + words(credential) +
                         " in clear, so it cannot be sent. Hide or remove it, then check again.";
    return verdict;
  }
  if (!inClear.empty()) {
    int total = 0;
    std::string kinds;
    // The map sorts by category key, so the wording does not depend on the order of the findings.
    // Two emails and one phone number give "3 values in clear (email address, phone number)".
    for (const auto& [category, count] : inClear) {
      total += count;
      if (!kinds.empty()) kinds += ", ";
      kinds += words(category);
    }
    verdict["outcome"] = "needsReview";
    // Sending stays permitted here; the outcome and message leave the decision to the person.
    verdict["mayTransmit"] = true;
    verdict["message"] = "This text still shows " + std::to_string(total) +
                         (total == 1 ? " value" : " values") + " in clear (" + kinds +
                         "). Send it only if that is what you intend.";
    return verdict;
  }
  verdict["outcome"] = "allowed";
  verdict["mayTransmit"] = true;
  verdict["message"] = "Nothing sensitive is left in clear in this text.";
  return verdict;
}

}  // namespace engine::privacy
