// The learned recogniser against the published model's own outputs (a reference table made with
// transformers once, tests/fixtures/recogniser_reference.json), its windows over long text, and
// the safetensors reader on damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recogniser/recogniser.hpp"
#include "recogniser/safetensors.hpp"
#include "recogniser_model.hpp"

namespace engine::recogniser {
namespace {

const Recogniser& model() {
  static const auto loaded = Recogniser::load(engine::testing::recogniserModelDirectory());
  return *loaded;
}

nlohmann::json reference() {
  std::ifstream in(std::string(TESSALINE_SOURCE_DIR) +
                   "/apps/engine/tests/fixtures/recogniser_reference.json");
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

TEST(Recogniser, MatchesThePublishedTokeniserAndModel) {
  const auto table = reference();
  ASSERT_EQ(table.at("model"), engine::testing::recogniserManifest().at("name"))
      << "the reference table was made for another model: run tools/recogniser_reference.py";
  const Recogniser& r = model();
  for (const auto& c : table.at("cases")) {
    const std::string text = c.at("text");
    std::vector<std::int32_t> ids{r.tokeniser().classId()};
    for (const auto& t : r.tokeniser().tokenise(text)) ids.push_back(t.id);
    ids.push_back(r.tokeniser().separatorId());
    ASSERT_EQ(ids, c.at("ids").get<std::vector<std::int32_t>>()) << text;
    const std::vector<float> logits = r.logits(ids);
    const std::size_t labels = r.labels().size();
    const auto expected = c.at("labels").get<std::vector<std::size_t>>();
    for (std::size_t t = 0; t < ids.size(); ++t) {
      const float* row = logits.data() + t * labels;
      EXPECT_EQ(static_cast<std::size_t>(std::max_element(row, row + labels) - row), expected[t])
          << text << " token " << t;
    }
    const auto& rows = c.at("logits");
    for (std::size_t t = 0; t < rows.size(); ++t)
      for (std::size_t l = 0; l < labels; ++l)
        EXPECT_NEAR(logits[t * labels + l], rows[t][l].get<float>(), 2e-3) << text;
  }
}

TEST(Recogniser, LabelsEveryWordOnceAcrossWindows) {
  // Long enough for several windows: every repeat of the paragraph keeps its three names, none
  // is lost or doubled where windows meet.
  const std::string paragraph =
      "On 3 March the claimant, Margaret Ellison, wrote to Barclays Bank in Manchester about the "
      "charges on her account, and the bank replied within a week. ";
  std::string text;
  const std::size_t repeats = 20;
  for (std::size_t i = 0; i < repeats; ++i) text += paragraph;
  std::size_t windowsSeen = 0;
  const auto spans = model().find(text, [&](std::size_t, std::size_t total) {
    windowsSeen = total;
    return true;
  });
  EXPECT_GE(windowsSeen, 3u);
  std::size_t people = 0, organisations = 0, places = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(spans[i].start, spans[i - 1].end);
    }
    const std::string_view value =
        std::string_view(text).substr(spans[i].start, spans[i].end - spans[i].start);
    switch (spans[i].kind) {
      case EntityKind::person:
        EXPECT_EQ(value, "Margaret Ellison");
        ++people;
        break;
      case EntityKind::organization:
        EXPECT_EQ(value, "Barclays Bank");
        ++organisations;
        break;
      case EntityKind::location:
        EXPECT_EQ(value, "Manchester");
        ++places;
        break;
      case EntityKind::other:
        ADD_FAILURE() << "other kinds are not spans";
    }
  }
  EXPECT_EQ(people, repeats);
  EXPECT_EQ(organisations, repeats);
  EXPECT_EQ(places, repeats);
}

TEST(Recogniser, StopsBetweenBatchesWhenAsked) {
  std::string text;
  // More windows than one batch holds, so there is a second batch not to run.
  for (int i = 0; i < 80; ++i) text += "Jonathan Pryce met the council in Swansea. ";
  bool stopped = false;
  std::size_t calls = 0;
  model().find(
      text, [&](std::size_t, std::size_t) { return ++calls < 1; }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(calls, 1u);
}

TEST(Recogniser, LinesReadBeforeAreNotReadAgain) {
  // A chat's earlier turns come back with each question: only the new line is read.
  std::string turns;
  for (int i = 0; i < 12; ++i)
    turns += "Turn " + std::to_string(i) +
             ": Rosalind Achterberg asked whether Pemberton Shipping may sue in Aberdeen.\n";
  const auto first = model().find(turns);
  const std::string question = "Can Rosalind Achterberg still bring the claim in Glasgow?\n";
  std::size_t windows = 0;
  const auto second = model().find(question + turns, [&](std::size_t, std::size_t total) {
    windows = total;
    return true;
  });
  EXPECT_EQ(windows, 1u) << "only the question is read";
  ASSERT_EQ(second.size(), first.size() + 2) << "the question's person and place";
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i + 2].start, first[i].start + question.size());
    EXPECT_EQ(second[i + 2].end, first[i].end + question.size());
    EXPECT_EQ(second[i + 2].kind, first[i].kind);
  }
}

TEST(Recogniser, LinesRememberedAsCheckedAreNotRead) {
  const std::string passage = "As Mr Hobbs told the panel at Kestrel Audit in Whitby.\n";
  model().remember(passage);
  std::size_t windows = 0;
  const auto spans = model().find(passage, [&](std::size_t, std::size_t total) {
    windows = total;
    return true;
  });
  EXPECT_EQ(windows, 0u);
  EXPECT_TRUE(spans.empty());
}

// A safetensors file from a header and data bytes.
std::string writeTensorFile(const std::string& header, std::size_t dataBytes,
                            std::uint64_t declared) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaline-tensors-" + std::to_string(::getpid()) + ".safetensors");
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 8; ++i) out.put(static_cast<char>((declared >> (8 * i)) & 0xFF));
  out << header << std::string(dataBytes, '\0');
  return path.string();
}

TEST(TensorFile, RefusesDamagedFiles) {
  const std::string good = R"({"w":{"dtype":"F32","shape":[2,2],"data_offsets":[0,16]}})";
  struct Case {
    const char* what;
    std::string header;
    std::size_t dataBytes;
    std::int64_t declaredDelta;  // added to the header's true length
  };
  const Case cases[] = {
      {"header longer than the file", good, 16, 1000},
      {"header not JSON", "{not json}", 16, 0},
      {"tensor past the end", good, 8, 0},
      {"size not shape times dtype", R"({"w":{"dtype":"F32","shape":[2,2],"data_offsets":[0,12]}})",
       16, 0},
      {"negative offsets", R"({"w":{"dtype":"F32","shape":[1],"data_offsets":[-4,0]}})", 16, 0},
  };
  for (const Case& c : cases) {
    const auto path = writeTensorFile(
        c.header, c.dataBytes,
        static_cast<std::uint64_t>(static_cast<std::int64_t>(c.header.size()) + c.declaredDelta));
    EXPECT_THROW(TensorFile::open(path), TensorFileError) << c.what;
    std::filesystem::remove(path);
  }
  // An odd header length leaves the data unaligned in the file; floats are still read in place.
  const std::string odd = good + " ";
  const auto path = writeTensorFile(odd, 16, odd.size());
  const TensorFile file = TensorFile::open(path);
  EXPECT_EQ(file.floats("w", {2, 2})[3], 0.0f);
  EXPECT_THROW(file.floats("w", {4}), TensorFileError);
  EXPECT_THROW(file.floats("missing", {1}), TensorFileError);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::recogniser
