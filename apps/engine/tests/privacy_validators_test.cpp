// Checksums and issuance rules: each validator accepts real forms and refuses near misses.
#include <gtest/gtest.h>

#include "privacy/validators.hpp"

namespace v = engine::privacy::validators;

namespace {

struct Case {
  const char* value;
  bool valid;
};

template <typename F>
void expectAll(F check, std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(check(c.value), c.valid) << c.value;
}

TEST(PrivacyValidators, CardNumbersNeedLuhnAndAnIssuer) {
  expectAll(v::creditCard, {{"4111 1111 1111 1111", true},
                            {"4111-1111-1111-1112", false},  // Luhn fails
                            {"5500 0000 0000 0004", true},
                            {"3782 822463 10005", true},  // Amex, 15 digits
                            {"6011111111111117", true},   // Discover
                            {"1234567812345670", false},  // Luhn passes, no issuer
                            {"4222222222222", true},      // 13-digit Visa
                            {"41111111111111", false}});  // 14-digit "Visa"
}

TEST(PrivacyValidators, GstinNeedsStatePanAndCheckCharacter) {
  expectAll(v::gstin, {{"27AAPFU0939F1ZV", true},
                       {"27AAPFU0939F1ZW", false},    // check character
                       {"99AAPFU0939F1ZV", false},    // no such state
                       {"27AAPQU0939F1ZV", false},    // not a PAN (holder type Q)
                       {"27AAPFU0939F1YV", false}});  // "Z" in the 14th place
}

TEST(PrivacyValidators, EuVatCheckDigitsWhereTheyAreDefined) {
  expectAll(v::euVat, {{"DE136695976", true},
                       {"DE136695977", false},
                       {"IT00743110157", true},
                       {"IT00743110158", false},
                       {"BE0428759497", true},
                       {"BE0428759498", false},
                       {"FR40303265045", true},
                       {"FR41303265045", false},
                       {"NL004495445B01", true},
                       {"ATU13585627", true},
                       {"ATU13585628", false},
                       {"PL5260250995", true},
                       {"PL5260250996", false},
                       {"ESX1234567X", false}});  // no public check digit here: never bare
}

TEST(PrivacyValidators, IbanChecksCountryLengthAndMod97) {
  expectAll(v::iban, {{"DE89 3704 0044 0532 0130 00", true},
                      {"DE89370400440532013000", true},
                      {"DE89 3704 0044 0532 0130 01", false},
                      {"GB82 WEST 1234 5698 7654 32", true},
                      {"FR14 2004 1010 0505 0001 3M02 606", true},
                      {"XX89 3704 0044 0532 0130 00", false},
                      {"DE89 3704 0044 0532 0130", false}});
}

TEST(PrivacyValidators, UsSsnFollowsIssuanceRules) {
  expectAll(v::usSsn, {{"123-45-6789", true},
                       {"000-12-3456", false},
                       {"666-12-3456", false},
                       {"912-34-5678", false},
                       {"123-00-4567", false},
                       {"123-45-0000", false},
                       {"078-05-1120", false}});
}

TEST(PrivacyValidators, AadhaarNeedsVerhoeffAndAValidFirstDigit) {
  EXPECT_TRUE(v::verhoeff("2363"));
  EXPECT_FALSE(v::verhoeff("2364"));
  expectAll(v::aadhaar, {{"2345 6789 0124", true},
                         {"2345 6789 0123", false},
                         {"1345 6789 0124", false},
                         {"234567890124", true}});
}

TEST(PrivacyValidators, IndianPanHasAHolderType) {
  expectAll(v::indianPan, {{"ABCPE1234F", true}, {"ABCXE1234F", false}, {"ABCP1234F", false}});
}

TEST(PrivacyValidators, EuropeanNationalIds) {
  expectAll(v::spanishDni, {{"12345678Z", true}, {"12345678A", false}, {"X1234567L", true}});
  expectAll(v::italianFiscalCode, {{"RSSMRA85T10A562S", true}, {"RSSMRA85T10A562T", false}});
  expectAll(v::frenchNir, {{"1 85 05 78 006 084 91", true},
                           {"1 85 05 78 006 084 36", false},
                           {"2 69 05 2A 123 456 88", true}});
  expectAll(v::polishPesel, {{"44051401359", true},
                             {"44051401358", false},
                             {"02271409867", true},
                             {"44139901351", false}});
  expectAll(v::dutchBsn, {{"111222333", true}, {"111222334", false}});
}

TEST(PrivacyValidators, RoutingNumbersAndNetworkAddresses) {
  expectAll(v::abaRouting, {{"011000015", true}, {"011000016", false}});
  expectAll(v::ipv4,
            {{"192.168.1.20", true}, {"256.1.1.1", false}, {"01.2.3.4", false}, {"1.2.3", false}});
  expectAll(v::ipv6, {{"2001:db8::1", true},
                      {"fe80::1ff:fe23:4567:890a", true},
                      {"12:30:45", false},
                      {"00:1A:2B:3C:4D:5E", false}});
}

TEST(PrivacyValidators, CalendarDatesAndEntropy) {
  EXPECT_TRUE(v::calendarDate(2024, 2, 29));
  EXPECT_FALSE(v::calendarDate(2023, 2, 29));
  EXPECT_FALSE(v::calendarDate(2024, 13, 1));
  EXPECT_FALSE(v::calendarDate(1850, 1, 1));
  EXPECT_LT(v::entropy("aaaaaaaa"), 0.1);
  EXPECT_GT(v::entropy("q8Zr2LmX9vTb4NcW"), 3.9);
}

}  // namespace
