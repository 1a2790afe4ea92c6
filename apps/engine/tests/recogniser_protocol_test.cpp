// The recogniser through the engine's pipes, as the host uses it: its status, a load that fails
// and one that works, and scans with and without it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "protocol_engine_process.hpp"
#include "recogniser_model.hpp"

namespace {

using nlohmann::json;

const json& degradedNotes() {
  static const json notes = engine::testing::recogniserManifest().at("degraded");
  return notes;
}

bool says(const json& scan, const std::string& note) {
  for (const auto& d : scan.at("degraded"))
    if (d == note) return true;
  return false;
}

TEST(RecogniserProtocol, WithoutAModelScansSayNamesMayBeMissed) {
  EngineProcess engine;
  const json status = engine.call("recogniser.status", json::object());
  EXPECT_EQ(status["state"], "absent");
  EXPECT_TRUE(status["model"].is_null());
  const json scan = engine.call("privacy.scanText",
                                {{"text", "Send it to Mrs Lowe at the prison in Wakefield."}});
  EXPECT_TRUE(says(scan, degradedNotes().at("absent")));
  const json fast = engine.call("privacy.scanText", {{"text", "Send it."}, {"mode", "fast"}});
  EXPECT_TRUE(fast.at("degraded").empty()) << "fast mode never reads names";

  // A folder that is not a model: the load answers with the reason, and scans say it failed.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tessaline-not-a-model-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "config.json") << R"({"model_type": "gpt2"})";
  const json failed = engine.call("recogniser.load", {{"directory", dir.string()}});
  EXPECT_EQ(failed["state"], "failed");
  EXPECT_NE(failed["message"].get<std::string>().find("not one the engine can run"),
            std::string::npos);
  EXPECT_EQ(engine.call("recogniser.status", json::object()), failed);
  EXPECT_TRUE(
      says(engine.call("privacy.scanText", {{"text", "Hello."}}), degradedNotes().at("failed")));
  // Members of the wrong kind fail the load the same way, never leave it loading.
  std::ofstream(dir / "config.json") << R"({"model_type": 5, "id2label": []})";
  EXPECT_EQ(engine.call("recogniser.load", {{"directory", dir.string()}})["state"], "failed");
  std::filesystem::remove_all(dir);

  const json missing = engine.request("recogniser.load", {{"directory", "relative/folder"}});
  EXPECT_FALSE(missing.value("ok", true));
}

TEST(RecogniserProtocol, ALoadedModelHidesWhatTheRulesMiss) {
  const std::string dir = engine::testing::recogniserModelDirectory();
  EngineProcess engine;
  const json status = engine.call("recogniser.load", {{"directory", dir}});
  ASSERT_EQ(status["state"], "ready") << status.dump();
  EXPECT_EQ(status["model"], engine::testing::recogniserManifest().at("name"));

  // The names of the first two sentences are ones the name lists do not hold.
  const std::string text =
      "The applicant, John Harding Price, was held at Wakefield prison. Counsel for "
      "Ravensworth Holdings told the court in Darlington that the contract was void.";
  const json scan = engine.call("privacy.scanText", {{"text", text}});
  EXPECT_FALSE(says(scan, degradedNotes().at("absent")));
  const std::string sanitised = scan.at("sanitisedText");
  for (const char* value : {"John Harding Price", "Ravensworth", "Darlington"})
    EXPECT_EQ(sanitised.find(value), std::string::npos) << value << " in " << sanitised;
  bool byModel = false;
  for (const auto& r : scan.at("redactions"))
    byModel = byModel || r.at("detector").get<std::string>().starts_with("recogniser.");
  EXPECT_TRUE(byModel);
  EXPECT_EQ(engine.call("privacy.restore", {{"scanId", scan["scanId"]}, {"text", sanitised}})
                .at("restoredText"),
            text);

  // Salutations and closings that open a line are not names, the names after them are.
  for (const auto& [letter, kept, hidden] :
       {std::tuple<std::string, std::string, std::string>{"Cordialement,\nBertrand Chauvel",
                                                          "Cordialement", "Chauvel"},
        {"Sayın Av. Mehmet Aydoğan,", "Sayın Av.", "Aydoğan"},
        {"Z poważaniem,\nMarek Zieliński", "Z poważaniem", "Zieliński"}}) {
    const std::string out = engine.call("privacy.scanText", {{"text", letter}}).at("sanitisedText");
    EXPECT_EQ(out.rfind(kept, 0), 0u) << out;
    EXPECT_EQ(out.find(hidden), std::string::npos) << out;
  }

  // A scan's own output, as a document's passages come back with a question, is not read again:
  // its names are placeholders and the rest was read with them.
  const std::string passage = "Counsel for Ravensworth Holdings met Ms Aldous in Darlington.";
  const json filed = engine.call("privacy.scanText", {{"text", passage}});
  const std::string sanitisedPassage = filed.at("sanitisedText");
  EXPECT_EQ(engine.call("privacy.scanText", {{"text", sanitisedPassage}}).at("sanitisedText"),
            sanitisedPassage);

  // Placeholders already in a text are not names, and a clean text comes back as it was.
  const json again = engine.call("privacy.scanText", {{"text", "[PERSON_001] wrote to us."}});
  EXPECT_EQ(again.at("sanitisedText"), "[PERSON_001] wrote to us.");
  const std::string clean = "Please review the attached draft and let me know by Friday.";
  EXPECT_EQ(engine.call("privacy.scanText", {{"text", clean}}).at("sanitisedText"), clean);
}

TEST(RecogniserProtocol, WordsACapitalSaysNothingAboutAreNotNames) {
  const std::string dir = engine::testing::recogniserModelDirectory();
  EngineProcess engine;
  ASSERT_EQ(engine.call("recogniser.load", {{"directory", dir}})["state"], "ready");
  // The model alone calls each capitalised word here a firm: a request's opening word, a
  // German noun after its article, a weekday, the polite "Sie".
  for (const char* clean : {"Bitte prüfen Sie den beigefügten Entwurf bis Freitag.",
                            "Der Kläger legte gegen das Urteil fristgerecht Berufung ein.",
                            "Proszę o przejrzenie załączonego projektu umowy do piątku.",
                            "Lütfen ekteki taslağı cuma gününe kadar inceleyin."})
    EXPECT_EQ(engine.call("privacy.scanText", {{"text", clean}}).at("sanitisedText"), clean);
  // In the strict modes such a word is asked about instead of left out.
  const json strict = engine.call(
      "privacy.scanText", {{"text", "Bitte prüfen Sie den beigefügten Entwurf bis Freitag."},
                           {"mode", "highSecurity"}});
  bool asked = false;
  for (const auto& r : strict.at("redactions"))
    asked = asked || (r.at("detector").get<std::string>().starts_with("recogniser.") &&
                      r.at("disposition") == "needsReview");
  EXPECT_TRUE(asked) << strict.dump();
  // A name the lists know is a name where it opens a sentence too; the court beside a town is
  // hidden whole.
  const std::string letter = "Hoffmann schrieb an das Landgericht Köln.";
  const std::string out = engine.call("privacy.scanText", {{"text", letter}}).at("sanitisedText");
  for (const char* value : {"Landgericht", "Köln"})
    EXPECT_EQ(out.find(value), std::string::npos) << value << " in " << out;
}

TEST(RecogniserProtocol, ADocumentReportsItsNameCheckAndStopsWhenAsked) {
  const std::string dir = engine::testing::recogniserModelDirectory();
  EngineProcess engine;
  ASSERT_EQ(engine.call("recogniser.load", {{"directory", dir}})["state"], "ready");
  // More windows than one batch holds: the first batch's progress line is the moment to stop.
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaline-recogniser-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(path);
    for (int i = 0; i < 120; ++i) out << "Ms Harriet Quayle of Quayle Marine visited Falmouth.\n";
  }
  const long id = engine.takeId();
  engine.send(json{{"id", id},
                   {"method", "document.process"},
                   {"params",
                    {{"path", path.string()},
                     {"mode", "standard"},
                     {"allowOcr", false},
                     {"protectedTerms", json::array()},
                     {"termsScope", nullptr}}}}
                  .dump());
  bool sawPart = false;
  json reply;
  for (;;) {
    const json line = json::parse(engine.readLine());
    if (line.contains("id")) {
      reply = line;
      break;
    }
    if (line["params"]["unit"] == "part" && !sawPart) {
      sawPart = true;
      EXPECT_LT(line["params"]["done"], line["params"]["total"]);
      sigval value{};
      value.sival_ptr = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
      ASSERT_EQ(::sigqueue(engine.pid(), SIGUSR1, value), 0);
    }
  }
  std::filesystem::remove(path);
  EXPECT_TRUE(sawPart);
  EXPECT_FALSE(reply.value("ok", true));
  EXPECT_EQ(reply["error"]["message"], "Reading the file was stopped.");
}

}  // namespace
