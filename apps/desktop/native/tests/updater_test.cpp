// The updater's pieces on their own: version order, the feed, minisign signatures made by
// Debian's minisign, and the switches a build for people refuses.
#include <gtest/gtest.h>

#include <map>

#include "common/test_switches.hpp"
#include "tests/update_fixture.hpp"
#include "updater/minisign.hpp"
#include "updater/semantic_version.hpp"
#include "updater/update_feed.hpp"

namespace tessaline::testing {
namespace {

// The accept list below marks how near some of these are to valid. "1.2.3-01" fails because a
// numeric pre-release part may not start with a zero, and "99999999999999999999.0.0" has the right
// shape but its first number is above the 64-bit limit of about 1.8e19, so it must be refused
// rather than wrapped.
TEST(SemanticVersion, RefusesMalformedVersions) {
  for (const char* text :
       {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b",
        "1.2.3+", "1.2.3-a_b", " 1.2.3", "1.2.x", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parseSemanticVersion(text)) << text;
  }
  // A lone zero is not a leading zero, so "1.0.0-0" passes, and build metadata may carry one, as
  // "build.01" does.
  for (const char* text : {"0.1.2", "10.20.30", "1.0.0-alpha.1", "1.0.0-0", "1.0.0+build.01",
                           "1.0.0-rc.1+sha.5114f85"}) {
    EXPECT_TRUE(parseSemanticVersion(text)) << text;
  }
}

// Numeric parts compare as numbers: "beta.2" is below "beta.11" and 0.1.2 below 0.1.10, both of
// which a text comparison would reverse. A pre-release sits below its release.
TEST(SemanticVersion, OrdersByPrecedence) {
  // Each is lower than the next.
  const char* ascending[] = {"0.1.1",      "0.1.2-alpha",  "0.1.2-alpha.1", "0.1.2-alpha.beta",
                             "0.1.2-beta", "0.1.2-beta.2", "0.1.2-beta.11", "0.1.2-rc.1",
                             "0.1.2",      "0.1.10",       "0.2.0",         "1.0.0",
                             "2.0.0-0.9",  "2.0.0"};
  // Only neighbours are compared, each pair in both directions, so a new entry has to go in at its
  // exact place in the order.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto low = parseSemanticVersion(ascending[i]);
    auto high = parseSemanticVersion(ascending[i + 1]);
    ASSERT_TRUE(low && high) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(compareVersions(*low, *high) < 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_TRUE(compareVersions(*high, *low) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build metadata takes no part in precedence, so versions that differ only there compare as
  // equal.
  EXPECT_TRUE(compareVersions(*parseSemanticVersion("0.1.2+a"), *parseSemanticVersion("0.1.2")) ==
              0);
}

TEST(UpdateFeed, ReadsOnlyAWholeFeedWithASafeAddress) {
  const std::string good = feed("0.1.3", "https://updates.example/t.tar.gz", "c2ln");
  auto offer = parseUpdateFeed(good);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.1.3");
  EXPECT_EQ(offer->url, "https://updates.example/t.tar.gz");
  // Newer is strict: the same version is no update, and a feed that offers a lower one cannot lead
  // to a downgrade.
  EXPECT_TRUE(isNewer(*offer, *parseSemanticVersion("0.1.2")));
  EXPECT_FALSE(isNewer(*offer, *parseSemanticVersion("0.1.3")));
  EXPECT_FALSE(isNewer(*offer, *parseSemanticVersion("0.2.0")));

  // After the two texts that are no JSON object, each case has a single defect, such as a missing
  // signature, a number as the version, or a user name in the address. The signature "x" is not
  // what gets them refused, since the accepted feed at the end carries it too.
  for (const std::string& bad : {
           std::string("not json"),
           std::string("[]"),
           std::string(R"({"version":"0.1.3","url":"https://u.example/a"})"),
           std::string(R"({"version":3,"url":"https://u.example/a","signature":"x"})"),
           feed("v0.1.3", "https://u.example/a", "x"),
           feed("0.1.3", "http://updates.example/a.tar.gz", "x"),  // clear text off this computer
           feed("0.1.3", "file:///etc/passwd", "x"),
           feed("0.1.3", "https://user@u.example/a", "x"),
       }) {
    EXPECT_FALSE(parseUpdateFeed(bad)) << bad;
  }
  // Plain http passes here because the host is the loopback address, so the download does not
  // cross a network.
  EXPECT_TRUE(parseUpdateFeed(feed("0.1.3", "http://127.0.0.1:9/updates/a.tar.gz", "x")));
}

// Runs real minisign output through the parser and verifier. The tests share one folder and two
// key pairs, so a signature by one key can be tried against the other.
class Minisign : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The folder comes first because minisign writes the key files
  // into it.
  static void SetUpTestSuite() {
    folder = new TempDir();
    ours = new SigningKey(makeKey(folder->path(), "ours"));
    theirs = new SigningKey(makeKey(folder->path(), "theirs"));
  }
  // The key objects hold only paths; deleting the folder is what removes the keys, the signed file
  // and its signature from disk.
  static void TearDownTestSuite() {
    delete ours;
    delete theirs;
    delete folder;
  }
  // The path is the same on each call, so a new text replaces the one an earlier test signed.
  fs::path file(const std::string& text) {
    const fs::path path = folder->path() / "file.bin";
    writeText(path, text);
    return path;
  }
  // A text that does not parse gives false just as a wrong signature does, so a false result alone
  // does not tell which step refused. The limit of 1 << 20 is 1,048,576 bytes, far above the test
  // files.
  bool verifies(const fs::path& path, const std::string& signature, const SigningKey& key) {
    auto sig = parseMinisignSignature(signature);
    auto pub = parseMinisignPublicKey(key.configured());
    return sig && pub && verifyMinisign(path, *sig, *pub, 1 << 20);
  }

  static inline TempDir* folder = nullptr;
  static inline SigningKey* ours = nullptr;
  static inline SigningKey* theirs = nullptr;
};

TEST_F(Minisign, AcceptsBothFormsByTheConfiguredKey) {
  const fs::path path = file("the archive's bytes");
  for (bool legacy : {false, true}) {
    const std::string signature = sign(path, *ours, "tessaline 0.1.3", legacy);
    // Legacy signatures cover the file itself and the others its hash; the parser has to tell them
    // apart for the verifier to check the right bytes.
    EXPECT_EQ(parseMinisignSignature(signature)->preHashed, !legacy);
    EXPECT_TRUE(verifies(path, signature, *ours)) << "legacy " << legacy;
    EXPECT_FALSE(verifies(path, signature, *theirs)) << "legacy " << legacy;
  }
  // The key in the configured form is the file's text in base64; the plain text reads too.
  EXPECT_EQ(ours->configured().size(), 152u);
  EXPECT_TRUE(parseMinisignPublicKey(readText(ours->publicFile)));
}

// Each change is undone or made on a parsed copy, so every refusal has one cause.
TEST_F(Minisign, RefusesAChangedFileOrTrustedComment) {
  const fs::path path = file("the archive's bytes");
  for (bool legacy : {false, true}) {
    const std::string signature = sign(path, *ours, "tessaline 0.1.3", legacy);
    writeText(path, "the archive's bytes, changed");
    EXPECT_FALSE(verifies(path, signature, *ours)) << "legacy " << legacy;
    // Puts the signed bytes back, so that the refusals below cannot come from the file.
    writeText(path, "the archive's bytes");

    auto sig = *parseMinisignSignature(signature);
    auto pub = *parseMinisignPublicKey(ours->configured());
    ASSERT_TRUE(verifyMinisign(path, sig, pub, 1 << 20));
    // This check takes no file, so the trusted comment can be verified apart from the archive it
    // belongs to.
    EXPECT_TRUE(verifyTrustedComment(sig, pub));
    EXPECT_FALSE(verifyTrustedComment(sig, *parseMinisignPublicKey(theirs->configured())));
    // The comment has a signature of its own, so editing it must fail both checks although the
    // file is intact. The size check further down parses the signature afresh, because this edited
    // one would be refused under any limit; there the file's 19 bytes exceed the limit of 4.
    sig.trustedComment += " (edited)";
    EXPECT_FALSE(verifyMinisign(path, sig, pub, 1 << 20)) << "legacy " << legacy;
    EXPECT_FALSE(verifyTrustedComment(sig, pub)) << "legacy " << legacy;
    // Over the size limit, nothing is read.
    EXPECT_FALSE(verifyMinisign(path, *parseMinisignSignature(signature), pub, 4));
  }
}

TEST_F(Minisign, RefusesMalformedTexts) {
  const std::string pub = readText(ours->publicFile);
  for (const std::string& bad :
       {std::string(), std::string("not base64!"), pub.substr(0, pub.size() / 2),
        std::string("untrusted comment: x\nRWQ=\n"),
        base::base64Encode(std::string("untrusted comment: x\n"))}) {
    EXPECT_FALSE(parseMinisignPublicKey(bad)) << bad;
  }
  // Reads the signature that sign() left beside file.bin, so it relies on an earlier test of this
  // suite having run in the same process.
  const std::string sig = readText(folder->path() / "file.bin.minisig");
  // The first entry keeps only the untrusted comment line. The second drops the last line, the
  // signature over the trusted comment: searching back from size - 2 steps over the final newline
  // and finds the one before it.
  const std::string lines[] = {sig.substr(0, sig.find('\n') + 1),
                               sig.substr(0, sig.rfind('\n', sig.size() - 2) + 1)};
  // The public key file is included because it also starts with an untrusted comment line, yet
  // must not pass as a signature.
  for (const std::string& bad : {std::string(), lines[0], lines[1], pub}) {
    EXPECT_FALSE(parseMinisignSignature(bad)) << bad;
  }
}

TEST(TestSwitches, APackagedBuildRefusesThemWithASentence) {
  std::map<std::string, std::string> environment;
  // Stands in for getenv: null means unset, which differs from an empty value. It captures the map
  // by reference, so later assignments to `environment` take effect without rebuilding it.
  auto env = [&](const char* name) -> const char* {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  };
  const std::vector<std::string> serve = {"--serve", "127.0.0.1:0"};
  // An empty result means no refusal. The last argument says whether test switches are allowed:
  // true lets them through, false refuses them.
  EXPECT_FALSE(refuseTestSwitches(serve, env, true));
  EXPECT_FALSE(refuseTestSwitches({}, env, false));
  EXPECT_EQ(*refuseTestSwitches(serve, env, false),
            "--serve is for development and tests only, and this build of Tessaline does not take "
            "it. Start Tessaline without it.");
  EXPECT_EQ(*refuseTestSwitches({"--drive", "127.0.0.1:0"}, env, false),
            "--drive is for development and tests only, and this build of Tessaline does not take "
            "it. Start Tessaline without it.");
  for (const char* name :
       {"TESSALINE_COGNITO_ENDPOINT", "TESSALINE_UPDATE_ENDPOINT", "TESSALINE_UPDATE_PUBLIC_KEY",
        "TESSALINE_OPENAI_BASE_URL", "TESSALINE_GEMINI_BASE_URL"}) {
    // Replaces the whole map, so each variable is refused on its own account.
    environment = {{name, ""}};  // set, even to nothing, counts
    auto refusal = refuseTestSwitches({}, env, false);
    ASSERT_TRUE(refusal) << name;
    EXPECT_TRUE(refusal->starts_with(name)) << *refusal;
    EXPECT_TRUE(refusal->ends_with("Unset it and start Tessaline again.")) << *refusal;
    EXPECT_FALSE(refuseTestSwitches({}, env, true));
  }
}

}  // namespace
}  // namespace tessaline::testing
