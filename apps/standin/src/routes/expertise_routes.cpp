// The knowledge base and web search that answers made with the person's own key draw on.
#include "catalogue/expertise_catalogue.hpp"
#include "http/api_error.hpp"
#include "http/json_io.hpp"
#include "knowledge/corpus.hpp"
#include "routes/account_search.hpp"
#include "routes/service_context.hpp"

namespace standin {

namespace {

constexpr std::size_t kMaxTerms = 64;
constexpr std::size_t kMaxQueries = 8;
// stringList spells this number out in its error text, so the two have to change together.
constexpr std::size_t kMaxWordLength = 300;
// The range message of the knowledge call names 20 as well and has to follow any change here.
constexpr long long kMaxPassages = 20;
// With at most eight queries, a reply holds no more than 8 x 4 = 32 results.
constexpr std::size_t kResultsPerQuery = 4;

// Copies the list out of the body or throws on the first problem, so callers never see part of a
// list. An empty list is valid and gives an empty vector.
std::vector<std::string> stringList(const nlohmann::json& body, const char* field,
                                    std::size_t maxCount) {
  auto it = body.find(field);
  if (it == body.end() || !it->is_array()) {
    throw invalidRequest(std::string("The field ") + field + " must be a list of strings.");
  }
  // The count is checked before any entry is read, so an overlong list is refused without copying
  // its strings.
  if (it->size() > maxCount) {
    throw invalidRequest(std::string("The field ") + field + " may hold at most " +
                         std::to_string(maxCount) + " entries.");
  }
  std::vector<std::string> values;
  for (const auto& entry : *it) {
    // The length is in bytes: 300 pass and 301 are refused, and an accented letter in UTF-8 takes
    // two or more.
    if (!entry.is_string() || entry.get<std::string>().size() > kMaxWordLength) {
      throw invalidRequest(std::string("Each entry of ") + field +
                           " must be a string of at most 300 characters.");
    }
    values.push_back(entry.get<std::string>());
  }
  return values;
}

std::string familyField(const nlohmann::json& body) {
  const std::string family = requiredString(body, "family");
  if (!isFamily(family)) throw invalidRequest("The family is not one this service knows.");
  return family;
}

// An explicit null means no particular place and gives an empty optional. A missing key is an
// error, so a client that forgets the field is told so and not quietly served as if it had sent
// null.
std::optional<std::string> jurisdictionField(const nlohmann::json& body) {
  if (!body.contains("jurisdiction")) {
    throw invalidRequest("The field jurisdiction is required (it may be null).");
  }
  std::optional<std::string> jurisdiction = optionalString(body, "jurisdiction");
  if (jurisdiction && !isJurisdiction(*jurisdiction)) {
    throw invalidRequest("The jurisdiction must be IN, US, EU or null.");
  }
  return jurisdiction;
}

}  // namespace

// Both calls check in the same order: sign-in, then body, then consent. A malformed body is
// therefore reported as such even to an account that has not accepted the documents yet.
void registerExpertiseRoutes(httplib::Server& server, ServiceContext& context) {
  server.Post("/ai/expertise/knowledge",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const Identity identity = context.authenticate(req);
                const nlohmann::json body = parseObjectBody(req);
                const std::vector<std::string> terms = stringList(body, "terms", kMaxTerms);
                const std::string family = familyField(body);
                const std::optional<std::string> jurisdiction = jurisdictionField(body);
                // An absent limit gives 6 passages.
                const long long limit = optionalCount(body, "limit").value_or(6);
                // Must come before the cast to size_t further down, where a negative limit would
                // turn into a huge count.
                if (limit < 1 || limit > kMaxPassages) {
                  throw invalidRequest("The field limit must be between 1 and 20.");
                }
                context.consentedAccountOf(identity);
                std::vector<std::string> lowered;
                // Taken by value because terms is const; the copy is lowered in place and then
                // moved into the new list.
                for (std::string term : terms) {
                  for (char& c : term) {
                    // Folds A to Z only, so "VAT" becomes "vat". The bytes of a multi-byte UTF-8
                    // character lie outside this range and stay intact, which means "É" is left as
                    // it is.
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                  }
                  lowered.push_back(std::move(term));
                }
                nlohmann::json passages = nlohmann::json::array();
                for (const KnowledgePassage& passage : retrievePassages(
                         lowered, family, jurisdiction, static_cast<std::size_t>(limit))) {
                  passages.push_back(passageWire(passage));
                }
                replyJson(res, 200, {{"passages", passages}});
              }));

  server.Post("/ai/expertise/search",
              guarded([&context](const httplib::Request& req, httplib::Response& res) {
                const Identity identity = context.authenticate(req);
                const nlohmann::json body = parseObjectBody(req);
                const std::vector<std::string> queries = stringList(body, "queries", kMaxQueries);
                const std::string family = familyField(body);
                const std::optional<std::string> jurisdiction = jurisdictionField(body);
                // Consent is settled before the search, so a refusal here does not use up one of
                // the day's searches.
                context.consentedAccountOf(identity);
                nlohmann::json results = nlohmann::json::array();
                // The whole list counts as one search against the daily limit, whether it holds
                // one query or eight. An empty list counts too.
                for (const SearchResult& result : searchForAccount(
                         context, identity, queries, family, jurisdiction, kResultsPerQuery)) {
                  results.push_back(searchResultWire(result));
                }
                replyJson(res, 200, {{"results", results}});
              }));
}

}  // namespace standin
