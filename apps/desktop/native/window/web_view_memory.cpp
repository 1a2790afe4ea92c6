#include "window/web_view_memory.hpp"

namespace tessaline {

namespace {

// The limit the memory-pressure handler works towards, in MB, and the fractions of it where it
// starts releasing caches and then everything it can. The checks are a few seconds apart so a
// long answer growing on the screen is not slowed by constant releasing.
constexpr guint kMemoryLimitMb = 256;
constexpr double kConservativeThreshold = 0.3;
constexpr double kStrictThreshold = 0.5;
constexpr double kPollIntervalSeconds = 5.0;

WebKitMemoryPressureSettings* memoryPressureSettings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kMemoryLimitMb);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictThreshold);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeThreshold);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollIntervalSeconds);
  return settings;
}

}  // namespace

WebKitWebContext* newWebContext() {
  WebKitMemoryPressureSettings* settings = memoryPressureSettings();
  // Network processes take theirs from the data manager, web processes from their context.
  webkit_website_data_manager_set_memory_pressure_settings(settings);
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", settings, nullptr));
  webkit_memory_pressure_settings_free(settings);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void applyWebViewMemorySettings(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
}

}  // namespace tessaline
