// The scanner on small texts: what it must find, and the look-alikes it must leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "privacy/detectors.hpp"
#include "privacy/scanner.hpp"

using engine::privacy::findSensitive;
using engine::privacy::Mode;
using engine::privacy::ScanOptions;

namespace {

// The categories found in `text`, as "category:value" strings.
std::vector<std::string> found(const std::string& text, Mode mode = Mode::standard,
                               std::vector<std::string> terms = {}) {
  std::vector<std::string> out;
  for (const auto& f : findSensitive(text, ScanOptions{mode, std::move(terms)}))
    out.push_back(std::string(f.category) + ":" + text.substr(f.start, f.end - f.start));
  return out;
}

using Found = std::vector<std::string>;

TEST(ScannerDetect, StructuredValues) {
  struct Row {
    std::string text;
    Found expected;
  };
  const Row rows[] = {
      {"Write to priya.nair@acme.co.in today.", {"email:priya.nair@acme.co.in"}},
      {"Call +91 98765 43210 now.", {"phone:+91 98765 43210"}},
      {"Office: (415) 555-0132.", {"phone:(415) 555-0132"}},
      {"Tel. +49 30 1234567", {"phone:+49 30 1234567"}},
      {"Card 4111 1111 1111 1111 expires soon", {"creditCard:4111 1111 1111 1111"}},
      {"IBAN DE89 3704 0044 0532 0130 00.", {"iban:DE89 3704 0044 0532 0130 00"}},
      {"SSN 123-45-6789", {"nationalId:123-45-6789"}},
      {"Aadhaar 2345 6789 0124", {"nationalId:2345 6789 0124"}},
      {"PAN ABCPE1234F", {"nationalId:ABCPE1234F"}},
      {"host 10.0.0.12 is down", {"ipAddress:10.0.0.12"}},
      {"see https://intranet.example.com/a?b=1.", {"url:https://intranet.example.com/a?b=1"}},
      {"AKIAIOSFODNN7EXAMPLE", {"apiKey:AKIAIOSFODNN7EXAMPLE"}},
      {"password=Hunter2!x", {"password:Hunter2!x"}},
      {"postgres://admin:s3cret@db.internal:5432/prod",
       {"connectionString:postgres://admin:s3cret@db.internal:5432/prod"}},
      {"https://bob:pa55@git.example.com/repo",
       {"credentialInUrl:https://bob:pa55@git.example.com/repo"}},
      {"Case No. 1:23-cv-04567 was filed.", {"case:Case No. 1:23-cv-04567"}},
      {"Date of birth: 14/03/1985", {"dateOfBirth:14/03/1985"}},
  };
  for (const auto& row : rows) EXPECT_EQ(found(row.text, Mode::fast), row.expected) << row.text;
}

TEST(ScannerDetect, HardNegativesStayInClear) {
  const char* texts[] = {
      "Upgraded OpenSSL to version 3.0.11 and node v18.17.1 on build 1.0.0.23.",
      "Order #4111111111111111 shipped; invoice INV-2024-00931.",
      "commit 9f2c4e1b7a3d5e6f8a9b0c1d2e3f4a5b6c7d8e9f",
      "2024-03-14T10:22:31.044Z INFO [worker-3] Processed 1532 records in 0.44s",
      "const userName = getUser(id); HashMap<String, Integer> counts = new HashMap<>();",
      "The Meeting on Monday covers Revenue, Growth and the Budget.",
      "Released 2.4.1 on port 8080 with pid 31337.",
  };
  for (const char* text : texts) EXPECT_EQ(found(text), Found{}) << text;
}

TEST(ScannerDetect, PeopleOrganisationsAndPlaces) {
  EXPECT_EQ(found("Dear Mr. Rajesh Sharma, thanks."), Found{"person:Rajesh Sharma"});
  EXPECT_EQ(found("We met Anna Schmidt yesterday."), Found{"person:Anna Schmidt"});
  EXPECT_EQ(found("Acme Technologies Pvt Ltd signed."),
            Found{"organization:Acme Technologies Pvt Ltd"});
  EXPECT_EQ(found("The office in Mumbai opens."), Found{"location:Mumbai"});
  // Fast mode runs patterns only.
  EXPECT_EQ(found("We met Anna Schmidt yesterday.", Mode::fast), Found{});
}

// How a word is cut and classed decides whether it can be part of a name: apostrophes and
// hyphens join, a possessive does not, and mixed case marks code except after Mc/Mac/De.
TEST(ScannerDetect, NameWordShapes) {
  struct Row {
    const char* text;
    Found expected;
  };
  const Row rows[] = {
      {"We met Sean McDonald yesterday.", {"person:Sean McDonald"}},
      {"We met Sean McDonaldHash yesterday.", {"person:Sean"}},
      {"We met Sean O'Brien yesterday.", {"person:Sean O'Brien"}},
      {"We met Anna Schmidt's team.", {"person:Anna Schmidt"}},
      {"We met Jean-Luc Picard yesterday.", {"person:Jean-Luc Picard"}},
      {"We met Anna getUser yesterday.", {"person:Anna"}},
  };
  for (const auto& row : rows) EXPECT_EQ(found(row.text), row.expected) << row.text;
}

// A protected span hides every finding it touches by a single byte, and none it only borders,
// wherever the spans fall against the 64-byte words the scanner keeps taken bytes in.
TEST(ScannerDetect, ProtectedSpansBlockOnlyWhatTheyOverlap) {
  std::string text;
  for (int i = 0; i < 14; ++i) text += "aaaa ";  // 70 bytes
  text += "anna.k@example.com";                  // bytes 70..88
  for (int i = 0; i < 30; ++i) text += " bbbb";
  struct Row {
    std::size_t start, end;
    bool emailKept;
  };
  const Row rows[] = {{0, 70, true},    {88, 200, true},  {87, 88, false},
                      {10, 150, false}, {75, 76, false},  {69, 71, false},
                      {0, 64, true},    {64, 128, false}, {128, 192, true}};
  for (const auto& row : rows) {
    const auto kept = findSensitive(text, ScanOptions{Mode::fast, {}},
                                    {engine::privacy::Span{row.start, row.end}});
    EXPECT_EQ(kept.size(), row.emailKept ? 1u : 0u) << row.start << ".." << row.end;
  }
}

TEST(ScannerDetect, ProtectedTermsWinInEveryModeAndIgnoreCase) {
  EXPECT_EQ(found("project falcon and Project Falcons", Mode::fast, {"Project Falcon"}),
            Found{"customRule:project falcon"});
  EXPECT_EQ(found("Falcon Project", Mode::fast, {"Falcon", "Falcon Project"}),
            Found{"customRule:Falcon Project"});
}

TEST(ScannerDetect, StrictModesHideDatesAndAmounts) {
  EXPECT_EQ(found("Pay $5,000 by 12 March 2025.", Mode::standard), Found{"date:12 March 2025"});
  EXPECT_EQ(found("Pay $5,000 by 12 March 2025.", Mode::highSecurity),
            (Found{"monetaryAmount:$5,000", "date:12 March 2025"}));
}

// Hyperscan only says where most values end; where they start is found again with RE2. Both
// engines must then agree, also at the edges of the text, for values side by side and for values
// that one engine sees in one piece and could split.
TEST(ScannerDetect, BothPatternEnginesFindTheSameValues) {
  namespace d = engine::privacy::detail;
  if (!d::hyperscanAvailable()) GTEST_SKIP() << "built without Hyperscan";
  const std::string texts[] = {
      "a.b@example.com",
      "x@example.org,y@example.org;z@example.net",
      "Met on 12 March 2025 and 3 April 2024 at 221 Baker Street, London",
      "IBAN DE89 3704 0044 0532 0130 00 and DE89370400440532013000",
      "+91 98765 43210, +1 415 555 0132 and 020 7946 0958",
      "Hauptstra\xC3\x9F"
      "e 5, 10115 Berlin; 12, rue de la Paix, 75002 Paris",
      "account no: 123456789012 routing number 021000021 sort code 20-00-00",
      "Case No. 2023/CV/1182, Az. 3 O 123/21 and W.P. No. 4567/2022",
      "Crl.\tRev.P. (Crl) Nos. 12/2021, C.S 7 of 2020, Bail Appln 44/Del/2019 and W P 1-2018",
      // An address near the longest there can be (254 bytes).
      "to " + std::string(64, 'a') + "@" + std::string(60, 'b') + "." + std::string(60, 'c') + "." +
          std::string(60, 'd') + ".com today",
      "2001:db8::1 and 10.0.0.1 on 14/03/1985 for SSN 123-45-6789",
      "db.password = 'Hunter2!x' token: abcDEF123456 postgres://u:p@h:5432/db",
      "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJlX2hlcmU and "
      "https://bob:pa55@git.example.com/x",
      "see www.example.com/a and https://example.com/b?c=1; key sk-proj-AbC123dEf456GhI789jKl0",
  };
  for (const Mode mode : {Mode::fast, Mode::highSecurity}) {
    for (const auto& text : texts) {
      d::setPatternBackend(d::PatternBackend::re2);
      const Found slow = found(text, mode);
      d::setPatternBackend(d::PatternBackend::hyperscan);
      EXPECT_EQ(found(text, mode), slow) << text;
    }
  }
}

// What lawyers, doctors and accountants write in India, the US and the EU: values announced by
// cue words, names without capitals or in Devanagari, national phone formats, court numbers of
// every bench and address blocks across lines.
TEST(ScannerDetect, ProfessionalValues) {
  struct Row {
    std::string text;
    Found expected;
  };
  const Row rows[] = {
      // People.
      {"my client rajesh sharma called about the lease.", {"person:rajesh sharma"}},
      {"मेरे मुवक्किल राजेश शर्मा ने अदालत में आवेदन दिया है।", {"person:राजेश शर्मा"}},
      {"मेरा नाम सुनीता है।", {"person:सुनीता"}},
      {"श्री अमित वर्मा।", {"person:अमित वर्मा"}},
      {"Hello, my name is Lukas and I need help.", {"person:Lukas"}},
      {"Priya: I was charged twice.\nAgent: Let me check.", {"person:Priya"}},
      {"[10:32] Kowalczyk: the parcel never came.", {"person:Kowalczyk"}},
      {"I met with \xC4\xBD"
       "ubom\xC3\xADr \xC5\xA0\xC5\xA5"
       "astn\xC3\xBD yesterday.",
       {"person:\xC4\xBD"
        "ubom\xC3\xADr \xC5\xA0\xC5\xA5"
        "astn\xC3\xBD"}},
      // Phones.
      {"Call the chambers on 011-2345 6789 today.", {"phone:011-2345 6789"}},
      {"Landline: (080) 4123 4567", {"phone:(080) 4123 4567"}},
      {"call me at 912 345 678 after 5 pm.", {"phone:912 345 678"}},
      {"Tel: 03-1234-5678", {"phone:03-1234-5678"}},
      // Identifiers after a cue, and those with a check digit without one.
      {"Passport No. K1234567 was issued in 2019.", {"nationalId:K1234567"}},
      {"Driving licence: MH12 20110012345", {"nationalId:MH12 20110012345"}},
      {"DL No. DL-0420110149646 renewed", {"nationalId:DL-0420110149646"}},
      {"MRN 00482913 admitted for observation", {"nationalId:00482913"}},
      {"Insurance policy number POL/2023/448213 covers it.", {"bankAccount:POL/2023/448213"}},
      {"Customer number: CU-88213409", {"bankAccount:CU-88213409"}},
      {"GSTIN 27AAPFU0939F1ZV on the invoice", {"nationalId:27AAPFU0939F1ZV"}},
      {"Bill to Apex Traders, 27AAPFU0939F1ZV.",
       {"organization:Apex Traders", "nationalId:27AAPFU0939F1ZV"}},
      {"TAN: MUMA12345B", {"nationalId:MUMA12345B"}},
      {"The company's EIN is 12-3456789.", {"nationalId:12-3456789"}},
      {"Supplier DE136695976 invoiced us.", {"nationalId:DE136695976"}},
      // Passwords.
      {"pass: Gr8,day;24!", {"password:Gr8,day;24!"}},
      {"My ATM PIN is 4921.", {"password:4921"}},
      {"The passcode is 774411.", {"password:774411"}},
      // Cards of any issuer, announced.
      {"Card number: 6062 8288 8866 664.", {"creditCard:6062 8288 8866 664"}},
      {"Loyalty card 9012 3456 7898", {"creditCard:9012 3456 7898"}},
      // Case numbers.
      {"SLP (C) No. 12345/2023 is listed.", {"case:SLP (C) No. 12345/2023"}},
      {"Special Leave Petition (Civil) No. 1234 of 2022 was dismissed.",
       {"case:Special Leave Petition (Civil) No. 1234 of 2022"}},
      {"Civil Appeal No. 4567 of 2019 is pending.", {"case:Civil Appeal No. 4567 of 2019"}},
      {"Crl.A. No. 123/2021 and CWP-1234-2020 are tagged.",
       {"case:Crl.A. No. 123/2021", "case:CWP-1234-2020"}},
      {"ITA No. 1234/Mum/2019 was heard.", {"case:ITA No. 1234/Mum/2019"}},
      {"No. 2:21-cv-01234-RSM-MLP and 21-cr-0045",
       {"case:2:21-cv-01234-RSM-MLP", "case:21-cr-0045"}},
      {"See Case C-311/18 P and T-123/20.", {"case:Case C-311/18 P", "case:T-123/20"}},
      {"ECLI:EU:C:2020:559.", {"case:ECLI:EU:C:2020:559"}},
      // Infrastructure.
      {"The file share at fs01.corp.internal is full.", {"ipAddress:fs01.corp.internal"}},
      // Addresses by their shape.
      {"Our client lives at Flat 302, Sai Krupa Apartments, Andheri West, Mumbai - 400053.",
       {"streetAddress:Flat 302, Sai Krupa Apartments, Andheri West, Mumbai - 400053"}},
      {"Send it to B-12, Green Park Society, Baner, Pune, PIN 411045 by Friday.",
       {"streetAddress:B-12, Green Park Society, Baner, Pune, PIN 411045"}},
      {"Please send the signed copy to:\n221 Maple Street\nApt 4B\nSpringfield, IL 62704\nUSA\n",
       {"streetAddress:221 Maple Street\nApt 4B\nSpringfield, IL 62704\nUSA"}},
      {"Ship to:\nKeizersgracht 123\n1015 CJ Amsterdam\nNetherlands",
       {"streetAddress:Keizersgracht 123\n1015 CJ Amsterdam\nNetherlands"}},
      {"Adres: ul. D\xC5\x82uga 5/7, 00-238 Warszawa",
       {"streetAddress:ul. D\xC5\x82uga 5/7, 00-238 Warszawa"}},
  };
  for (const auto& row : rows) EXPECT_EQ(found(row.text), row.expected) << row.text;
}

// Look-alikes of the values above: ids, versions, doses, statutes, pages and code.
TEST(ScannerDetect, ProfessionalLookAlikesStayInClear) {
  const char* texts[] = {
      "Invoice no. INV-2024-00931 is overdue; ticket #45213 was closed.",
      "VAT for 2023-24 was filed on time; the policy 2019/2020 review is done.",
      "Please pass the file to the team. The pass rate rose to 92%.",
      "See Section 138 of the Negotiable Instruments Act, page 12, paragraph 4.2.",
      "Take 500 mg of paracetamol every 6 hours for 10 days.",
      "Regulation (EU) 2016/679 and Article 21 of the Constitution apply.",
      "Room 12, Floor 3 is booked for the hearing.",
      "Version 10.2.1, build 45012, was released; upgrade to version 4.2.1.",
      "Set this.internal = true and copy config.local.json to the server.",
      "Note: the meeting moved.\nSubject: Quarterly Review\nCustomer: I was charged twice.",
      "The phone model 2023 ships in March. Call me at 5 pm.",
      "Order #4111111111111111 shipped; the card game lasted 2 hours.",
      "अदालत ने अगली सुनवाई की तारीख तय की।",
      "the client agreed and the patient will rest.",
  };
  for (const char* text : texts) EXPECT_EQ(found(text), Found{}) << text;
}

// The address finder looks for postcode digits eight bytes at a time: areas of eight lengths put
// the postcode at every offset from the house number, up to the text's last bytes.
TEST(ScannerDetect, PostcodeFoundAtEveryOffset) {
  for (const char* area : {"Vikhroli", "Ghatkopar", "Grant Road", "Lower Parel", "Andheri West",
                           "Nariman Point", "Ghatkopar West", "Vile Parle East"}) {
    const std::string address =
        std::string("Flat 302, Sai Krupa Apartments, ") + area + ", Mumbai - 400053";
    EXPECT_EQ(found(address), Found{"streetAddress:" + address}) << area;
  }
}

TEST(ScannerDetect, ShorterValueWhenTheLongestFailsItsCheck) {
  // The run of 17 digits fails the card checksum; its first 16 digits are a card number.
  EXPECT_EQ(found("Card 4111 1111 1111 1111 2 on file", Mode::fast),
            Found{"creditCard:4111 1111 1111 1111"});
}

}  // namespace

TEST(ScannerDetect, PackedFindingsAreTheFindingsInFewerBytes) {
  const std::string text =
      "Dear Priya Sharma, call +44 20 7946 0958 or write to priya@example.org about PAN "
      "ABCPE1234F, card 4111 1111 1111 1111, Falcon Holdings Ltd, 14 Baker Street, London NW1 "
      "6XE, on 3 March 2024.\n";
  for (const Mode mode : {Mode::fast, Mode::standard, Mode::highSecurity}) {
    const ScanOptions options{mode, {"falcon"}};
    const auto full = findSensitive(text, options);
    const auto packed = engine::privacy::findSensitivePacked(text, options);
    ASSERT_EQ(packed.size(), full.size());
    ASSERT_FALSE(full.empty());
    for (std::size_t i = 0; i < full.size(); ++i) {
      const auto& f = full[i];
      const auto& p = packed[i];
      EXPECT_EQ(p.start, f.start);
      EXPECT_EQ(p.end, f.end);
      EXPECT_EQ(engine::privacy::findingName(p.category), f.category);
      EXPECT_EQ(engine::privacy::findingName(p.detector), f.detector);
      EXPECT_EQ(p.hundredths, std::round(f.confidence * 100));
      EXPECT_EQ(p.doubtful, f.uncertain || f.confidence < 0.8);
    }
  }
}
