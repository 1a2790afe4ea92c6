#pragma once
// The legal documents' current versions, which consent must name.

namespace standin {

// The versions of the legal documents that consent must name; changing a text changes its
// version, and everyone is asked again.
inline constexpr const char* kTermsVersion = "2026-12-09";
inline constexpr const char* kPrivacyVersion = "2026-12-10";

}  // namespace standin
