/*
 * Moves the work to the heap so GLib can carry it as a plain pointer; the destroy callback deletes
 * it after its single run.
 */
#include "system/main_thread.hpp"

#include <glib.h>

namespace tessaline {

void onMainThread(std::function<void()> work) {
  auto* job = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tessaline
