/*
 * Maps each provider to one row of a fixed table and turns outside text, an id or an environment
 * override, into values the host can use. Lookups from the enum index the table, while a lookup
 * from an id compares it with each provider's row in turn. The override is read from the
 * environment on each call, so no address is cached here.
 */
#include "own_keys/own_key_provider.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/endpoint_address.hpp"
#include "common/host_error.hpp"

namespace tessaline {

namespace {

struct ProviderInfo {
  std::string_view id;
  std::string_view label;
  const char* origin;
  const char* overrideVariable;
};

const ProviderInfo& info(OwnKeyProvider provider) {
  // The enum value is the row index, so rows must keep the enum's order: Gemini is 2 and takes the
  // third row.
  static const std::array<ProviderInfo, 5> table = {{
      {"openai", "OpenAI", "https://api.openai.com", "TESSALINE_OPENAI_BASE_URL"},
      {"anthropic", "Anthropic", "https://api.anthropic.com", "TESSALINE_ANTHROPIC_BASE_URL"},
      {"gemini", "Google", "https://generativelanguage.googleapis.com",
       "TESSALINE_GEMINI_BASE_URL"},
      {"openrouter", "OpenRouter", "https://openrouter.ai", "TESSALINE_OPENROUTER_BASE_URL"},
      {"server", "Your model server", "", ""},
  }};
  return table[static_cast<std::size_t>(provider)];
}

}  // namespace

std::string_view providerId(OwnKeyProvider provider) {
  return info(provider).id;
}

std::string_view providerLabel(OwnKeyProvider provider) {
  return info(provider).label;
}

std::string_view providerOverrideVariable(OwnKeyProvider provider) {
  return info(provider).overrideVariable;
}

std::optional<OwnKeyProvider> providerFromId(std::string_view id) {
  for (OwnKeyProvider provider : kOwnKeyProviders) {
    if (providerId(provider) == id) return provider;
  }
  return std::nullopt;
}

OwnKeyProvider resolveProvider(std::string_view id) {
  if (auto provider = providerFromId(id)) return *provider;
  throw vaultError(kNotAProvider);
}

std::optional<std::string> acceptedBaseUrl(std::string_view url) {
  if (!checkEndpointAddress(url)) return std::nullopt;
  std::string base(url);
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::optional<std::string> providerBaseUrl(OwnKeyProvider provider) {
  const ProviderInfo& entry = info(provider);
  if (*entry.overrideVariable == '\0') return std::nullopt;
  const char* override = std::getenv(entry.overrideVariable);
  // An override set to empty text counts as unset. One that is set but refused gives none instead
  // of falling back to the public origin.
  if (override == nullptr || *override == '\0') return std::string(entry.origin);
  return acceptedBaseUrl(override);
}

}  // namespace tessaline
