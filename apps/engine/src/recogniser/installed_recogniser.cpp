/*
 * Holds the recogniser in use and its status behind one mutex, and exposes loading and status as
 * two protocol methods. A load first drops the old recogniser and reports loading, then reads the
 * folder without the lock, and finally publishes the new pointer and status together. Readers
 * therefore get an answer while a load is running, though `current` gives null until it ends.
 */
#include "recogniser/installed_recogniser.hpp"

#include <filesystem>

#include "base/json_params.hpp"

namespace engine::recogniser {
namespace {

constexpr const char* kAbsent = "The name recogniser is not installed.";
constexpr const char* kLoading = "The name recogniser is loading.";
constexpr const char* kReady = "The name recogniser is ready.";

std::string_view stateName(State s) {
  switch (s) {
    case State::absent:
      return "absent";
    case State::loading:
      return "loading";
    case State::ready:
      return "ready";
    case State::failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators.
  return "absent";
}

// Accepts lower-case hex only; a folder name with capitals counts as an ordinary name.
bool isRevision(const std::string& s) {
  return s.size() == 40 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "owner/name" for a folder laid out as …/owner/name/<40-hex revision>, else the folder's name.
std::string modelName(const std::filesystem::path& dir) {
  std::filesystem::path p = dir;
  // A path ending in a slash has an empty filename, so the real last folder is one step up.
  if (p.filename().empty()) p = p.parent_path();
  const std::string last = p.filename().string();
  if (isRevision(last) && p.has_parent_path()) {
    const auto name = p.parent_path();
    // With no named folder above it, the model's name is given without an owner.
    if (name.has_parent_path() && !name.parent_path().filename().empty())
      return name.parent_path().filename().string() + "/" + name.filename().string();
    return name.filename().string();
  }
  return last;
}

}  // namespace

Json Status::json() const {
  // An empty model name is sent as JSON null, not as an empty string.
  return Json{{"state", stateName(state)},
              {"model", model.empty() ? Json() : Json(model)},
              {"message", message}};
}

InstalledRecogniser& InstalledRecogniser::shared() {
  static InstalledRecogniser installed;
  return installed;
}

Status InstalledRecogniser::status() const {
  std::lock_guard lock(mutex_);
  Status s = status_;
  // A default or cleared status has an empty message, so the sentence is filled in on the copy
  // handed out.
  if (s.state == State::absent) s.message = kAbsent;
  return s;
}

std::shared_ptr<const Recogniser> InstalledRecogniser::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void InstalledRecogniser::clear() {
  std::lock_guard lock(mutex_);
  current_.reset();
  status_ = Status{};
}

Status InstalledRecogniser::load(const std::string& directory) {
  const std::filesystem::path dir(directory);
  {
    std::lock_guard lock(mutex_);
    // This frees the memory only if no scan still holds the old recogniser.
    current_.reset();  // its memory goes before the next model's arrives
    status_ = Status{State::loading, modelName(dir), kLoading};
  }
  Status done{State::ready, modelName(dir), kReady};
  std::shared_ptr<const Recogniser> loaded;
  try {
    loaded = Recogniser::load(directory);
  } catch (const LoadError& e) {
    // `loaded` is still null here, so the publishing step below leaves no recogniser in use.
    done.state = State::failed;
    done.message = std::string("The name recogniser could not be loaded: ") + e.what();
  } catch (const std::exception&) {
    // A configuration of the wrong shape (a number where a name belongs, and the like).
    done.state = State::failed;
    done.message = "The name recogniser could not be loaded: its files are not a model it reads.";
  }
  std::lock_guard lock(mutex_);
  // Pointer and status change under one lock, so `status` cannot say ready before `current` has
  // the recogniser.
  current_ = std::move(loaded);
  status_ = done;
  return done;
}

void addRecogniserMethods(MethodTable& table) {
  table["recogniser.load"] = [](const Json& p) {
    const std::string& directory = base::requireString(p, "directory");
    const std::filesystem::path dir(directory);
    std::error_code ec;
    // The error code overload makes an unreadable path count as not a folder instead of throwing.
    // A bad path is a method error and leaves the current recogniser alone, while a folder that
    // fails to load is answered with a failed status.
    if (!dir.is_absolute() || !std::filesystem::is_directory(dir, ec))
      throw MethodError("The model folder \"" + directory + "\" was not found.");
    return InstalledRecogniser::shared().load(directory).json();
  };
  table["recogniser.status"] = [](const Json&) {
    return InstalledRecogniser::shared().status().json();
  };
}

}  // namespace engine::recogniser
