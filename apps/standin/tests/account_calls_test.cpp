// The account calls through HTTP: creation on first sight, consent, profile changes, closing.
#include "catalogue/legal_documents.hpp"
#include "standin_fixture.hpp"

namespace standin::testing {
namespace {

// GoogleTest makes a new fixture object for each test, so SetUp starts a server before every one
// of them.
class AccountCalls : public StandinFixture {
 protected:
  void SetUp() override {
    StandinFixture::SetUp();
    startServer();
  }
};

// No call registers the person beforehand: the first request with a valid token creates the
// account, taking id and email from that token.
TEST_F(AccountCalls, FirstSightCreatesTheAccountWithTheFreeCreditAndAsksForConsent) {
  const Reply reply = call("GET", "/auth/me", tokenFor("user-1", "first@example.com"));
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["account"]["id"], "user-1");
  EXPECT_EQ(reply.body["account"]["email"], "first@example.com");
  // Stays null until a first profile change, even an empty one, sets it.
  EXPECT_TRUE(reply.body["account"]["onboardedAt"].is_null());
  EXPECT_EQ(reply.body["account"]["plan"], "beta");
  // Amounts are in millionths of a dollar, so 5'000'000 is the $5 of free credit.
  EXPECT_EQ(reply.body["limits"]["freeCreditMicros"], 5'000'000);
  EXPECT_TRUE(reply.body["limits"]["byokAllowed"].get<bool>());
  EXPECT_TRUE(reply.body["consentRequired"].get<bool>());
}

TEST_F(AccountCalls, ConsentIsRequiredUntilBothCurrentVersionsAreAccepted) {
  const std::string token = tokenFor("user-2");
  // An outdated version is accepted as a request and answered with 200, but one current document
  // out of two does not lift the requirement.
  Reply stale = callJson("POST", "/auth/consent", token,
                         {{"termsVersion", kTermsVersion},
                          {"privacyVersion", "2025-01-01"},
                          {"confirmedAdult", true},
                          {"installationId", nullptr}});
  ASSERT_EQ(stale.status, 200) << stale.raw;
  EXPECT_TRUE(stale.body["consentRequired"].get<bool>());

  // Both versions are current here, so the missing confirmation of age alone causes the refusal.
  Reply notAdult = callJson("POST", "/auth/consent", token,
                            {{"termsVersion", kTermsVersion},
                             {"privacyVersion", kPrivacyVersion},
                             {"confirmedAdult", false}});
  EXPECT_EQ(notAdult.status, 400);
  EXPECT_EQ(notAdult.body["error"]["code"], "invalid_request");

  // The installation id may be null, left out or given, as the three requests show; only this one
  // also sends the app's version as a header.
  Reply current = callJson("POST", "/auth/consent", token,
                           {{"termsVersion", kTermsVersion},
                            {"privacyVersion", kPrivacyVersion},
                            {"confirmedAdult", true},
                            {"installationId", "5b0c9d3e-8f7a-4c2b-9e1d-0a1b2c3d4e5f"}},
                           {{"x-tessaline-version", "0.1.2"}});
  ASSERT_EQ(current.status, 200) << current.raw;
  EXPECT_FALSE(current.body["consentRequired"].get<bool>());
  // Reads the account again in a separate request, which shows that the consent was stored and not
  // just echoed.
  EXPECT_FALSE(call("GET", "/auth/me", token).body["consentRequired"].get<bool>());
}

// The change itself is valid, so the 403 comes from the missing consent alone.
TEST_F(AccountCalls, ProfileChangesNeedConsentFirst) {
  const Reply reply = callJson("PATCH", "/auth/me", tokenFor("user-3"), {{"displayName", "A"}});
  EXPECT_EQ(reply.status, 403);
  EXPECT_EQ(reply.body["error"]["code"], "consent_required");
}

TEST_F(AccountCalls, ProfileIsStoredAsCleanedAndEchoed) {
  const std::string token = tokenFor("user-4");
  consent(token);
  // The spaces around the name and the region are there to be trimmed; the picked occupation id
  // leaves the typed occupation null.
  Reply reply = callJson("PATCH", "/auth/me", token,
                         {{"displayName", "  Asha Rao  "},
                          {"occupationId", "lawyer"},
                          {"jurisdiction", "IN"},
                          {"jurisdictionRegion", "  Maharashtra "}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const nlohmann::json account = reply.body["account"];
  EXPECT_EQ(account["displayName"], "Asha Rao");
  EXPECT_EQ(account["occupationId"], "lawyer");
  EXPECT_TRUE(account["occupation"].is_null());
  EXPECT_EQ(account["jurisdiction"], "IN");
  EXPECT_EQ(account["jurisdictionRegion"], "Maharashtra");
  EXPECT_TRUE(account["onboardedAt"].is_string());
  // Compares the whole account, so a field that was echoed but not stored would show up here.
  EXPECT_EQ(call("GET", "/auth/me", token).body["account"], account);

  // Typed words replace the picked occupation; a cleared jurisdiction clears its region.
  reply = callJson("PATCH", "/auth/me", token,
                   {{"occupation", " Notary public "}, {"jurisdiction", nullptr}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["account"]["occupation"], "Notary public");
  EXPECT_TRUE(reply.body["account"]["occupationId"].is_null());
  EXPECT_TRUE(reply.body["account"]["jurisdiction"].is_null());
  EXPECT_TRUE(reply.body["account"]["jurisdictionRegion"].is_null());
  // The second change did not mention the name, so it must survive: fields left out are kept,
  // while an explicit null clears.
  EXPECT_EQ(reply.body["account"]["displayName"], "Asha Rao");

  // A long region is cut to 60 characters; blank typed words become null.
  reply = callJson("PATCH", "/auth/me", token,
                   {{"jurisdiction", "US"},
                    {"jurisdictionRegion", std::string(80, 'x')},
                    {"occupation", "   "}});
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.body["account"]["jurisdictionRegion"], std::string(60, 'x'));
  EXPECT_TRUE(reply.body["account"]["occupation"].is_null());
}

// Someone who skips every question sends an empty object, and that still has to count as having
// been asked.
TEST_F(AccountCalls, EmptyProfileChangeMarksOnboardingAsAsked) {
  const std::string token = tokenFor("user-5");
  consent(token);
  const Reply reply = callJson("PATCH", "/auth/me", token, nlohmann::json::object());
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_TRUE(reply.body["account"]["onboardedAt"].is_string());
}

// Several cases pair a valid new name with a bad field. If fields were stored one by one as they
// were checked, "Kept" would become "New" before the refusal, and the last comparison would fail.
TEST_F(AccountCalls, InvalidProfileChangesAreRefusedAndStoreNothing) {
  const std::string token = tokenFor("user-6");
  consent(token);
  ASSERT_EQ(callJson("PATCH", "/auth/me", token, {{"displayName", "Kept"}}).status, 200);
  const nlohmann::json before = call("GET", "/auth/me", token).body["account"];

  // An empty message means that only the status and the error code are checked, not the wording.
  struct Case {
    nlohmann::json body;
    std::string message;
  };
  // "Lawyer" fails on its form and "astronaut" on the list, while "lawyer" is valid but may not
  // come together with a typed occupation.
  const std::vector<Case> cases = {
      {{{"displayName", "New"}, {"occupationId", "Lawyer"}},
       "An occupation id is lower snake case."},
      {{{"displayName", "New"}, {"occupationId", "astronaut"}},
       "That occupation is not in the list."},
      {{{"displayName", "New"}, {"occupationId", "lawyer"}, {"occupation", "Notary"}}, ""},
      {{{"displayName", "   "}}, "A name cannot be blank."},
      {{{"displayName", 7}}, ""},
      {{{"displayName", nullptr}}, ""},
      {{{"jurisdiction", "FR"}}, ""},
      {{{"jurisdictionRegion", 12}}, ""},
      {{{"occupation", false}}, ""},
  };
  for (const Case& c : cases) {
    const Reply reply = callJson("PATCH", "/auth/me", token, c.body);
    // The body is printed on failure because all cases share these lines.
    EXPECT_EQ(reply.status, 400) << c.body.dump();
    EXPECT_EQ(reply.body["error"]["code"], "invalid_request") << c.body.dump();
    if (!c.message.empty()) {
      EXPECT_EQ(reply.body["error"]["message"], c.message);
    }
  }
  // One comparison after the loop covers all the refused requests, since none of them may leave a
  // trace.
  EXPECT_EQ(call("GET", "/auth/me", token).body["account"], before);
}

TEST_F(AccountCalls, ClosingTheAccountForgetsItAndConsent) {
  const std::string token = tokenFor("user-7");
  consent(token);
  ASSERT_EQ(callJson("PATCH", "/auth/me", token, {{"displayName", "Gone"}}).status, 200);
  const Reply closed = call("DELETE", "/auth/me", token);
  EXPECT_EQ(closed.status, 204);
  EXPECT_TRUE(closed.raw.empty());
  // The token is still valid after closing, so this request creates a new account under the same
  // subject, with an empty name and no consent.
  const Reply again = call("GET", "/auth/me", token);
  EXPECT_EQ(again.body["account"]["displayName"], "");
  EXPECT_TRUE(again.body["consentRequired"].get<bool>());
}

TEST_F(AccountCalls, InstallationsAreCountedAndLinkedWhenSignedIn) {
  // The same report is sent signed out and signed in, so the installation id is what ties the two
  // together.
  const nlohmann::json report = {{"installationId", "7d2f4c1a-0b9e-4e6f-8a3d-2c1b0a9f8e7d"},
                                 {"platform", "linux"},
                                 {"osVersion", "Debian GNU/Linux 12 (bookworm)"},
                                 {"appVersion", "0.1.2"}};
  EXPECT_EQ(callJson("POST", "/installations", "", report).status, 204);
  // Looks into the server's store directly, as the calls themselves answer 204 without a body.
  auto record = server_->context().store->installation(report["installationId"]);
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->accountId.has_value());

  EXPECT_EQ(callJson("POST", "/installations", tokenFor("user-8"), report).status, 204);
  record = server_->context().store->installation(report["installationId"]);
  EXPECT_EQ(record->accountId, "user-8");
  // Two accepted reports with one id raise the count to 2 but leave a single installation.
  EXPECT_EQ(record->reports, 2);
  EXPECT_EQ(server_->context().store->installationCount(), 1u);

  // A bad token is refused and not treated as signed out, unlike the empty one above.
  EXPECT_EQ(callJson("POST", "/installations", "not-a-token", report).status, 401);
  nlohmann::json wrong = report;
  wrong["platform"] = "beos";
  EXPECT_EQ(callJson("POST", "/installations", "", wrong).status, 400);
  // Still 2, so neither the refused token nor the unknown platform was counted.
  EXPECT_EQ(server_->context().store->installation(report["installationId"])->reports, 2);
}

}  // namespace
}  // namespace standin::testing
