#pragma once
// What the application carries: its names, version and window.
#include <string_view>

namespace tessaline {

inline constexpr std::string_view kProductName = "Tessaline AI";
inline constexpr std::string_view kAppVersion = "0.1.2";
inline constexpr const char* kBundleId = "ai.tessaline.desktop";

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 820;
inline constexpr int kWindowMinWidth = 960;
inline constexpr int kWindowMinHeight = 640;

}  // namespace tessaline
