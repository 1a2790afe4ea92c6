#pragma once
// Opening, closing and removing the signed-in account's things on this computer: its vault
// (accounts/account_vault.hpp) and the engine's memory of it. Each takes the account switch
// lock, then the account slot, the device vault and the engine slot one after another (never
// two at once), and is called without the auth lock or any vault lock held. Failures are thrown
// as command errors.
#include <string>

namespace tessaline {

struct AppState;

// Opens the vault and memory of the account the identity token names, after closing any other
// account's; nothing when that account is open already. The first account ever signed in on
// this computer is given the data kept from before accounts were kept apart. A token that names
// no account fails with the sign-in service fault.
void openAccountOf(AppState& state, const std::string& identityToken);

// Closes the open account's vault and ends the engine that held its memory; its files stay for
// its next sign-in. Nothing when no account is open.
void closeOpenAccount(AppState& state);

// Closes the open account and deletes its folder (vault and memory) from this computer.
// Fails with "vault_error" when the folder cannot be removed; the account is closed either way.
void removeOpenAccount(AppState& state);

}  // namespace tessaline
