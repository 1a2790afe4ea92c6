// The sign-in commands. Each runs as a task on a worker thread and reads its arguments before
// anything else; the work itself is the sign-in client's.
#include "app_state.hpp"
#include "commands/registry.hpp"
#include "commands/sign_in_client.hpp"

namespace tessaline {

// Each handler either returns the client's own answer or null when there is nothing to hand back.
// What the client throws is left uncaught here, since Dispatcher::runHandler turns it into the
// failure reply.
void registerAuthCommands(Registry& registry) {
  registry.add("auth_sign_in", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    const std::string password = args.text("password");
    return passwordSignIn(state, email, password);
  });

  // The email goes out twice, as the Username and as the "email" attribute. The reply is null and
  // passwordSignIn is not called: that waits for auth_confirm_sign_up.
  registry.add("auth_sign_up", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    const std::string password = args.text("password");
    simpleExchange(
        state, "SignUp",
        Json{{"Username", email},
             {"Password", password},
             {"UserAttributes", Json::array({Json{{"Name", "email"}, {"Value", email}}})}});
    return Json(nullptr);
  });

  registry.add("auth_confirm_sign_up", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    const std::string code = args.text("code");
    // Read before the exchange although only the sign-in after it needs it, so a missing password
    // fails the call before the code is sent.
    const std::string password = args.text("password");
    simpleExchange(state, "ConfirmSignUp", Json{{"Username", email}, {"ConfirmationCode", code}});
    return passwordSignIn(state, email, password);
  });

  registry.add("auth_resend_code", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    simpleExchange(state, "ResendConfirmationCode", Json{{"Username", email}});
    return Json(nullptr);
  });

  registry.add("auth_forgot_password", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    simpleExchange(state, "ForgotPassword", Json{{"Username", email}});
    return Json(nullptr);
  });

  // The second half of auth_forgot_password: the password here is the new one, sent with the code
  // and then used to sign in. The exchange must come first, and if it throws, no sign-in is tried.
  registry.add("auth_reset_password", [](AppState& state, const Args& args) {
    const std::string email = args.text("email");
    const std::string code = args.text("code");
    const std::string password = args.text("password");
    simpleExchange(state, "ConfirmForgotPassword",
                   Json{{"Username", email}, {"ConfirmationCode", code}, {"Password", password}});
    return passwordSignIn(state, email, password);
  });

  registry.add("auth_identity_token",
               [](AppState& state, const Args&) { return currentIdentityTokenCommand(state); });

  registry.add("auth_restore", [](AppState& state, const Args&) { return restoreCommand(state); });

  registry.add("auth_sign_out", [](AppState& state, const Args&) {
    signOutCommand(state);
    return Json(nullptr);
  });

  // Like auth_sign_out, it takes no arguments and replies null once the client's call returns
  // without throwing.
  registry.add("auth_close_account", [](AppState& state, const Args&) {
    closeAccountCommand(state);
    return Json(nullptr);
  });
}

}  // namespace tessaline
