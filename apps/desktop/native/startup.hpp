#pragma once
// The start-up step: open the vault and fill the vault and key slots.
#include <optional>
#include <string>

namespace tessaline {

struct AppState;
class KeyStore;

// nullopt on success, else the text that ends the process.
std::optional<std::string> runStartupStep(AppState& state, KeyStore& keys);

// Writes the fatal start-up text to standard error in the window shell's form.
void reportStartupFailure(const std::string& text);

}  // namespace tessaline
