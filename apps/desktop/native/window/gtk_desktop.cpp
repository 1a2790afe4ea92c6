#include "window/gtk_desktop.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace tessaline {

namespace {

// What the clipboard holds until another program takes it over.
struct Copied {
  std::string text;
  std::string html;
};

enum Target : guint { kText = 0, kHtml = 1 };

void give(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner) {
  const auto* copied = static_cast<const Copied*>(owner);
  if (info == kHtml) {
    gtk_selection_data_set(data, gdk_atom_intern_static_string("text/html"), 8,
                           reinterpret_cast<const guchar*>(copied->html.data()),
                           static_cast<gint>(copied->html.size()));
  } else {
    gtk_selection_data_set_text(data, copied->text.data(), static_cast<gint>(copied->text.size()));
  }
}

void release(GtkClipboard*, gpointer owner) {
  delete static_cast<Copied*>(owner);
}

}  // namespace

void GtkDesktop::openAddress(const std::string& address) {
  // Failures are left unsaid here as for any link the window hands on: the desktop reports its
  // own, and the window stays as it is.
  g_app_info_launch_default_for_uri(address.c_str(), nullptr, nullptr);
}

bool GtkDesktop::copy(const std::string& text, const std::string& html) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) return false;
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  if (!html.empty())
    gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtml);
  gtk_target_list_add_text_targets(list, kText);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  auto owner = std::make_unique<Copied>(Copied{text, html});
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     give, release, owner.get());
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);
  if (!taken) return false;
  owner.release();  // the clipboard frees it through `release`
  // Kept by the desktop's clipboard manager, where there is one, after Tessaline closes.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return true;
}

}  // namespace tessaline
