#pragma once
// Deleting a person's user in the user pool when their account is closed.

#include <string>

#include "auth/token_verifier.hpp"

namespace standin {

// Deletes the user named by `subject` (the token's "sub") with AdminDeleteUser at the settings'
// endpoint. The request is not signed with AWS credentials, so only cognito-local accepts it.
// Answers true when the user is gone, including when it was gone already. Blocks for at most
// ten seconds.
bool deleteUserPoolUser(const CognitoSettings& settings, const std::string& subject);

}  // namespace standin
