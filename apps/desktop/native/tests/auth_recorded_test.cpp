// The sign-in commands against a recorded-reply stand-in for Cognito: the request shape, the
// failures of the exchange, the token lifetime, the auth lock and the stored session. The
// journey against cognito-local is in auth_journey_test.cpp; the paths here are the ones it
// cannot show (ResendConfirmationCode, which it lacks; 5xx, time-outs and malformed replies;
// dead sessions; concurrent renewals).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "tests/auth_fixture.hpp"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

const char* const kEmail = "ada@example.com";
const char* const kPassword = "correct horse battery 9";
const char* const kSignedOut = "Please sign in again.";

// The Json converts back to the std::string that failure() takes, so the result fits both there
// and in a direct comparison.
Json messageOf(SignInProblem problem) {
  return signInProblemMessage(problem);
}

class AuthRecordedTest : public ::testing::Test {
 protected:
  AuthRecordedTest() { host = std::make_unique<Host>(dataDir(), keys, settings()); }

  // The path stays the same within a test, so a second Host made from it opens the vault that the
  // first one left.
  std::filesystem::path dataDir() const { return dir.path() / "data"; }
  AuthSettings settings() const { return {"local_Pool1", "client-1", cognito.endpoint()}; }

  Outcome call(const std::string& name, Json args = Json::object()) {
    return host->call(name, std::move(args));
  }
  Outcome signIn(const std::string& password = kPassword) {
    return call("auth_sign_in", {{"email", kEmail}, {"password", password}});
  }
  // Signs in with a token that lasts `expiresIn`, and forgets the requests it took.
  void signedIn(const Json& expiresIn = 3600, const std::string& refresh = "refresh-1") {
    // A lifetime of 100 leaves a token that is already due for renewal, because 120 seconds are
    // taken off; 3600 leaves one good for 3480 seconds.
    cognito.reply("InitiateAuth", 200, authReply(idToken("id-1"), expiresIn, refresh));
    Outcome out = signIn();
    // ASSERT_TRUE leaves this helper but not the test that called it, so after a failed sign-in
    // the test goes on and its later checks fail too.
    ASSERT_TRUE(out.ok) << out.value.dump();
    // The last queued reply keeps answering, so without this the test's next InitiateAuth would
    // get "id-1" once more before the reply it queues itself.
    cognito.clear("InitiateAuth");
    cognito.forget();
  }

  // Moves the host's monotonic clock forward.
  void advance(std::chrono::seconds by) {
    // Shared with the lambda, which outlives this call. The shift counts from the real clock and
    // replaces an earlier one: advancing by 10 s twice leaves the host 10 s ahead, not 20.
    auto shift = std::make_shared<std::atomic<long long>>(0);
    *shift = by.count();
    host->state.auth.now = [shift] {
      return AuthState::Clock::now() + std::chrono::seconds(shift->load());
    };
  }

  RecordedCognito cognito;
  TempDir dir;
  MemoryKeyStore keys;
  std::unique_ptr<Host> host;
};

// Seven commands make nine requests, since confirming a sign-up and resetting a password each go
// on to sign in. The recorded list is compared in order and by whole body, so an extra, missing or
// reordered request fails, and so does an added field.
TEST_F(AuthRecordedTest, EveryOperationHasTheCognitoRequestShape) {
  cognito.reply("SignUp", 200, R"({"UserConfirmed":false,"UserSub":"s"})");
  cognito.reply("ConfirmSignUp", 200, "{}");
  cognito.reply("ResendConfirmationCode", 200, "{}");
  cognito.reply("ForgotPassword", 200, "{}");
  cognito.reply("ConfirmForgotPassword", 200, "{}");
  cognito.reply("RevokeToken", 200, "{}");
  // This one reply serves three requests: the sign-in after the confirmation, the one after the
  // reset, and the renewal. The lifetime of 100 is what forces the renewal, as 100 less 120 ends
  // at 0.
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-1"), 100, "refresh-1"));

  EXPECT_TRUE(call("auth_sign_up", {{"email", kEmail}, {"password", kPassword}}).ok);
  EXPECT_TRUE(
      call("auth_confirm_sign_up", {{"email", kEmail}, {"code", "123456"}, {"password", kPassword}})
          .ok);
  EXPECT_TRUE(call("auth_resend_code", {{"email", kEmail}}).ok);
  EXPECT_TRUE(call("auth_forgot_password", {{"email", kEmail}}).ok);
  // The sign-in that follows must carry the new password, not kPassword; the expected list below
  // checks this.
  EXPECT_TRUE(call("auth_reset_password",
                   {{"email", kEmail}, {"code", "654321"}, {"password", "new pw 12"}})
                  .ok);
  EXPECT_TRUE(call("auth_identity_token").ok);  // lifetime 0: refreshes
  // Revokes the refresh token that the sign-in replies handed out, which is why the last expected
  // body names "refresh-1".
  EXPECT_TRUE(call("auth_sign_out").ok);

  const Json user{{"Username", kEmail}};
  const std::vector<std::pair<std::string, Json>> expected = {
      {"SignUp",
       {{"ClientId", "client-1"},
        {"Username", kEmail},
        {"Password", kPassword},
        {"UserAttributes", Json::array({{{"Name", "email"}, {"Value", kEmail}}})}}},
      {"ConfirmSignUp",
       {{"ClientId", "client-1"}, {"Username", kEmail}, {"ConfirmationCode", "123456"}}},
      {"InitiateAuth",
       {{"ClientId", "client-1"},
        {"AuthFlow", "USER_PASSWORD_AUTH"},
        {"AuthParameters", {{"USERNAME", kEmail}, {"PASSWORD", kPassword}}}}},
      {"ResendConfirmationCode", {{"ClientId", "client-1"}, {"Username", kEmail}}},
      {"ForgotPassword", {{"ClientId", "client-1"}, {"Username", kEmail}}},
      {"ConfirmForgotPassword",
       {{"ClientId", "client-1"},
        {"Username", kEmail},
        {"ConfirmationCode", "654321"},
        {"Password", "new pw 12"}}},
      {"InitiateAuth",
       {{"ClientId", "client-1"},
        {"AuthFlow", "USER_PASSWORD_AUTH"},
        {"AuthParameters", {{"USERNAME", kEmail}, {"PASSWORD", "new pw 12"}}}}},
      {"InitiateAuth",
       {{"ClientId", "client-1"},
        {"AuthFlow", "REFRESH_TOKEN_AUTH"},
        {"AuthParameters", {{"REFRESH_TOKEN", "refresh-1"}}}}},
      {"RevokeToken", {{"ClientId", "client-1"}, {"Token", "refresh-1"}}},
  };
  auto requests = cognito.requests();
  // Fatal, because the loop indexes `requests` by the positions of `expected`.
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(requests[i].operation, expected[i].first) << i;
    EXPECT_EQ(requests[i].target, "AWSCognitoIdentityProviderService." + expected[i].first);
    EXPECT_EQ(requests[i].contentType, "application/x-amz-json-1.1");
    EXPECT_EQ(requests[i].body, expected[i].second) << i;
  }
}

TEST_F(AuthRecordedTest, SignInAnswersTheTokenAndStoresTheSessionSealed) {
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-1"), 3600, "refresh-secret-1"));
  Outcome out = signIn();
  ASSERT_TRUE(out.ok) << out.value.dump();
  EXPECT_EQ(out.value, Json({{"identityToken", idToken("id-1")}}));
  // The refresh token stays in the host: sealed in the vault, never in the reply.
  EXPECT_EQ(out.value.dump().find("refresh"), std::string::npos);
  const std::string raw = host->storedRaw();
  EXPECT_EQ(raw.find("refresh-secret-1"), std::string::npos);
  // Unsealing gives the token back, so the check above did not pass merely because something else
  // was stored.
  EXPECT_EQ(host->storedToken(), "refresh-secret-1");
}

TEST_F(AuthRecordedTest, UnconfirmedSignInSendsAFreshCode) {
  cognito.reply("InitiateAuth", 400,
                refusal("UserNotConfirmedException", "User is not confirmed."));
  cognito.reply("ResendConfirmationCode", 200, R"({"CodeDeliveryDetails":{}})");
  Outcome out = signIn();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.value, failure("needs_confirmation", messageOf(SignInProblem::NotConfirmed)));
  // The refused sign-in leads to a second request by itself; the person does not have to ask for
  // the code.
  EXPECT_EQ(cognito.operations(),
            (std::vector<std::string>{"InitiateAuth", "ResendConfirmationCode"}));
  EXPECT_EQ(cognito.requests()[1].body, Json({{"ClientId", "client-1"}, {"Username", kEmail}}));

  // When the resend fails, its failure is the answer.
  cognito.forget();
  // Drops the 200 queued above, which would otherwise answer once more before the refusal.
  // InitiateAuth keeps its script, so the second sign-in is again refused as unconfirmed.
  cognito.clear("ResendConfirmationCode");
  cognito.reply("ResendConfirmationCode", 400, refusal("LimitExceededException"));
  EXPECT_EQ(signIn().value, failure("sign_in_failed", messageOf(SignInProblem::TooManyTries)));
  EXPECT_EQ(host->storedRaw(), "<none>");
}

// Each row scripts one reply to a sign-in and names the problem it must turn into. All of them
// answer with the code "sign_in_failed", so the message alone tells them apart.
TEST_F(AuthRecordedTest, FailuresOfTheExchange) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::chrono::milliseconds delay;
    SignInProblem problem;
  };
  // The first row shows that the status outranks the body: NotAuthorizedException means wrong
  // credentials with a 400, but a service fault with a 503. A 200 is not enough either: without a
  // token it is a service fault, and with a new password challenge it asks for a reset.
  const Case cases[] = {
      {"503 with a refusal body", 503, refusal("NotAuthorizedException"), 0ms,
       SignInProblem::ServiceFault},
      {"500 with no body", 500, "", 0ms, SignInProblem::ServiceFault},
      {"400 that is not JSON", 400, "<html>bad gateway</html>", 0ms, SignInProblem::ServiceFault},
      {"unknown __type", 400, refusal("SomethingNewException", "email"), 0ms,
       SignInProblem::ServiceFault},
      {"200 that is not JSON", 200, "not json", 0ms, SignInProblem::ServiceFault},
      {"200 without a token", 200, R"({"AuthenticationResult":{}})", 0ms,
       SignInProblem::ServiceFault},
      {"redirect", 302, "", 0ms, SignInProblem::ServiceFault},
      {"a new password challenge", 200, R"({"ChallengeName":"NEW_PASSWORD_REQUIRED"})", 0ms,
       SignInProblem::ResetRequired},
      {"wrong credentials", 400,
       refusal("NotAuthorizedException", "Incorrect username or password."), 0ms,
       SignInProblem::WrongCredentials},
      {"time limit", 200, authReply(idToken("late")), 1500ms, SignInProblem::Unreachable},
  };
  // Shorter than the 1500 ms delay of the last row, whose reply would be a success if the host
  // waited for it. The other rows answer without delay and stay inside the limit.
  host->state.http20.setLimitForTests(400ms);
  for (const Case& c : cases) {
    // Otherwise the previous row's reply would still be first in the queue and answer this one.
    cognito.clear("InitiateAuth");
    cognito.reply("InitiateAuth", c.status, c.body, c.delay);
    Outcome out = signIn();
    EXPECT_FALSE(out.ok) << c.what;
    EXPECT_EQ(out.value, failure("sign_in_failed", messageOf(c.problem))) << c.what;
    // The password must not come back in an error text.
    EXPECT_EQ(out.value.dump().find(kPassword), std::string::npos);
  }
  EXPECT_EQ(host->storedRaw(), "<none>");
}

TEST_F(AuthRecordedTest, NoRequestWithoutAClientIdARegionOrASafeEndpoint) {
  const AuthSettings refused[] = {
      {"local_Pool1", "", cognito.endpoint()},
      {"_Pool1", "client-1", cognito.endpoint()},
      {"", "client-1", cognito.endpoint()},
      {"local_Pool1", "client-1", "ftp://127.0.0.1/"},
      {"local_Pool1", "client-1", "http://cognito.example.com/"},
      {"local_Pool1", "client-1", ""},
  };
  for (const AuthSettings& settings : refused) {
    // Settings are read for each call, so they can be swapped on a running host.
    host->state.authSettings = settings;
    EXPECT_EQ(signIn().value, failure("sign_in_failed", messageOf(SignInProblem::ServiceFault)));
    EXPECT_EQ(call("auth_sign_up", {{"email", kEmail}, {"password", kPassword}}).value,
              failure("sign_in_failed", messageOf(SignInProblem::ServiceFault)));
  }
  EXPECT_TRUE(cognito.requests().empty());
}

TEST_F(AuthRecordedTest, NobodyListeningIsUnreachable) {
  std::string closed;
  {
    // Takes a real port and gives it up at the end of the block, which leaves an address where
    // connections are refused. The endpoint is copied out because the object is gone by the time
    // it is used.
    RecordedCognito gone;
    closed = gone.endpoint();
  }
  host->state.authSettings.endpointOverride = closed;
  EXPECT_EQ(signIn().value, failure("sign_in_failed", messageOf(SignInProblem::Unreachable)));
}

// The same refusal can mean different things to different commands, so each operation gets one
// that matters to it. InitiateAuth has no script, but a sign-in sent by mistake would still show
// in the recorded operations.
TEST_F(AuthRecordedTest, RefusalsOfEachCommandUseTheirMembers) {
  cognito.reply("SignUp", 400, refusal("UsernameExistsException"));
  cognito.reply("ConfirmSignUp", 400, refusal("CodeMismatchException"));
  cognito.reply("ResendConfirmationCode", 400, refusal("CodeDeliveryFailureException"));
  cognito.reply("ForgotPassword", 400, refusal("InvalidParameterException", "Invalid email"));
  cognito.reply("ConfirmForgotPassword", 400, refusal("ExpiredCodeException"));
  auto failed = [](SignInProblem p) { return failure("sign_in_failed", messageOf(p)); };
  EXPECT_EQ(call("auth_sign_up", {{"email", kEmail}, {"password", kPassword}}).value,
            failed(SignInProblem::AlreadyRegistered));
  EXPECT_EQ(
      call("auth_confirm_sign_up", {{"email", kEmail}, {"code", "1"}, {"password", kPassword}})
          .value,
      failed(SignInProblem::WrongCode));
  EXPECT_EQ(call("auth_resend_code", {{"email", kEmail}}).value,
            failed(SignInProblem::EmailNotSent));
  EXPECT_EQ(call("auth_forgot_password", {{"email", kEmail}}).value,
            failed(SignInProblem::BadEmail));
  EXPECT_EQ(call("auth_reset_password", {{"email", kEmail}, {"code", "1"}, {"password", kPassword}})
                .value,
            failed(SignInProblem::CodeExpired));
  // A failed confirmation or reset does not go on to sign in.
  EXPECT_EQ(cognito.operations(),
            (std::vector<std::string>{"SignUp", "ConfirmSignUp", "ResendConfirmationCode",
                                      "ForgotPassword", "ConfirmForgotPassword"}));
  // A missing argument ends the call before any request.
  cognito.forget();
  // A bad argument is answered with a plain string, not with the object of code and message that
  // failure() builds.
  EXPECT_EQ(call("auth_sign_in", {{"email", kEmail}}).value,
            Json("invalid args `password` for command `auth_sign_in`: command auth_sign_in "
                 "missing required key password"));
  EXPECT_TRUE(cognito.requests().empty());
}

TEST_F(AuthRecordedTest, AWrongPasswordIsWrongCredentialsWhateverCognitoCallsIt) {
  // Cognito says NotAuthorizedException; cognito-local says InvalidPasswordException. A sign-in
  // sets no password, so either is a wrong one, also on the sign-in after a reset.
  const Json wrong = failure("sign_in_failed", messageOf(SignInProblem::WrongCredentials));
  for (const char* type : {"NotAuthorizedException", "InvalidPasswordException"}) {
    SCOPED_TRACE(type);
    cognito.clear("InitiateAuth");
    cognito.reply("InitiateAuth", 400, refusal(type, "Invalid password"));
    EXPECT_EQ(call("auth_sign_in", {{"email", kEmail}, {"password", "wrong-password-1"}}).value,
              wrong);
  }
  // Choosing a new password that is too weak is still said so.
  cognito.reply("SignUp", 400, refusal("InvalidPasswordException", "Password too short"));
  // The same InvalidPasswordException is read by operation: wrong credentials when signing in, a
  // weak password when signing up.
  EXPECT_EQ(call("auth_sign_up", {{"email", kEmail}, {"password", "short"}}).value,
            failure("sign_in_failed", messageOf(SignInProblem::WeakPassword)));
}

TEST_F(AuthRecordedTest, IdentityTokenWithinItsLifetimeMakesNoRequest) {
  // 3600 less 120 gives 3480 seconds in which the token is answered from memory.
  signedIn(3600);
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-1")}}));
  // The stored session is written again on every success.
  host->setStoredRaw("");
  // With the row emptied just before, the "refresh-1" found next can only have been written by
  // this call.
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-1")}}));
  EXPECT_EQ(host->storedToken(), "refresh-1");
  EXPECT_TRUE(cognito.requests().empty());

  // Past the lifetime (3600 less 120 seconds) the token is renewed; the refresh token stays.
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-2"), nullptr));
  // One second past the 3480, so the token is due for renewal.
  advance(3481s);
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-2")}}));
  EXPECT_EQ(cognito.operations(), std::vector<std::string>{"InitiateAuth"});
  // The renewal reply had no RefreshToken, so the old one must be kept, not overwritten with
  // nothing.
  EXPECT_EQ(host->storedToken(), "refresh-1");
}

TEST_F(AuthRecordedTest, ShortLifetimeRefreshesAtOnceAndANewRefreshTokenIsKept) {
  signedIn(100);
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-2"), 3600, "refresh-2"));
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-2")}}));
  EXPECT_EQ(cognito.operations(), std::vector<std::string>{"InitiateAuth"});
  // When a renewal does bring a refresh token, it replaces "refresh-1" in the vault.
  EXPECT_EQ(host->storedToken(), "refresh-2");
}

TEST_F(AuthRecordedTest, TwoRenewalsAtOnceMakeOneRefresh) {
  signedIn(100);
  // The delay keeps the first renewal open long enough for the second call to arrive during it.
  // The new token lasts 3600, so the second call, once it gets its turn, finds a valid token and
  // has no reason to refresh again; with a lifetime of 100 it would.
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-2"), 3600), 300ms);
  // Host::call blocks until the answer comes, so each call needs a thread of its own. The host's
  // pool has two workers, enough to run both commands at once.
  auto first = std::async(std::launch::async, [&] { return call("auth_identity_token"); });
  auto second = std::async(std::launch::async, [&] { return call("auth_identity_token"); });
  EXPECT_EQ(first.get().value, Json({{"identityToken", idToken("id-2")}}));
  EXPECT_EQ(second.get().value, Json({{"identityToken", idToken("id-2")}}));
  EXPECT_EQ(cognito.operations(), std::vector<std::string>{"InitiateAuth"});
}

TEST_F(AuthRecordedTest, TheVaultIsFreeWhileCognitoIsCalled) {
  signedIn(100);
  std::atomic<bool> vaultFree = false;
  cognito.onRequest([&] {
    // Another command reaching the vault during the exchange must not have to wait for it.
    auto reader = std::async(
        std::launch::async, [&] { host->state.withDeviceVault([](sqlite3*, const VaultKey&) {}); });
    // The result is taken from a timed wait, because the future's destructor waits for the reader
    // however long it takes and would not tell a free vault from a held one.
    vaultFree = reader.wait_for(2s) == std::future_status::ready;
  });
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-2"), 3600));
  EXPECT_TRUE(call("auth_identity_token").ok);
  EXPECT_TRUE(vaultFree);
  cognito.onRequest(nullptr);
}

// A refresh token that Cognito refuses for good ends the session: the host sends a revocation,
// empties the stored value and answers "signed_out". Both refusals are run on one host, so this
// also shows that signing in again works afterwards.
TEST_F(AuthRecordedTest, DeadSessionSignsOutAndEmptiesTheStoredSession) {
  for (const char* type : {"NotAuthorizedException", "PasswordResetRequiredException"}) {
    signedIn(100);
    cognito.reply("InitiateAuth", 400, refusal(type, "Refresh Token has been revoked"));
    cognito.reply("RevokeToken", 200, "{}");
    EXPECT_EQ(call("auth_identity_token").value, failure("signed_out", kSignedOut)) << type;
    EXPECT_EQ(cognito.operations(), (std::vector<std::string>{"InitiateAuth", "RevokeToken"}));
    EXPECT_EQ(host->storedRaw(), "");
    // With no session left, nothing is asked of Cognito.
    cognito.forget();
    EXPECT_EQ(call("auth_identity_token").value, failure("signed_out", kSignedOut));
    EXPECT_TRUE(cognito.requests().empty());
    // Without this the refusal would answer the sign-in at the start of the next round.
    cognito.clear("InitiateAuth");
  }
}

// A service fault or a throttled request says nothing about the refresh token, so the session must
// survive both. The code is "unreachable" each time, and the message tells which it was.
TEST_F(AuthRecordedTest, FailedRenewalThatIsNotADeadSessionKeepsIt) {
  signedIn(100);
  cognito.reply("InitiateAuth", 503, "");
  EXPECT_EQ(call("auth_identity_token").value,
            failure("unreachable", messageOf(SignInProblem::ServiceFault)));
  cognito.clear("InitiateAuth");
  cognito.reply("InitiateAuth", 400, refusal("TooManyRequestsException"));
  EXPECT_EQ(call("auth_identity_token").value,
            failure("unreachable", messageOf(SignInProblem::TooManyTries)));
  EXPECT_EQ(host->storedToken(), "refresh-1");
  cognito.clear("InitiateAuth");
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-3")));
  // The third attempt succeeds with the session that the two failures left in place, without a new
  // sign-in.
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-3")}}));
}

TEST_F(AuthRecordedTest, RestoreAfterARestart) {
  signedIn(3600, "refresh-1");
  // Closes the first host before the second is made. Assigning directly would build the new one
  // first and have two hosts on the same vault at once. The key store belongs to the fixture and
  // survives, so the new host can unseal the old value.
  host.reset();
  host = std::make_unique<Host>(dataDir(), keys, settings());
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-9"), nullptr));
  EXPECT_EQ(call("auth_restore").value,
            Json({{"signedIn", true}, {"identityToken", idToken("id-9")}}));
  auto requests = cognito.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The new host has no memory of the sign-in, so this token can only have come from the vault.
  EXPECT_EQ(requests[0].body["AuthParameters"], Json({{"REFRESH_TOKEN", "refresh-1"}}));
  EXPECT_EQ(host->storedToken(), "refresh-1");
  // The restored session mints tokens without further requests while they are valid.
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-9")}}));
  // The renewal reply had no ExpiresIn, and the token still counts as valid for a while.
  EXPECT_EQ(cognito.requests().size(), 1u);
}

TEST_F(AuthRecordedTest, RestoreWithoutAStoredSessionMakesNoRequest) {
  EXPECT_EQ(call("auth_restore").value, Json({{"signedIn", false}}));
  // A value of nothing but white space counts as no session, not as a damaged one to unseal.
  for (const char* blank : {"", "   ", " \t\n"}) {
    host->setStoredRaw(blank);
    EXPECT_EQ(call("auth_restore").value, Json({{"signedIn", false}}));
  }
  EXPECT_TRUE(cognito.requests().empty());
}

TEST_F(AuthRecordedTest, ADamagedStoredSessionIsNoSessionAndIsRemoved) {
  VaultKey otherKey{};
  otherKey.fill(7);
  // Properly sealed, so only the key is wrong and the failure comes from unsealing, not from the
  // format.
  const std::string sealedElsewhere = seal(otherKey, "refresh-elsewhere");
  // Not base64, too short to be sealed, and sealed under another key.
  for (const std::string& damaged :
       {std::string("not base64 at all!"), std::string("bm90IHNlYWxlZA=="), sealedElsewhere}) {
    SCOPED_TRACE(damaged);
    host->setStoredRaw(damaged);
    EXPECT_EQ(call("auth_restore").value, Json({{"signedIn", false}}));
    // The damaged value is emptied, so a later restore finds a blank row and does not meet the
    // damage again.
    EXPECT_EQ(host->storedRaw(), "");
    EXPECT_EQ(call("auth_identity_token").value, failure("signed_out", kSignedOut));
  }
  EXPECT_TRUE(cognito.requests().empty());
  // The person can sign in again.
  signedIn(3600, "refresh-2");
  EXPECT_EQ(host->storedToken(), "refresh-2");
}

TEST_F(AuthRecordedTest, RestoreOfflineKeepsTheStoredSession) {
  signedIn(3600, "refresh-1");
  // Shorter than the one-second delay below, so the restore gives up before the reply arrives. The
  // limit stays in force for the second attempt, whose reply has no delay.
  host->state.http20.setLimitForTests(300ms);
  cognito.reply("InitiateAuth", 200, authReply(idToken("late")), 1s);
  // Restoring has its own code, "restore_unreachable", where a failed renewal answers
  // "unreachable".
  EXPECT_EQ(call("auth_restore").value,
            failure("restore_unreachable", messageOf(SignInProblem::Unreachable)));
  EXPECT_EQ(host->storedToken(), "refresh-1");
  // The refresh token is still held for a later attempt.
  cognito.clear("InitiateAuth");
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-4")));
  // "id-1" would still be within its lifetime, so getting "id-4" shows that the failed restore
  // left the refresh token but no usable identity token.
  EXPECT_EQ(call("auth_identity_token").value, Json({{"identityToken", idToken("id-4")}}));
}

TEST_F(AuthRecordedTest, RestoreOfADeadSessionIsNoSession) {
  signedIn(3600, "refresh-1");
  cognito.reply("InitiateAuth", 400, refusal("NotAuthorizedException"));
  // A dead session is an ordinary answer here, the same as having none, while auth_identity_token
  // reports it as the failure "signed_out".
  EXPECT_EQ(call("auth_restore").value, Json({{"signedIn", false}}));
  EXPECT_EQ(host->storedRaw(), "");
  EXPECT_EQ(call("auth_identity_token").value, failure("signed_out", kSignedOut));
}

TEST_F(AuthRecordedTest, SignOutOfflineStillEmptiesTheStoredSession) {
  signedIn(3600, "refresh-1");
  host->state.authSettings.endpointOverride = "http://127.0.0.1:1/";
  // The failed revocation is not reported: to the person, signing out has worked.
  EXPECT_EQ(call("auth_sign_out").value, Json(nullptr));
  EXPECT_EQ(host->storedRaw(), "");
  EXPECT_EQ(call("auth_identity_token").value, failure("signed_out", kSignedOut));
  // Signing out without a session makes no request and still stores the empty session.
  host->state.authSettings = settings();
  EXPECT_EQ(call("auth_sign_out").value, Json(nullptr));
  // Covers the second sign-out: signedIn() forgot its own requests, and the first sign-out was
  // sent to the other address.
  EXPECT_TRUE(cognito.requests().empty());
}

TEST_F(AuthRecordedTest, VaultFailuresAreAnsweredAsThemselves) {
  // Has a directory of its own, since the fixture's host still has the vault in the usual one
  // open.
  auto closed = std::make_unique<Host>(dir.path() / "other", keys, settings());
  // The vault is emptied after construction because Host's constructor throws when the startup
  // step fails, so a host cannot be built without one.
  closed->state.vault.take()->value().reset();
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-1")));
  // Cognito is scripted to accept the sign-in, so the failure can only be the vault's, and it must
  // not be dressed up as a sign-in problem.
  EXPECT_EQ(closed->call("auth_sign_in", {{"email", kEmail}, {"password", kPassword}}).value,
            failure("vault_error", "the vault is not open yet"));
  EXPECT_EQ(closed->call("auth_restore").value,
            failure("vault_error", "the vault is not open yet"));
}

// Runs a sign-in and a sign-out that overlap and holds the sign-in just before its vault write. If
// the writes were not kept in order, the sign-out would empty the row first and the sign-in would
// then put "refresh-late" back, leaving a session after the person signed out.
TEST_F(AuthRecordedTest, ASignOutAfterASignInHasTheLastWordInTheVault) {
  cognito.reply("InitiateAuth", 200, authReply(idToken("id-1"), 3600, "refresh-late"));
  cognito.reply("RevokeToken", 200, "{}");
  // Polls the recorded requests for an operation, for at least 30 seconds (3000 waits of 10 ms),
  // and answers false if it never shows up.
  const auto seen = [&](const std::string& operation) {
    for (int i = 0; i < 3000; ++i) {
      const std::vector<std::string> ops = cognito.operations();
      if (std::find(ops.begin(), ops.end(), operation) != ops.end()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  // The sign-in's write is held back until the sign-out has been to Cognito, and a while
  // longer, so a sign-out free to write first would do so.
  std::atomic<int> writes = 0;
  host->state.auth.beforeSessionWrite = [&] {
    // Only the first write is held, and that is the sign-in's. The sign-out's own write passes
    // straight through; waiting there as well would serve nothing.
    if (writes++ != 0) return;
    EXPECT_TRUE(seen("RevokeToken"));
    std::this_thread::sleep_for(300ms);
  };
  auto signInDone = std::async(std::launch::async, [&] { return signIn(); });
  // The sign-out starts only once the sign-in has reached Cognito, which fixes which of the two
  // came first.
  ASSERT_TRUE(seen("InitiateAuth"));
  auto signOutDone = std::async(std::launch::async, [&] { return call("auth_sign_out"); });
  EXPECT_TRUE(signInDone.get().ok);
  EXPECT_TRUE(signOutDone.get().ok);
  // "refresh-late" here would mean that the sign-in wrote last.
  EXPECT_EQ(host->storedToken(), "");
  EXPECT_EQ(call("auth_identity_token").value["code"], "signed_out");
  // The hook refers to `writes` and `seen`, which end with this test body, while the host lives on
  // in the fixture.
  host->state.auth.beforeSessionWrite = nullptr;
}

}  // namespace
}  // namespace tessaline::testing
