#pragma once
// The model providers a person can bring their own key for, always in this order, and where the
// host reaches each of them: four public APIs, and a model server the person runs themselves
// (Ollama, llama.cpp, LM Studio, vLLM), whose address is saved with its record.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

enum class OwnKeyProvider { OpenAI, Anthropic, Gemini, OpenRouter, Server };

inline constexpr std::array<OwnKeyProvider, 5> kOwnKeyProviders = {
    OwnKeyProvider::OpenAI, OwnKeyProvider::Anthropic, OwnKeyProvider::Gemini,
    OwnKeyProvider::OpenRouter, OwnKeyProvider::Server};

// "openai", "anthropic", "gemini", "openrouter", "server".
std::string_view providerId(OwnKeyProvider provider);

// The label that starts every host message about the provider ("Google" for gemini, "Your
// model server" for a server the person runs).
std::string_view providerLabel(OwnKeyProvider provider);

// "TESSALINE_" + the id in capitals + "_BASE_URL": where tests point the provider elsewhere.
// Empty for the person's own server, whose address is theirs to give.
std::string_view providerOverrideVariable(OwnKeyProvider provider);

// The provider with exactly that id, or none.
std::optional<OwnKeyProvider> providerFromId(std::string_view id);

// The provider for a command's `provider` argument; any other id fails with the "vault_error"
// "that is not a provider Tessaline supports".
OwnKeyProvider resolveProvider(std::string_view id);

inline constexpr const char* kNotAProvider = "that is not a provider Tessaline supports";

// The API origin requests go to: the provider's public HTTPS origin, or the override in
// TESSALINE_<PROVIDER>_BASE_URL (for tests). None when the override is not acceptable: http is
// allowed only for loopback hosts, https for any host, and nothing else (no user part, no
// query or fragment), so a stray setting cannot send a key in the clear across a network.
// Always none for the person's own server: its address comes from its saved record.
std::optional<std::string> providerBaseUrl(OwnKeyProvider provider);

// The rule above for one override text; the accepted base without a trailing slash.
std::optional<std::string> acceptedBaseUrl(std::string_view url);

}  // namespace tessaline
