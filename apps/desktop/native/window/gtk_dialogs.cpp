/*
 * Shows GTK message boxes and file choosers on the main thread on behalf of callers on any thread.
 * Message boxes are posted there and report through a callback on the dialog's "response" signal,
 * so the caller does not wait for the person. File choosers block the caller until the person has
 * finished and return the result directly. Open and folder choosers share one run-and-read helper,
 * while saving has its own path because it tells more outcomes apart than "a path or nothing".
 */
#include "window/gtk_dialogs.hpp"

#include <future>
#include <utility>

#include "system/main_thread.hpp"

namespace tessaline {

namespace {

// Runs a blocking dialog on the main thread and waits for it from any thread.
template <typename Result, typename Fn>
Result onMainAndWait(Fn&& fn) {
  // The thread that owns the default context runs `fn` directly: waiting there for a posted task
  // would block the very loop that has to run it.
  if (g_main_context_is_owner(g_main_context_default())) return fn();
  std::promise<Result> done;
  auto future = done.get_future();
  // Capturing by reference works because the caller's frame stays blocked in `get()` until the
  // value is set.
  onMainThread([&] { done.set_value(fn()); });
  return future.get();
}

void addFilter(GtkFileChooser* chooser, const FileFilter& f) {
  // A filter without patterns would match no file, so an empty list adds no filter at all.
  if (f.extensions.empty()) return;
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, f.name.c_str());
  // An extension comes without its dot: "png" becomes the pattern "*.png".
  for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
  // The chooser takes over the new filter's floating reference, so nothing is released here.
  gtk_file_chooser_add_filter(chooser, filter);
}

// Runs the dialog in a nested main loop, then destroys it, so the caller must not use `dialog`
// afterwards. Cancelling, closing and a selection without a local filename all give an empty
// result.
std::optional<std::filesystem::path> runChooser(GtkWidget* dialog) {
  std::optional<std::filesystem::path> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The name has to be read before the dialog is destroyed; it is a GLib allocation that the
    // caller frees.
    if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(file);
      g_free(file);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace

void GtkDialogs::alert(const std::string& message) {
  // The message is captured by value because the caller may have returned by the time the task
  // runs.
  onMainThread([this, message] {
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    GtkWidget* d = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_OK, "%s", message.c_str());
    g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(d);
  });
}

void GtkDialogs::confirm(const std::string& message, std::function<void(bool)> answer) {
  onMainThread([this, message, answer = std::move(answer)] {
    GtkWidget* d = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_OK_CANCEL, "%s", message.c_str());
    // The callback has to outlive this task, so it moves to the heap; the signal closure's destroy
    // notifier deletes it when the handler goes away with the dialog.
    auto* held = new std::function<void(bool)>(answer);
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
          (*static_cast<std::function<void(bool)>*>(data))(response == GTK_RESPONSE_OK);
          gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        held,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show(d);
  });
}

void GtkDialogs::choose(const std::string& title, const std::string& message,
                        const std::string& affirmative, const std::string& negative,
                        std::function<void(bool)> answer) {
  onMainThread([this, title, message, affirmative, negative, answer = std::move(answer)] {
    // The box starts with no stock buttons, since the caller's own labels are added below; the
    // title serves as both the bold primary text and the window title.
    GtkWidget* d = gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_NONE, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(d), title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(d), negative.c_str(), GTK_RESPONSE_CANCEL,
                           affirmative.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    // Pressing Enter gives the affirmative answer.
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    auto* held = new std::function<void(bool)>(answer);
    // Closing the dialog answers like the second button; any response is delivered once.
    g_signal_connect_data(
        d, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
          auto* pending = static_cast<std::function<void(bool)>*>(data);
          // Emptying the held function before calling it means a second response, even one raised
          // from inside the callback, finds nothing to call.
          if (*pending) std::exchange(*pending, nullptr)(response == GTK_RESPONSE_ACCEPT);
          gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        held,
        [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show(d);
  });
}

std::optional<std::filesystem::path> GtkDialogs::openFile(const std::string& title,
                                                          const std::vector<FileFilter>& filters) {
  return onMainAndWait<std::optional<std::filesystem::path>>([&] {
    GtkWidget* d =
        gtk_file_chooser_dialog_new(title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    // Filters are added in the caller's order.
    for (const auto& f : filters) addFilter(GTK_FILE_CHOOSER(d), f);
    return runChooser(d);
  });
}

std::optional<std::filesystem::path> GtkDialogs::openFolder(const std::string& title) {
  return onMainAndWait<std::optional<std::filesystem::path>>([&] {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Choose", GTK_RESPONSE_ACCEPT, nullptr);
    return runChooser(d);
  });
}

SaveChoice GtkDialogs::saveFile(const std::string& title, const std::string& suggestedName,
                                const FileFilter& filter,
                                const std::optional<std::filesystem::path>& startFolder) {
  GtkWindow* parent = parent_;
  // Everything is captured by value, so the task depends on neither `this` nor the caller's
  // arguments.
  auto run = [parent, title, suggestedName, filter, startFolder]() -> SaveChoice {
    GtkWidget* d =
        gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    // GTK itself asks before an existing file is accepted, so an accepted path may name a file to
    // be replaced.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (startFolder) gtk_file_chooser_set_current_folder(chooser, startFolder->c_str());
    gtk_file_chooser_set_current_name(chooser, suggestedName.c_str());
    addFilter(chooser, filter);
    // Held so the dialog can still be asked for its answer if something destroys it meanwhile.
    g_object_ref_sink(d);
    // The nested loop returns GTK_RESPONSE_NONE when the dialog is destroyed while running, unlike
    // a cancel, which has its own response and leaves `choice` as constructed.
    const gint response = gtk_dialog_run(GTK_DIALOG(d));
    SaveChoice choice;
    if (response == GTK_RESPONSE_ACCEPT) {
      // An accepted location with no local path, such as a network one, yields null here and is
      // reported as `notLocal`.
      if (char* file = gtk_file_chooser_get_filename(chooser)) {
        choice = {SaveChoice::Outcome::chosen, std::filesystem::path(file)};
        g_free(file);
      } else {
        choice.outcome = SaveChoice::Outcome::notLocal;
      }
    } else if (response == GTK_RESPONSE_NONE) {
      choice.outcome = SaveChoice::Outcome::vanished;  // destroyed without a response
    }
    // The reference taken above keeps `d` valid here even if it was already destroyed; the unref
    // then lets it go.
    gtk_widget_destroy(d);
    g_object_unref(d);
    return choice;
  };
  if (g_main_context_is_owner(g_main_context_default())) return run();
  // A task the main loop drops without running (the loop ended) breaks its future: the dialog's
  // answer never arrives, which the caller hears as `vanished` rather than waiting forever.
  auto task = std::make_shared<std::packaged_task<SaveChoice()>>(std::move(run));
  auto answer = task->get_future();
  onMainThread([task] { (*task)(); });
  // Dropping this reference leaves the posted closure holding the task. If that closure is
  // discarded unrun, the task dies and `get()` throws; a reference kept here would leave it
  // waiting.
  task.reset();
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return {SaveChoice::Outcome::vanished, {}};
  }
}

}  // namespace tessaline
