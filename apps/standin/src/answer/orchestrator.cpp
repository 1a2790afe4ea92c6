/*
 * Takes one request through to a finished result: it announces a plan, gathers knowledge passages,
 * may search the web first, asks the model in a bounded loop of further searches, then checks the
 * labels the answer cites. Passages from knowledge and from the web share one list on the
 * ModelCall, and their position there gives the labels S1, S2 and so on that the model cites and
 * the citation check reads back. One failed search turns searching off for the rest of the answer.
 * Costs of the calls are summed, and a refusal carries none of them.
 */
#include "answer/orchestrator.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <regex>
#include <set>

#include "answer/offline_answerer.hpp"
#include "base/trim.hpp"
#include "catalogue/expertise_catalogue.hpp"
#include "expertise/expertise_texts.hpp"
#include "http/api_error.hpp"
#include "knowledge/question_text.hpp"

namespace standin {

namespace {

// The limits and expressions are the interface's own, compiled in from the generated texts.
const std::size_t kPassageLimit = orchestratorLimit("passageLimit");
// Cuts the question alone, before the pack title and place are added; kQueryLimit then cuts the
// whole query. Both count characters, not bytes.
const std::size_t kFirstQueryQuestionLimit = orchestratorLimit("firstQueryQuestionLimit");
const std::size_t kQueryLimit = orchestratorLimit("queryLimit");

// No labels, no fill-in fields and nothing that could widen the trusted sites.
std::string cleanQuery(const std::string& query) {
  static const std::regex kWidening(orchestratorText("widening"),
                                    std::regex::ECMAScript | std::regex::icase);
  static const std::regex kUnsafe(orchestratorText("unsafeCharacters"));
  // Labels are taken out first and once more later, because the two replacements change the text
  // the first pass saw. A match becomes a space, not nothing, so the words on either side do not
  // run together. The cut comes before the trim, so a cut that ends on a space leaves none behind.
  std::string cleaned = std::regex_replace(withoutLabels(query), kWidening, " ");
  cleaned = withoutLabels(std::regex_replace(cleaned, kUnsafe, " "));
  return std::string(tessaline::base::trimmed(cutCharacters(cleaned, kQueryLimit)));
}

// Bounds the model calls of one answer: the first call plus at most one for each round, so 2
// rounds mean no more than 3 calls.
const std::size_t kSearchRounds = orchestratorLimit("searchRounds");
const std::size_t kMaxSearchQueries = orchestratorLimit("maxSearchQueries");

// A model's requests to search: <search>query</search>, the tag in any case, across lines.
// Found by plain scanning: a long reply must not cost a regular expression's deep recursion.
struct SearchRequestSpan {
  std::size_t start;  // the opening tag
  std::size_t end;    // just past the closing tag
  std::string inner;
};

// Spans come back in order and do not overlap, since the scan resumes just past each closing tag;
// withoutSearchRequests relies on that. An opening tag with no closing one ends the scan and stays
// in the text. For "a<search>x</search>b" the single span has start 1, end 19 and inner "x".
std::vector<SearchRequestSpan> searchRequestSpans(const std::string& reply) {
  static const std::string kOpen = "<search>";
  static const std::string kClose = "</search>";
  std::string lower = reply;
  // Lowercasing byte by byte keeps the length, so offsets found in `lower` also fit `reply`, from
  // which the query is taken in its own case. The unsigned char matters because tolower is
  // undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<SearchRequestSpan> spans;
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = lower.find(kOpen, from);
    if (open == std::string::npos) break;
    const std::size_t close = lower.find(kClose, open + kOpen.size());
    if (close == std::string::npos) break;
    spans.push_back({open, close + kClose.size(),
                     reply.substr(open + kOpen.size(), close - open - kOpen.size())});
    from = close + kClose.size();
  }
  return spans;
}

// Joins the stretches between the spans: `at` is where the last span ended, and the tail after the
// last one is added at the end. Without spans the reply comes back unchanged.
std::string withoutSearchRequests(const std::string& reply) {
  std::string rest;
  std::size_t at = 0;
  for (const SearchRequestSpan& span : searchRequestSpans(reply)) {
    rest += reply.substr(at, span.start - at);
    at = span.end;
  }
  return rest + reply.substr(at);
}

struct SearchRequestsFound {
  std::vector<std::string> queries;  // at most three, whitespace collapsed
  bool requestOnly = false;          // at least one query and nothing else
};

// A reply that also holds an answer is an answer: its requests are never acted on.
SearchRequestsFound parseSearchRequests(const std::string& reply) {
  SearchRequestsFound found;
  std::size_t asked = 0;
  for (const SearchRequestSpan& span : searchRequestSpans(reply)) {
    std::string query;
    for (const char c : span.inner) {
      if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        // A space is added only after a word, so leading whitespace vanishes and a run becomes one
        // space; the one that may trail is popped below. "  uk \n vat " becomes "uk vat".
        if (!query.empty() && query.back() != ' ') query += ' ';
      } else {
        query += c;
      }
    }
    if (!query.empty() && query.back() == ' ') query.pop_back();
    if (query.empty()) continue;
    // Counts the non-blank requests, including those past the limit that are dropped. A reply made
    // of blank requests alone leaves this at 0, so it starts no search and later ends as an empty
    // answer.
    ++asked;
    if (found.queries.size() < kMaxSearchQueries) found.queries.push_back(query);
  }
  found.requestOnly = asked > 0 && tessaline::base::trimmed(withoutSearchRequests(reply)).empty();
  return found;
}

// The reply without its search requests, runs of three or more line breaks made two.
std::string stripSearchRequests(const std::string& reply) {
  std::string stripped;
  std::size_t breaks = 0;
  for (const char c : withoutSearchRequests(reply)) {
    // Counted after the requests are gone, so breaks on both sides of a removed request form one
    // run: two before and two after are four, of which two are kept. Any other character, even a
    // space, starts the count again.
    breaks = c == '\n' ? breaks + 1 : 0;
    if (breaks <= 2) stripped += c;
  }
  return tessaline::base::trimmed(stripped);
}

// A match in the question is enough whatever the intent. Otherwise the count of passages already
// found decides, and just for two intents: a "draft" with 1 source searches, with 2 it does not.
bool wantsFreshInformation(const std::string& question, const std::string& intent,
                           std::size_t sourcesFound) {
  static const std::regex kFreshness(freshnessPattern(),
                                     std::regex::ECMAScript | std::regex::icase);
  if (std::regex_search(question, kFreshness)) return true;
  return (intent == "research" || intent == "draft") && sourcesFound < 2;
}

// The question steered to the field's sources by the pack's title and the place.
std::string firstQuery(const std::string& question, const AnswerProfile& profile,
                       const std::string& packTitle) {
  std::string query = cutCharacters(withoutLabels(question), kFirstQueryQuestionLimit);
  // The general family has no field to steer towards, so its pack title would only add noise to
  // the query.
  if (profile.family != "general") query += " " + packTitle;
  const std::string place = placeLabel(profile.jurisdiction);
  if (!place.empty()) query += " " + place;
  return cleanQuery(query);
}

// Swallowing what the sink throws matters most inside model.answer, where the delta callback runs:
// an exception from there would otherwise break off the model's reply.
void tell(const ProgressSink& progress, const nlohmann::json& event) {
  if (!progress) return;
  try {
    progress(event);
  } catch (...) {
    // Progress is for watching; the answer goes on without a listener.
  }
}

// Leaves `result` empty and `costMicros` at 0, so a refusal after several model calls still
// charges nothing.
CompletionOutcome refused(int status, const std::string& code, const std::string& message) {
  CompletionOutcome outcome;
  outcome.status = status;
  outcome.error = {{"code", code}, {"message", message}};
  return outcome;
}

// The citation report of an answer whose only checkable citations are source labels: a label
// the answer was not given is a citation to nothing.
nlohmann::json citationReport(const std::string& text, const std::set<std::string>& labels,
                              std::set<std::string>& cited) {
  static const std::regex kLabel(orchestratorText("sourceLabel"));
  nlohmann::json citations = nlohmann::json::array();
  std::set<std::string> reported;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kLabel);
       it != std::sregex_iterator(); ++it) {
    // Group 1 is the bare label, the form held in `labels`; the report puts the brackets back.
    const std::string label = (*it)[1];
    if (labels.count(label) != 0) {
      cited.insert(label);
    } else if (reported.insert(label).second) {
      // `reported` keeps an unknown label to one entry however often it is cited: with S1 and S2
      // given, a text citing [S9] twice reports one unverified citation. Labels that were given go
      // to `cited` instead and add nothing here, which is why `verified` stays 0.
      citations.push_back({{"text", "[" + label + "]"},
                           {"kind", "sourceLabel"},
                           {"status", "unverified"},
                           {"foundIn", nlohmann::json::array()}});
    }
  }
  return {{"citations", citations},
          {"verified", 0},
          {"unverified", static_cast<long long>(citations.size())}};
}

// Any kind other than "editorial" or "web" is reported as "knowledge", and a missing url or
// citation becomes a JSON null, so the keys are present for each source.
nlohmann::json sourceOf(const LabelledPassage& entry, bool cited) {
  const KnowledgePassage& passage = entry.passage;
  return {
      {"label", entry.label},
      {"title", passage.title},
      {"url", passage.url ? nlohmann::json(*passage.url) : nlohmann::json()},
      {"citation", passage.citation ? nlohmann::json(*passage.citation) : nlohmann::json()},
      {"origin", passage.kind == "editorial" || passage.kind == "web" ? passage.kind : "knowledge"},
      {"cited", cited}};
}

// A test's scripted answer, charged as the offline answerer's would be; it stands in for a model's
// answer, so it counts as written by one.
ModelReply scriptedReply(const std::string& text, const CompletionRequest& request) {
  // The estimate covers the payload and the text, not the brief or the passages.
  return {text, OfflineAnswerer::kModelId, OfflineAnswerer::kModelLabel,
          estimateCostMicros(estimateTokens(request.payload()), estimateTokens(text))};
}

}  // namespace

// Ends either with `result` set or with a refusal. An ApiError from the model becomes a refusal;
// other exceptions from the model pass to the caller.
CompletionOutcome runCompletion(const CompletionRequest& request, const AnswerProfile& profile,
                                AnswerModel& model, const CompletionDirective& directive,
                                TestControls& controls, const std::atomic<bool>& stopping,
                                const ProgressSink& progress, const SearchPort& search) {
  ModelCall call;
  call.request = &request;
  call.question = extractQuestion(request.payload());
  call.packTitle = packTitle(profile.family, profile.jurisdiction);
  call.intent = routeIntent(call.question);
  // Workflows are not offered by this service, so a requested one is ignored, not refused.
  tell(progress, {{"kind", "plan"},
                  {"packTitle", call.packTitle},
                  {"intent", call.intent},
                  {"workflow", nullptr}});

  // Checked after the plan event, so a scripted failure arrives on a stream that has already
  // begun.
  if (directive.fail) {
    return refused(directive.fail->status, directive.fail->code, directive.fail->message);
  }

  // A question without key terms skips the knowledge step, its events included, and starts with no
  // passages.
  const std::vector<std::string> terms = keyTerms(call.question);
  if (!terms.empty()) {
    tell(progress, {{"kind", "knowledge"}, {"state", "running"}});
    const std::vector<KnowledgePassage> passages =
        retrievePassages(terms, profile.family, profile.jurisdiction, kPassageLimit);
    nlohmann::json found = nlohmann::json::array();
    for (const KnowledgePassage& passage : passages) {
      // The label follows from the list's length, here and for web results: after 3 knowledge
      // passages the first web result is S4. Passages must therefore only be appended, or labels
      // would repeat.
      const std::string label = "S" + std::to_string(call.passages.size() + 1);
      call.passages.push_back({label, passage});
      found.push_back({{"label", label}, {"title", passage.title}});
    }
    tell(progress, {{"kind", "knowledge"}, {"state", "done"}, {"found", found}});
  }

  // Searching as the own-key orchestrator does: queries cleaned, never one searched twice, results
  // already kept to the allowlist, and the first failure turns search off for this answer.
  nlohmann::json searches = nlohmann::json::array();
  // Stays null unless a search fails, and goes into the result as it is.
  nlohmann::json searchNote;
  bool searchOn = static_cast<bool>(search);
  // Returns how many new passages were added. It is 0 when nothing was left to ask, when search is
  // off, when the search failed, or when the results were already known; the loop below picks its
  // nudge by this.
  const auto runSearch = [&](const std::vector<std::string>& asked) -> std::size_t {
    std::vector<std::string> fresh;
    for (const std::string& query : asked) {
      const std::string cleaned = cleanQuery(query);
      // Compared in cleaned form against earlier searches and against this batch, so two requests
      // that differ only in what cleaning removes are searched once.
      const bool seen = std::find(searches.begin(), searches.end(), cleaned) != searches.end() ||
                        std::find(fresh.begin(), fresh.end(), cleaned) != fresh.end();
      // The size is in bytes and must be at least 3: "EU" is dropped, "VAT" is searched.
      if (cleaned.size() > 2 && !seen) fresh.push_back(cleaned);
    }
    if (fresh.empty() || !searchOn) return 0;
    tell(progress, {{"kind", "search"}, {"state", "running"}, {"queries", fresh}});
    try {
      const std::vector<SearchResult> results = search(fresh);
      // Recorded once the search has returned, so queries of a failed search are not listed in the
      // result.
      for (const std::string& query : fresh) searches.push_back(query);
      nlohmann::json added = nlohmann::json::array();
      for (const SearchResult& result : results) {
        // Looks at passages added earlier in this same loop too, so an address that appears twice
        // in the results gets one label.
        const bool known = std::any_of(
            call.passages.begin(), call.passages.end(),
            [&result](const LabelledPassage& entry) { return entry.passage.url == result.url; });
        if (known) continue;
        const std::string label = "S" + std::to_string(call.passages.size() + 1);
        KnowledgePassage web;
        web.title = result.title;
        web.url = result.url;
        web.body = result.title + "\n" + result.snippet;
        web.kind = "web";
        web.family = profile.family;
        call.passages.push_back({label, web});
        added.push_back({{"label", label}, {"title", result.title}, {"url", result.url}});
      }
      tell(progress,
           {{"kind", "search"}, {"state", "done"}, {"queries", fresh}, {"results", added}});
      return added.size();
    } catch (const ApiError& e) {
      // An unavailable search explains itself in its own message; other failures get the general
      // note.
      searchNote = e.code() == "search_unavailable" ? std::string(e.what()) : searchFailedNote();
    } catch (const std::exception&) {
      searchNote = searchFailedNote();
    }
    searchOn = false;
    tell(progress, {{"kind", "search"}, {"state", "failed"}, {"note", searchNote}});
    return 0;
  };

  // One search before the model call when the need is plain.
  if (searchOn && wantsFreshInformation(call.question, call.intent, call.passages.size())) {
    // The count returned is not needed: the first model call follows whether or not this search
    // found anything.
    runSearch({firstQuery(call.question, profile, call.packTitle)});
  }

  // `searchAvailable` is left for `ask` to set, since it can change between calls.
  BriefFacts facts;
  facts.family = profile.family;
  facts.jurisdiction = profile.jurisdiction;
  facts.occupationId = profile.occupationId;
  facts.occupationText = profile.occupationText;
  facts.region = profile.region;
  facts.intent = call.intent;
  facts.commands = request.commands;
  facts.today = todayLine(static_cast<long long>(std::time(nullptr)));
  const std::string persona = personaText(request.globalMemory.value_or(false));

  if (directive.stall) controls.waitWhileStalled(directive, stopping);
  // Checked right after the stall, because the wait also ends when the service is stopping and
  // does not say which it was.
  if (stopping.load()) {
    return refused(503, "service_stopping", "The service is stopping. Try again in a moment.");
  }

  // A call with search allowed or not, and a nudge after the question: the request is copied so
  // the one that arrived is never changed.
  int calls = 0;
  long long costMicros = 0;
  // Declared outside `ask` because call.request still points at it after `ask` returns.
  CompletionRequest nudged = request;
  const auto ask = [&](bool allowSearch, const std::string& nudge, const char* purpose) {
    // The brief is composed anew for each call: once a search has failed, it says there is no
    // search even if the round would allow one.
    facts.searchAvailable = allowSearch && searchOn;
    call.system = persona + "\n\n" + composeBrief(facts);
    // Copied afresh from the request, so nudges of earlier calls do not pile up. A request without
    // messages gets no nudge, and call.question keeps the question as first asked.
    nudged = request;
    if (!nudge.empty() && !nudged.messages.empty())
      nudged.messages.back().content += "\n\n" + nudge;
    call.request = &nudged;
    const int number = ++calls;
    tell(progress,
         {{"kind", "model"}, {"state", "running"}, {"call", number}, {"purpose", purpose}});
    ModelReply reply = model.answer(call, [&progress, number](const std::string& piece) {
      tell(progress, {{"kind", "delta"}, {"call", number}, {"text", piece}});
    });
    // A reply that merely asks to search costs something too, so it is counted.
    costMicros += reply.costMicros;
    tell(progress, {{"kind", "model"},
                    {"state", "done"},
                    {"call", number},
                    {"asksToSearch", parseSearchRequests(reply.text).requestOnly}});
    return reply;
  };

  ModelReply reply;
  try {
    if (directive.answer) {
      // A test's scripted answer stands in for the model's, as one call that asks for nothing.
      tell(progress, {{"kind", "model"}, {"state", "running"}, {"call", 1}, {"purpose", "answer"}});
      // The scripted text replaces just the model step: knowledge, the first search, the stripping
      // of requests and the citation check apply to it as well.
      reply = scriptedReply(*directive.answer, request);
      tell(progress, {{"kind", "delta"}, {"call", 1}, {"text", reply.text}});
      costMicros += reply.costMicros;
      tell(progress, {{"kind", "model"}, {"state", "done"}, {"call", 1}, {"asksToSearch", false}});
    } else {
      reply = ask(true, "", "answer");
      for (std::size_t round = 1; round <= kSearchRounds; ++round) {
        const SearchRequestsFound requested = parseSearchRequests(reply.text);
        if (!requested.requestOnly) break;
        if (!searchOn) {
          // With search off one closing call is made, and whatever it returns is final. If it asks
          // to search again, the request is stripped below.
          reply = ask(false, orchestratorText("searchOffNudge"), "final");
          break;
        }
        const std::size_t added = runSearch(requested.queries);
        // The last round still searches, but its call may not ask for more. With 2 rounds, a model
        // that keeps asking gets calls with the purposes "answer", "after-search" and "final".
        const bool last = round == kSearchRounds;
        reply = ask(!last, orchestratorText(added > 0 ? "resultsInNudge" : "nothingFurtherNudge"),
                    last ? "final" : "after-search");
      }
    }
  } catch (const ApiError& e) {
    return refused(e.status(), e.code(), e.what());
  }
  // Requests can remain here in a reply that also holds an answer, or in a final one that asked
  // again. Stripping comes before the empty check, so a reply of requests alone counts as empty.
  reply.text = stripSearchRequests(reply.text);
  // Replaces the last call's own cost with the sum over the calls.
  reply.costMicros = costMicros;

  if (tessaline::base::trimmed(reply.text).empty()) {
    // Nothing was delivered, so nothing is charged.
    return refused(502, "empty_answer", "The AI model returned no answer. Try again in a moment.");
  }

  std::set<std::string> labels;
  for (const LabelledPassage& entry : call.passages) labels.insert(entry.label);
  std::set<std::string> cited;
  // Also fills `cited`, so it must run before the sources are built.
  const nlohmann::json citations = citationReport(reply.text, labels, cited);
  tell(progress, {{"kind", "citations"},
                  {"verified", citations["verified"]},
                  {"unverified", citations["unverified"]}});

  // Passages the answer did not cite are listed too, marked as not cited.
  nlohmann::json sources = nlohmann::json::array();
  for (const LabelledPassage& entry : call.passages) {
    sources.push_back(sourceOf(entry, cited.count(entry.label) != 0));
  }
  CompletionOutcome outcome;
  outcome.costMicros = reply.costMicros;
  outcome.result = nlohmann::json{
      {"text", reply.text},
      {"model", reply.model},
      {"modelLabel", reply.modelLabel},
      {"costMicros", reply.costMicros},
      {"expertise",
       {{"intent", call.intent},
        {"packTitle", call.packTitle},
        {"workflowId", nullptr},
        {"sources", sources},
        {"citations", citations},
        {"searches", searches},
        {"searchNote", searchNote},
        {"modelCalls", calls},
        {"writtenByModel", reply.writtenByModel}}},
  };
  return outcome;
}

}  // namespace standin
