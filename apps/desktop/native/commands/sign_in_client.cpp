#include "commands/sign_in_client.hpp"

#include <mutex>
#include <optional>

#include "app_state.hpp"
#include "auth/cognito_call.hpp"
#include "auth/stored_session.hpp"
#include "commands/account_switch.hpp"

namespace tessaline {

namespace {

base::CodedError signedOut() {
  return base::CodedError("signed_out", "Please sign in again.");
}

bool sessionIsDead(const SignInError& error) {
  return error.problem == SignInProblem::ResetRequired ||
         error.problem == SignInProblem::SessionEnded;
}

Json call(AppState& state, const char* operation, Json body) {
  return cognitoCall(state.authSettings, state.http20, operation, std::move(body));
}

// Holds the tokens of an InitiateAuth reply and answers the identity token. Auth lock held.
std::string hold(AppState& state, const Json& reply) {
  AuthenticationResult result = readAuthenticationResult(reply);
  AuthState& auth = state.auth;
  if (result.refreshToken) auth.refreshToken = std::move(result.refreshToken);
  auth.identityToken = result.identityToken;
  auth.identityExpiry = auth.now() + result.lifetime;
  return result.identityToken;
}

// The held identity token while it is valid, else one refresh. Auth lock held.
std::string currentIdentityToken(AppState& state) {
  AuthState& auth = state.auth;
  if (auth.identityToken && auth.now() < auth.identityExpiry) return *auth.identityToken;
  if (!auth.refreshToken) throw SignInError(SignInProblem::SessionEnded);
  Json reply;
  try {
    reply = call(state, "InitiateAuth",
                 Json{{"AuthFlow", "REFRESH_TOKEN_AUTH"},
                      {"AuthParameters", Json{{"REFRESH_TOKEN", *auth.refreshToken}}}});
  } catch (const SignInError& e) {
    // A refresh token Cognito no longer accepts was revoked or has run out.
    if (e.problem == SignInProblem::WrongCredentials) {
      throw SignInError(SignInProblem::SessionEnded);
    }
    throw;
  }
  return hold(state, reply);
}

// Drops both tokens and tells Cognito to forget the refresh token; a sign-out never fails for
// want of a network, so the outcome is not looked at. Auth lock held.
void revoke(AppState& state) {
  std::optional<std::string> refresh = std::move(state.auth.refreshToken);
  state.auth.refreshToken.reset();
  state.auth.identityToken.reset();
  if (!refresh) return;
  try {
    call(state, "RevokeToken", Json{{"Token", *refresh}});
  } catch (const SignInError&) {
  }
}

// Called with the auth lock held, just before it is let go; the caller writes the session while
// it holds the turn.
std::unique_lock<std::mutex> takeStoreTurn(AppState& state) {
  return std::unique_lock(state.auth.storeTurn);
}

// Stores the empty session and closes the account that was open, also when the store fails:
// nobody's things stay open once their session has gone. Store turn held.
void endSession(AppState& state) {
  try {
    storeSession(state.auth, state.vault, state.key, std::nullopt);
  } catch (...) {
    closeOpenAccount(state);
    throw;
  }
  closeOpenAccount(state);
}

}  // namespace

Json identityTokenReply(const std::string& token) {
  return Json{{"identityToken", token}};
}

Json passwordSignIn(AppState& state, const std::string& email, const std::string& password) {
  std::string token;
  std::optional<std::string> refresh;
  std::unique_lock<std::mutex> turn;
  {
    std::lock_guard lock(state.auth.lock);
    Json reply;
    try {
      reply = call(state, "InitiateAuth",
                   Json{{"AuthFlow", "USER_PASSWORD_AUTH"},
                        {"AuthParameters", Json{{"USERNAME", email}, {"PASSWORD", password}}}});
    } catch (const SignInError& e) {
      // A sign-in sets no password, so a password refusal can only mean the wrong one (a Cognito
      // emulator answers a wrong password so).
      if (e.problem == SignInProblem::WeakPassword) {
        throw SignInError(SignInProblem::WrongCredentials);
      }
      if (e.problem != SignInProblem::NotConfirmed) throw;
      // The person gets a fresh code and the sign-in screen moves on to the code step.
      call(state, "ResendConfirmationCode", Json{{"Username", email}});
      throw;
    }
    token = hold(state, reply);
    refresh = state.auth.refreshToken;
    turn = takeStoreTurn(state);
  }
  storeSession(state.auth, state.vault, state.key, refresh);
  try {
    openAccountOf(state, token);
  } catch (const base::CodedError&) {
    // Signed in to an account whose things cannot be opened is not signed in at all.
    turn.unlock();
    signOutCommand(state);
    throw;
  }
  return identityTokenReply(token);
}

void simpleExchange(AppState& state, const char* operation, Json body) {
  std::lock_guard lock(state.auth.lock);
  call(state, operation, std::move(body));
}

Json currentIdentityTokenCommand(AppState& state) {
  std::string token;
  std::optional<std::string> refresh;
  bool dead = false;
  std::unique_lock<std::mutex> turn;
  {
    std::lock_guard lock(state.auth.lock);
    if (!state.auth.refreshToken) throw signedOut();
    try {
      token = currentIdentityToken(state);
      refresh = state.auth.refreshToken;
    } catch (const SignInError& e) {
      if (!sessionIsDead(e)) throw base::CodedError("unreachable", e.message);
      revoke(state);
      dead = true;
    }
    turn = takeStoreTurn(state);
  }
  if (dead) {
    endSession(state);
    throw signedOut();
  }
  storeSession(state.auth, state.vault, state.key, refresh);
  openAccountOf(state, token);
  return identityTokenReply(token);
}

Json restoreCommand(AppState& state) {
  const std::optional<std::string> stored = loadStoredSession(state.vault, state.key);
  if (!stored) return Json{{"signedIn", false}};
  std::string token;
  std::optional<std::string> refresh;
  bool dead = false;
  std::unique_lock<std::mutex> turn;
  {
    std::lock_guard lock(state.auth.lock);
    state.auth.refreshToken = *stored;
    state.auth.identityToken.reset();
    try {
      token = currentIdentityToken(state);
      refresh = state.auth.refreshToken;
    } catch (const SignInError& e) {
      // Anything but a dead session keeps the token held and stored for a later attempt.
      if (!sessionIsDead(e)) throw base::CodedError("restore_unreachable", e.message);
      revoke(state);
      dead = true;
    }
    turn = takeStoreTurn(state);
  }
  if (dead) {
    endSession(state);
    return Json{{"signedIn", false}};
  }
  storeSession(state.auth, state.vault, state.key, refresh);
  // A vault that cannot be opened fails the restore; the session stays for a later attempt.
  openAccountOf(state, token);
  return Json{{"signedIn", true}, {"identityToken", token}};
}

void signOutCommand(AppState& state) {
  std::unique_lock<std::mutex> turn;
  {
    std::lock_guard lock(state.auth.lock);
    revoke(state);
    turn = takeStoreTurn(state);
  }
  endSession(state);
}

void closeAccountCommand(AppState& state) {
  std::unique_lock<std::mutex> turn;
  {
    std::lock_guard lock(state.auth.lock);
    revoke(state);
    turn = takeStoreTurn(state);
  }
  try {
    storeSession(state.auth, state.vault, state.key, std::nullopt);
  } catch (...) {
    removeOpenAccount(state);
    throw;
  }
  removeOpenAccount(state);
}

}  // namespace tessaline
