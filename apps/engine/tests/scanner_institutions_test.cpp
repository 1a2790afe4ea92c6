// Names the rules find by the words around them: institutions named after their town, whose
// every word must be hidden, and Hindi names in Devanagari, which has no capitals to go by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "privacy/scanner.hpp"

using engine::privacy::findSensitive;
using engine::privacy::ScanOptions;

namespace {

// "category:value" for each name, place or address finding.
std::vector<std::string> names(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& f : findSensitive(text, ScanOptions{}))
    if (f.category == "person" || f.category == "organization" || f.category == "location" ||
        f.category == "streetAddress")
      out.push_back(std::string(f.category) + ":" + text.substr(f.start, f.end - f.start));
  return out;
}

bool contains(const std::vector<std::string>& found, const std::string& want) {
  for (const auto& f : found)
    if (f == want) return true;
  return false;
}

TEST(ScannerInstitutions, ACourtOrPrisonNamedAfterItsTownIsHiddenWhole) {
  struct Row {
    std::string text, institution;
  };
  const Row rows[] = {
      {"He was sentenced at Truro Crown Court in May.", "Truro Crown Court"},
      {"The applicant is detained at HM Prison Wakefield.", "HM Prison Wakefield"},
      {"Das Amtsgericht Leipzig hat den Termin verlegt.", "Amtsgericht Leipzig"},
      {"Le tribunal judiciaire de Nanterre a rejeté la demande.",
       "tribunal judiciaire de Nanterre"},
      {"La cour d'appel de Rennes a confirmé le jugement.", "cour d'appel de Rennes"},
      {"El Juzgado de lo Social n.º 3 de Sevilla estimó la demanda.",
       "Juzgado de lo Social n.º 3 de Sevilla"},
      {"Sąd Rejonowy w Lublinie oddalił powództwo.", "Sąd Rejonowy w Lublinie"},
      {"Pacjent trafił do Szpitala Wojewódzkiego w Gdańsku.", "Szpitala Wojewódzkiego w Gdańsku"},
      // A case ending after the apostrophe stays outside the name, and ends it.
      {"Dava Ankara Şehir Hastanesi'ne sevk edildi.", "Ankara Şehir Hastanesi"},
  };
  for (const auto& row : rows)
    EXPECT_TRUE(contains(names(row.text), "organization:" + row.institution))
        << row.text << "\n  found: " << testing::PrintToString(names(row.text));
}

TEST(ScannerInstitutions, InstitutionWordsWithoutATownStayInClear) {
  // A kind of court with no town names nobody; lower-case English is not a name.
  for (const char* text :
       {"The Court of Appeal dismissed the appeal.", "The court in the case sat for two days.",
        "La cour a jugé que la société devait payer.", "Der Antrag wurde beim Gericht eingereicht.",
        "सर्वोच्च न्यायालय ने याचिका खारिज कर दी।"})
    EXPECT_TRUE(names(text).empty()) << text << ": " << testing::PrintToString(names(text));
}

TEST(ScannerInstitutions, HindiNamesAreFoundByTheWordsAroundThem) {
  struct Row {
    std::string text;
    std::vector<std::string> expected;  // each must be among the findings
  };
  const Row rows[] = {
      {"दिल्ली उच्च न्यायालय ने कावेरी टेक्सटाइल्स प्राइवेट लिमिटेड के विरुद्ध आदेश दिया।",
       {"organization:दिल्ली उच्च न्यायालय", "organization:कावेरी टेक्सटाइल्स प्राइवेट लिमिटेड"}},
      {"भुगतान पंजाब नेशनल बैंक की शाखा में हुआ।", {"organization:पंजाब नेशनल बैंक"}},
      {"पता: 27 गांधी मार्ग, लखनऊ", {"streetAddress:27 गांधी मार्ग, लखनऊ"}},
      {"रिपोर्ट पर हस्ताक्षर सुरेश यादव द्वारा किए गए।", {"person:सुरेश यादव"}},
      {"बैठक इंदौर में हुई।", {"location:इंदौर"}},
      {"सादर,\nअनुराधा बालकृष्णन", {"person:अनुराधा बालकृष्णन"}},
  };
  for (const auto& row : rows) {
    const auto found = names(row.text);
    for (const auto& want : row.expected)
      EXPECT_TRUE(contains(found, want))
          << row.text << "\n  wanted " << want << ", found: " << testing::PrintToString(found);
  }
  // A cue before a name is not part of it; words of a kind alone name nothing.
  EXPECT_EQ(names("मेरे मुवक्किल राजेश शर्मा ने आवेदन दिया।"),
            std::vector<std::string>{"person:राजेश शर्मा"});
  EXPECT_TRUE(names("सरकारी अस्पताल में इलाज हुआ।").empty());
}

}  // namespace
