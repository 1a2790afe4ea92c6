// The scanner on the kind of material people bring: spreadsheets, Hindi notes, judgments,
// scanned letters and questions, in the product's languages. Each row is a text and exactly
// what would leave the computer, so a value left in clear and a word hidden wrongly both fail.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "privacy/public_sources.hpp"
#include "privacy/scan_store.hpp"
#include "privacy/scanner.hpp"

using engine::Json;
using engine::privacy::KnownValue;
using engine::privacy::Mode;
using engine::privacy::ScanOptions;
using engine::privacy::ScanStore;

namespace {

struct Row {
  const char* text;
  const char* sent;  // the sanitised text
};

std::string sanitised(ScanStore& store, const std::string& text, ScanOptions options = {}) {
  const Json r = store.scan(text, options).json();
  store.close(r["scanId"]);
  return r["sanitisedText"];
}

void expectRows(std::initializer_list<Row> rows) {
  ScanStore store;
  for (const Row& row : rows) EXPECT_EQ(sanitised(store, row.text), row.sent) << row.text;
}

TEST(ScannerRealMaterial, AccountNumbersByTheirColumnOrCue) {
  expectRows({
      {"Name | Account | Phone\nRajesh Sharma | 50100234567890 | +91 98765 43210\nPriya Nair | "
       "30219876543 | +91 91234 56780",
       "Name | Account | Phone\n[PERSON_001] | [BANK_ACCOUNT_001] | [PHONE_001]\n[PERSON_002] | "
       "[BANK_ACCOUNT_002] | [PHONE_002]"},
      {"| Kunde | Kontonummer | Ort |\n|---|---|---|\n| Anna Lehmann | 0532013000 | Köln |",
       "| Kunde | Kontonummer | Ort |\n|---|---|---|\n| [PERSON_001] | [BANK_ACCOUNT_001] | Köln "
       "|"},
      {"खाता संख्या: 50100234567890", "खाता संख्या: [BANK_ACCOUNT_001]"},
      {"श्री राजेश शर्मा का खाता 50100234567890 है।", "श्री [PERSON_001] का खाता [BANK_ACCOUNT_001] है।"},
      {"Bitte auf das Konto 1234567890 überweisen.",
       "Bitte auf das Konto [BANK_ACCOUNT_001] überweisen."},
      {"Virement sur le compte 12345678901 avant vendredi.",
       "Virement sur le compte [BANK_ACCOUNT_001] avant vendredi."},
      {"Ingrese el importe en la cuenta 0049 1500 0512 3456.",
       "Ingrese el importe en la cuenta [BANK_ACCOUNT_001]."},
      {"Prosimy o wpłatę na rachunek 12102010260000042270201111.",
       "Prosimy o wpłatę na rachunek [BANK_ACCOUNT_001]."},
      {"Ödemeyi 12345678901 numaralı hesabımıza yapınız.",
       "Ödemeyi [BANK_ACCOUNT_001] numaralı hesabımıza yapınız."},
      // A bank branch's code is a bank code, not an account.
      {"IFSC: HDFC0001234", "IFSC: [IBAN_001]"},
  });
}

TEST(ScannerRealMaterial, EveryMentionOfAFoundValue) {
  expectRows({
      {"Kaveri Textiles paid in part. The balance owed by Kaveri Textiles is unchanged.",
       "[ORG_001] paid in part. The balance owed by [ORG_001] is unchanged."},
      {"Account no: 918020045678123. Please confirm that 918020045678123 is still open.",
       "Account no: [BANK_ACCOUNT_001]. Please confirm that [BANK_ACCOUNT_001] is still open."},
      // Found once by its cue, then standing alone in a Hindi sentence.
      {"नाम: सुरेश चौहान। सुरेश चौहान ने भुगतान किया।", "नाम: [PERSON_001]। [PERSON_001] ने भुगतान किया।"},
  });
}

TEST(ScannerRealMaterial, AHiddenPersonsSurnameAloneOrInAFirm) {
  expectRows({
      {"Counsel: Meera Iyer, instructed by Iyer & Associates, Advocates. Ms Iyer asked for time.",
       "Counsel: [PERSON_001], instructed by [ORG_001], Advocates. Ms [PERSON_001] asked for "
       "time."},
      {"Sehr geehrte Frau Katharina Brenninger, wie besprochen hat Brenninger unterschrieben.",
       "Sehr geehrte Frau [PERSON_001], wie besprochen hat [PERSON_001] unterschrieben."},
  });
  // Two people sharing a surname: alone it is hidden, as a name of its own.
  ScanStore store;
  EXPECT_EQ(sanitised(store, "Dear Mr Arjun Mehta and Mrs Kavita Mehta, Mehta has signed."),
            "Dear Mr [PERSON_001] and Mrs [PERSON_002], [PERSON_003] has signed.");
}

TEST(ScannerRealMaterial, CaseAndApplicationNumbersAsCourtsWriteThem) {
  expectRows({
      {"The applicant lodged an application (no. 36110/97) with the Court.",
       "The applicant lodged an application (no. [CASE_001]) with the Court."},
      {"Application nos. 43185/98 and 43186/98 were joined.",
       "Application nos. [CASE_001] and [CASE_002] were joined."},
      {"W.P.(C) No. 1234/2023 is listed with Case C-311/18 and No. 1:23-cv-04567.",
       "[CASE_001] is listed with [CASE_002] and No. [CASE_003]."},
      {"Claim No. QB-2020-001234 was issued in the High Court.",
       "[CASE_001] was issued in the High Court."},
      {"Az. 3 O 123/22 wird verhandelt.", "[CASE_001] wird verhandelt."},
      {"RG n° 21/01234", "RG n° [CASE_001]"},
      {"Sygn. akt I C 123/23", "Sygn. akt [CASE_001]"},
      {"Esas No: 2023/456", "Esas No: [CASE_001]"},
  });
}

TEST(ScannerRealMaterial, IdentifiersAfterTheirCueEvenWithAWrongCheckDigit) {
  struct IdRow {
    const char* text;
    const char* value;
    bool uncertain;
  };
  const IdRow rows[] = {
      {"Aadhaar: 4918 3726 5042", "4918 3726 5042", true},  // Verhoeff fails
      {"Aadhaar: 2345 6789 0124", "2345 6789 0124", false},
      {"आधार: 4918 3726 5042", "4918 3726 5042", true},
      {"PESEL: 44051401459", "44051401459", true},
      {"PESEL: 44051401458", "44051401458", false},
      {"T.C. Kimlik No: 10000000146", "10000000146", false},
      {"T.C. Kimlik No: 10000000147", "10000000147", true},
      {"DNI: 12345678Z", "12345678Z", false},
      {"IBAN: DE89 3704 0044 0532 0130 01", "DE89 3704 0044 0532 0130 01", true},
  };
  for (const IdRow& row : rows) {
    const std::string text = row.text;
    const auto found = engine::privacy::findSensitive(text, ScanOptions{});
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_EQ(found[0].category, text.starts_with("IBAN") ? "iban" : "nationalId") << text;
    EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), row.value);
    EXPECT_EQ(found[0].uncertain, row.uncertain) << text;
  }
  // In a strict mode a doubtful one is put to the person instead of passing unseen.
  ScanStore store;
  const Json r = store.scan("Aadhaar: 4918 3726 5042", ScanOptions{Mode::highSecurity, {}}).json();
  ASSERT_EQ(r["needsReview"].size(), 1u);
  EXPECT_EQ(r["needsReview"][0]["category"], "nationalId");
}

TEST(ScannerRealMaterial, NamesReadWithOcrConfusions) {
  expectRows({
      {"Dear Ms Meera Iyer, we write on behalf of Meera lyer.",
       "Dear Ms [PERSON_001], we write on behalf of [PERSON_001]."},
      {"Our client Rajesh Kumar signed; the scan reads Rajesh Kurnar.",
       "Our client [PERSON_001] signed; the scan reads [PERSON_001]."},
      {"Herr Jonas Hartkemeyer; unterschrieben: J. Hartkerneyer",
       "Herr [PERSON_001]; unterschrieben: J. [PERSON_001]"},
  });
}

TEST(ScannerRealMaterial, FormLabelsAndQuestionWordsAreNotNames) {
  expectRows({
      {"Client: Rajesh Kumar\nAadhaar: 2345 6789 0124\nDate of birth: 14/03/1985",
       "Client: [PERSON_001]\nAadhaar: [NATIONAL_ID_001]\nDate of birth: [DATE_OF_BIRTH_001]"},
      {"Patient: Anna Lehmann\nGeburtsdatum: 14.03.1985\nAnschrift: siehe Akte",
       "Patient: [PERSON_001]\nGeburtsdatum: [DATE_OF_BIRTH_001]\nAnschrift: siehe Akte"},
      {"Can Rajesh Kumar Sharma send a legal notice to his tenant?",
       "Can [PERSON_001] send a legal notice to his tenant?"},
      {"Kann Jonas Hartkemeyer den Vertrag kündigen?", "Kann [PERSON_001] den Vertrag kündigen?"},
      {"Czy Agnieszka Zawadzka może wypowiedzieć umowę?",
       "Czy [PERSON_001] może wypowiedzieć umowę?"},
      {"On 14 April the rent was paid.", "On 14 April the rent was paid."},
  });
}

TEST(ScannerRealMaterial, PublicSourcesStayInClearUnlessTheLinkCarriesPersonalData) {
  expectRows({
      {"See https://www.indiacode.nic.in/handle/123456789/1362 and "
       "https://www.legislation.gov.uk/ukpga/2018/12/contents.",
       "See https://www.indiacode.nic.in/handle/123456789/1362 and "
       "https://www.legislation.gov.uk/ukpga/2018/12/contents."},
      {"Art. 6 https://eur-lex.europa.eu/legal-content/EN/TXT/?uri=CELEX:32016R0679 and "
       "https://www.gesetze-im-internet.de/bgb/__823.html",
       "Art. 6 https://eur-lex.europa.eu/legal-content/EN/TXT/?uri=CELEX:32016R0679 and "
       "https://www.gesetze-im-internet.de/bgb/__823.html"},
      {"Search https://indiankanoon.org/search/?formInput=rajesh%20sharma", "Search [URL_001]"},
      {"Profile https://www.sec.gov/people/rajesh-sharma", "Profile [URL_001]"},
      {"Login https://anna:secret@ecourts.gov.in/case", "Login [CREDENTIAL_URL_001]"},
      {"Our portal https://clients.example-firm.in/matters/42", "Our portal [URL_001]"},
  });
}

// The engine's list of public sources covers every search domain of every expertise pack.
TEST(ScannerRealMaterial, EveryPacksTrustedSiteIsAPublicSource) {
  const std::string packs = std::string(TESSALINE_SOURCE_DIR) + "/packages/expertise/src/packs/";
  const std::regex block(R"(searchDomains:\s*\[([^\]]*)\])");
  const std::regex quoted("\"([^\"]+)\"");
  std::set<std::string> domains;
  for (const char* file : {"baselines.ts", "builtEnvironment.ts", "business.ts", "education.ts",
                           "finance.ts", "general.ts", "healthcare.ts", "legal.ts", "media.ts",
                           "publicSector.ts", "realEstate.ts", "research.ts", "technology.ts"}) {
    std::ifstream in(packs + file);
    ASSERT_TRUE(in) << file;
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    for (std::sregex_iterator b(text.begin(), text.end(), block), end; b != end; ++b) {
      const std::string list = (*b)[1];
      for (std::sregex_iterator q(list.begin(), list.end(), quoted); q != end; ++q)
        domains.insert((*q)[1]);
    }
  }
  ASSERT_GT(domains.size(), 100u);
  for (const std::string& d : domains) {
    const std::string host = d.front() == '.' ? "www" + d : d;
    EXPECT_TRUE(engine::privacy::publicSourceHost(host)) << d;
  }
  EXPECT_FALSE(engine::privacy::publicSourceHost("gov.in.example.com"));
  EXPECT_FALSE(engine::privacy::publicSourceHost("notindiankanoon.org"));
}

// A value hidden in the scope's documents comes back under its documents' placeholder, counted
// as its own kind.
TEST(ScannerRealMaterial, KnownValuesKeepTheirDocumentsPlaceholders) {
  ScanStore store;
  ScanOptions options;
  options.knownValues = std::make_shared<const engine::privacy::KnownValueSet>(std::vector{
      KnownValue{"Meera Iyer", "[PERSON_662d33148cff_001]", "person"},
      KnownValue{"50100234567890", "[BANK_ACCOUNT_662d33148cff_001]", "bankAccount"},
      KnownValue{"Project Falcon", "[REDACTED_662d33148cff_001]", "customRule"},
  });
  const Json r =
      store
          .scan("Did meera iyer pay from 50100234567890? Ask Rahul Verma about Project Falcon.",
                options)
          .json();
  EXPECT_EQ(r["sanitisedText"],
            "Did [PERSON_662d33148cff_001] pay from [BANK_ACCOUNT_662d33148cff_001]? Ask "
            "[PERSON_001] about [REDACTED_662d33148cff_001].");
  // The documents' placeholders are no values of their own to the outbound check either.
  EXPECT_EQ(engine::privacy::verifyOutbound(r["sanitisedText"].get<std::string>())["outcome"],
            "allowed");
  EXPECT_EQ(r["countsByCategory"]["person"], 2);
  EXPECT_EQ(r["countsByCategory"]["bankAccount"], 1);
  EXPECT_EQ(r["countsByCategory"]["customRule"], 1);
  const std::string id = r["scanId"];
  EXPECT_EQ(store.restore(id, "[PERSON_662d33148cff_001] paid."), "meera iyer paid.");
  // The person may still send one in clear.
  store.keepInClear(id, {"[BANK_ACCOUNT_662d33148cff_001]"});
  EXPECT_NE(store.sanitise(id, r["sanitisedText"].get<std::string>()).find("50100234567890"),
            std::string::npos);
  store.close(id);
}

}  // namespace
