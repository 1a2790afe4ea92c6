// Sealing one value with the vault key, and the strict base64 and time helpers under it.
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <regex>

#include "base/base64.hpp"
#include "vault/host_time.hpp"
#include "vault/seal.hpp"

namespace tessaline {
namespace {

// Two calls give different keys, which the "another key" case below depends on.
VaultKey randomKey() {
  VaultKey key{};
  RAND_bytes(key.data(), static_cast<int>(key.size()));
  return key;
}

// Turns the outcome into one text, so a test can compare code and message together, and a value
// that wrongly opens shows up as "unsealed". Other exception types are not caught and fail the
// test.
std::string unsealFailure(const VaultKey& key, const std::string& stored) {
  try {
    unseal(key, stored);
  } catch (const base::CodedError& e) {
    return e.code + ": " + e.message;
  }
  return "unsealed";
}

// Bad base64, a short value and a failed tag all give this same text, so the error does not reveal
// which step refused.
constexpr const char* kUnsealFailed = "vault_error: a stored value could not be unsealed";

TEST(Seal, RoundTripsTextsOfEveryKindWithTheStoredLengthOfTheFormat) {
  const VaultKey key = randomKey();
  // The explicit length 10 keeps the part after the nul; without it the string would end after
  // three characters.
  const std::vector<std::string> texts = {"", "a", "Client: Jane Müller, 12 Rue de l'Église ✓ 😀",
                                          std::string("nul\0inside", 10),
                                          std::string(100'000, 'x')};
  for (const std::string& text : texts) {
    const std::string sealed = seal(key, text);
    // Sealing adds 28 bytes, a 12-byte nonce and a 16-byte tag, and base64 writes 4 characters for
    // each started group of 3. For "a" that is 29 bytes, (1 + 28 + 2) / 3 = 10 groups, 40
    // characters.
    EXPECT_EQ(sealed.size(), 4 * ((text.size() + 28 + 2) / 3)) << text.size();
    EXPECT_EQ(unseal(key, sealed), text);
    const auto bytes = base::base64DecodeStrict(sealed);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), text.size() + 28);
    // Shorter texts are left out because one or two letters can turn up in base64 by chance.
    if (text.size() > 8) {
      EXPECT_EQ(sealed.find(text.substr(0, 8)), std::string::npos) << "plaintext shows through";
    }
  }
  EXPECT_EQ(seal(key, "").size(), 40u);
}

TEST(Seal, SameTextTwiceGivesTwoStoredTextsThatBothUnseal) {
  const VaultKey key = randomKey();
  const std::string a = seal(key, "the same words");
  const std::string b = seal(key, "the same words");
  EXPECT_NE(a, b);
  // The nonce leads the stored value: 16 base64 characters are exactly its 12 bytes. A repeated
  // nonce under one key would break the encryption, not just show that two texts are equal.
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16)) << "the nonce must be fresh";
  EXPECT_EQ(unseal(key, a), "the same words");
  EXPECT_EQ(unseal(key, b), "the same words");
}

// 28 bytes is the shortest value that can unseal; the next malformed case list holds one of 27.
TEST(Seal, NonceAndTagAloneUnsealToTheEmptyText) {
  const VaultKey key = randomKey();
  const std::string sealed = seal(key, "");
  ASSERT_EQ(base::base64DecodeStrict(sealed)->size(), 28u);
  EXPECT_EQ(unseal(key, sealed), "");
}

TEST(Seal, EveryChangedCharacterFailsToUnseal) {
  const VaultKey key = randomKey();
  const std::string sealed = seal(key, "privileged and confidential");
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    std::string tampered = sealed;
    // Picks a letter that differs from the one in place, so each pass is a real change. The strict
    // decoder matters here: the 55 sealed bytes end in "==", and turning an 'A' just before it
    // into 'B' alters only unused bits, which a lenient decoder would drop and then unseal the
    // value.
    tampered[i] = tampered[i] == 'A' ? 'B' : 'A';
    EXPECT_EQ(unsealFailure(key, tampered), kUnsealFailed) << "position " << i;
  }
}

TEST(Seal, MalformedOrForeignStoredTextsFailWithTheOneMessage) {
  const VaultKey key = randomKey();
  const std::string good = seal(key, "four");  // 32 bytes: ends in one "="
  const std::vector<std::uint8_t> twelve(12, 7), twentySeven(27, 7);
  // Some cases fail in decoding, others only later. "truncated by four" leaves 40 characters, or
  // 30 bytes: valid base64 and long enough, so only the tag can refuse it. The same holds for
  // "another key".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"twelve bytes", base::base64Encode(twelve)},
      {"27 bytes", base::base64Encode(twentySeven)},
      {"empty", ""},
      {"not base64", "this is not base64!!"},
      {"padding removed", good.substr(0, good.find('='))},
      {"line break", good.substr(0, 8) + "\n" + good.substr(8)},
      {"url alphabet", "-_" + good.substr(2)},
      {"truncated by four", good.substr(0, good.size() - 4)},
      {"another key", seal(randomKey(), "hello")},
  };
  for (const auto& [name, stored] : cases) {
    EXPECT_EQ(unsealFailure(key, stored), kUnsealFailed) << name;
  }
  // Bytes that were never UTF-8 do not come back as text, even with a valid tag.
  EXPECT_EQ(unsealFailure(key, seal(key, "\xff\xfe")), kUnsealFailed);
}

TEST(Base64, MatchesTheStandardVectorsAndDecodesOnlyCanonicalText) {
  const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"},
                                                                    {"\xfb\xff", "+/8="}};
  // The last pair covers '+' and '/', the two characters in which the URL alphabet differs.
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base::base64Encode(plain), encoded);
    const auto decoded = base::base64DecodeStrict(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
  }
  // "Zh==" and "Zm9=" have set bits that belong to no byte: 'h' is 100001 where the canonical 'g'
  // is 100000. Accepting them would give one value several stored forms.
  for (const char* bad : {"Zg=", "Zg", "Zh==", "Zm9=", "Zg==Zg==", "Z===", "====", "Zm 9v",
                          "Zm9v\n", "-_8=", "Zm=v"}) {
    EXPECT_FALSE(base::base64DecodeStrict(bad)) << bad;
  }
}

TEST(HostTime, WritesUtcWithTheShortestExactFractionAndANumericOffset) {
  using namespace std::chrono;
  // The last second of a leap day, so a fraction that wrongly rounded up would change the date as
  // well.
  const sys_seconds base = sys_days{2024y / February / 29} + 23h + 59min + 59s;
  EXPECT_EQ(rfc3339Utc(system_clock::time_point{}), "1970-01-01T00:00:00+00:00");
  EXPECT_EQ(rfc3339Utc(base), "2024-02-29T23:59:59+00:00");
  // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing. Zeros stay within a group
  // of three: 120 ms gives ".120" and 123400 us gives ".123400".
  EXPECT_EQ(rfc3339Utc(base + 120ms), "2024-02-29T23:59:59.120+00:00");
  EXPECT_EQ(rfc3339Utc(base + 500ms), "2024-02-29T23:59:59.500+00:00");
  EXPECT_EQ(rfc3339Utc(base + 1us), "2024-02-29T23:59:59.000001+00:00");
  EXPECT_EQ(rfc3339Utc(base + 123400us), "2024-02-29T23:59:59.123400+00:00");
  EXPECT_EQ(rfc3339Utc(base + 1ns), "2024-02-29T23:59:59.000000001+00:00");
  EXPECT_EQ(rfc3339Utc(base + 999999999ns), "2024-02-29T23:59:59.999999999+00:00");

  // The current time may need any of the four fraction lengths, so only the shape is checked.
  // regex_match has to cover the whole text, so nothing may follow the offset.
  const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
  EXPECT_TRUE(std::regex_match(nowRfc3339(), shape));
}

}  // namespace
}  // namespace tessaline
