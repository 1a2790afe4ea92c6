#include "own_keys/own_key_provider.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "commands/command_error.hpp"

namespace tessaline {

namespace {

struct ProviderInfo {
  std::string_view id;
  std::string_view label;
  const char* origin;
  const char* overrideVariable;
};

const ProviderInfo& info(OwnKeyProvider provider) {
  static const std::array<ProviderInfo, 4> table = {{
      {"openai", "OpenAI", "https://api.openai.com", "TESSALINE_OPENAI_BASE_URL"},
      {"anthropic", "Anthropic", "https://api.anthropic.com", "TESSALINE_ANTHROPIC_BASE_URL"},
      {"gemini", "Google", "https://generativelanguage.googleapis.com",
       "TESSALINE_GEMINI_BASE_URL"},
      {"openrouter", "OpenRouter", "https://openrouter.ai", "TESSALINE_OPENROUTER_BASE_URL"},
  }};
  return table[static_cast<std::size_t>(provider)];
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Four decimal numbers of at most 255 joined by dots, the first 127.
bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 3) return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    int value = std::atoi(std::string(part).c_str());
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

bool isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || isLoopbackIpv4(host);
}

}  // namespace

std::string_view providerId(OwnKeyProvider provider) {
  return info(provider).id;
}

std::string_view providerLabel(OwnKeyProvider provider) {
  return info(provider).label;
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
  const std::string text = lower(url);
  bool secure;
  std::size_t rest;
  if (text.starts_with("https://")) {
    secure = true;
    rest = 8;
  } else if (text.starts_with("http://")) {
    secure = false;
    rest = 7;
  } else {
    return std::nullopt;
  }
  if (text.find_first_of("?#@ \t\r\n") != std::string::npos) return std::nullopt;
  const std::size_t slash = text.find('/', rest);
  const std::string authority =
      text.substr(rest, slash == std::string::npos ? std::string::npos : slash - rest);
  std::string host = authority;
  if (host.starts_with("[")) {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return std::nullopt;
  if (!secure && !isLoopbackHost(host)) return std::nullopt;
  std::string base(url);
  while (base.ends_with('/')) base.pop_back();
  return base;
}

std::optional<std::string> providerBaseUrl(OwnKeyProvider provider) {
  const ProviderInfo& entry = info(provider);
  const char* override = std::getenv(entry.overrideVariable);
  if (override == nullptr || *override == '\0') return std::string(entry.origin);
  return acceptedBaseUrl(override);
}

}  // namespace tessaline
