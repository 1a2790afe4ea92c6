#pragma once
// Where the recogniser's files are fetched from: the Hugging Face hub, or the mirror a person
// names in HF_ENDPOINT (the hub's own convention), or in a build with the test switches the
// stand-in named by TESSALINE_HUB_BASE_URL. Every file is checked against its built-in SHA-256
// whichever place answers, so the address decides only who is asked, never what is kept.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

inline constexpr std::string_view kHubOrigin = "https://huggingface.co";

// The base address without a trailing "/". An override that is not an acceptable address
// ("https://" anywhere, "http://" only to this computer) is ignored for the hub's own.
// `env` returns a variable's value or null; `testSwitches` says whether the test-only variable
// is taken.
std::string hubBaseUrl(const std::function<const char*(const char*)>& env, bool testSwitches);

// base + "/" + name + "/resolve/" + revision + "/" + file: the hub's address of one file as
// it was at that revision.
std::string hubFileUrl(std::string_view base, std::string_view name, std::string_view revision,
                       std::string_view file);

// Whether a download from `base` may follow a redirect to `target` (an absolute address): to
// the hub's own hosts over https (huggingface.co, hf.co and their subdomains, where the hub
// keeps large files), or to the same scheme, host and port as `base` itself.
bool mayFollowRedirect(std::string_view base, std::string_view target);

}  // namespace tessaline
