#pragma once
// The sign-in client's operations on the process state: each takes the auth lock for its
// Cognito exchanges and releases it before it touches the vault, so the auth lock is never
// waited for with the vault lock held. Failures are thrown as command errors.
#include <string>

#include "common/json.hpp"

namespace tessaline {

struct AppState;

// The result {identityToken}.
Json identityTokenReply(const std::string& token);

// InitiateAuth with the password; on an unconfirmed account a fresh code is sent and the
// failure is "needs_confirmation". Stores the session, opens the account's own vault and memory
// (signing out again when they cannot be opened) and answers {identityToken}.
Json passwordSignIn(AppState& state, const std::string& email, const std::string& password);

// One Cognito exchange under the auth lock whose reply is judged only by success.
void simpleExchange(AppState& state, const char* operation, Json body);

// auth_identity_token: the held token while valid, else a refresh; "signed_out" when there is
// no session or Cognito no longer accepts it, "unreachable" for any other failure.
Json currentIdentityTokenCommand(AppState& state);

// auth_restore: the stored session, refreshed once.
Json restoreCommand(AppState& state);

// auth_sign_out: revoke (whatever Cognito says), then store the empty session and close the
// account's vault and memory, which stay on this computer for its next sign-in.
void signOutCommand(AppState& state);

// auth_close_account, once the service has closed the account: signs out as above, then
// deletes the account's vault and memory from this computer.
void closeAccountCommand(AppState& state);

}  // namespace tessaline
