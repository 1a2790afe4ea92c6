// The written forms a pattern's leading alternation is given to Hyperscan as: every form the
// alternation allows, nothing else, and a refusal for any shape they cannot be written out from.
#ifdef TESSALINE_HAVE_HYPERSCAN
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "privacy/hyperscan_layout.hpp"

namespace {

namespace d = engine::privacy::detail;

TEST(PrivacyHsForms, WritesOutEachAlternative) {
  struct Row {
    const char* regex;
    std::vector<std::string> forms;
  };
  const Row rows[] = {
      {R"(\b(?:W\.?\s?P|ITA)\d)",
       {R"(\bWP\d)", R"(\bW\sP\d)", R"(\bW\.P\d)", R"(\bW\.\sP\d)", R"(\bITA\d)"}},
      {R"(\b(?:(?:CRL|Crl)\.A|CRM-M)(?:x|y)?)",
       {R"(\bCRL\.A(?:x|y)?)", R"(\bCrl\.A(?:x|y)?)", R"(\bCRM-M(?:x|y)?)"}},
      {R"(\b(?:A|(?:B|C)D)$)", {R"(\bA$)", R"(\bBD$)", R"(\bCD$)"}},
  };
  for (const auto& row : rows) {
    auto forms = d::hsForms(row.regex);
    std::sort(forms.begin(), forms.end());
    auto expected = row.forms;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forms, expected) << row.regex;
  }
}

TEST(PrivacyHsForms, RefusesWhatItCannotWriteOut) {
  for (const char* regex : {
           R"(\bWP\d)",              // no alternation
           R"((?:WP|CS)\d)",         // no \b before it
           R"(\b(?:WP|CS)?\d)",      // the alternation is optional
           R"(\b(?:W+P|CS)\d)",      // a repeated letter
           R"(\b(?:[WC]P|CS)\d)",    // a class
           R"(\b(?:W(?:P|A)?|CS))",  // an optional group
           R"(\b(?:W(?:P|A.)|CS))",  // a group with more than words
           R"(\b(?:WP|CS)",          // not closed
       })
    EXPECT_THROW(d::hsForms(regex), std::invalid_argument) << regex;
}

// Each pattern written out matches, at every start, exactly as far as the pattern itself does.
TEST(PrivacyHsForms, FormsMatchWhatTheirPatternMatches) {
  const std::string texts[] = {
      "W.P.(C) No. 1234/2019, W P 1-2018, WP 12 of 2020 and W.\tP. 5/2021",
      "Crl.A. No. 123/2021, CRL.\nREV.P. 7/2022, Crl.M.C 9 OF 2019, Cr.M.P. 4/2020",
      "C.S 12/2020, CS(OS) 5/2019, O.A. 3/2018, R.F.A. 8/2017, F.A.O. 2/2016, L.P.A. 1/2015",
      "SLP (Crl) Nos. 5/Mum/2021, S.L.P. 6/2022, ITA No. 1234/Mum/2019, I.A. 77/2023",
      "MAT.APP 1/2019, Mat. App. (F.C.) 2/2020, Bail Appln. 345/2020, BAIL APPLN 1/2021",
      "ARB.P. 9/2019, Tr.P. 3/2020, CONT.CAS(C) 4/2021, Cont. Cas 5/2022, CWP-1234-2020",
      "c.s 12/2020, xWP 1/2019, WP1/2019, W..P 1/2019, CRM-M 44/2021, CRM-M-44-2021",
  };
  for (const auto& p : d::kPatterns) {
    if (!p.forms) continue;
    RE2::Options o;
    o.set_longest_match(true);
    o.set_case_sensitive(!p.caseless);
    o.set_encoding(RE2::Options::EncodingLatin1);
    const RE2 whole(p.regex, o);
    ASSERT_TRUE(whole.ok()) << p.regex;
    std::vector<std::unique_ptr<RE2>> forms;
    for (const auto& f : d::hsForms(p.regex)) {
      forms.push_back(std::make_unique<RE2>(f, o));
      ASSERT_TRUE(forms.back()->ok()) << f;
    }
    int found = 0;
    for (const auto& text : texts) {
      for (std::size_t s = 0; s < text.size(); ++s) {
        re2::StringPiece m;
        const auto longest = [&](const RE2& re) -> long {
          return re.Match(text, s, text.size(), RE2::ANCHOR_START, &m, 1)
                     ? static_cast<long>(m.size())
                     : -1;
        };
        long best = -1;
        for (const auto& f : forms) best = std::max(best, longest(*f));
        ASSERT_EQ(best, longest(whole)) << text.substr(s);
        found += best >= 0;
      }
    }
    EXPECT_GE(found, 25);  // the texts hold that many values
  }
}

}  // namespace
#endif
