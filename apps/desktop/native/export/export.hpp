#pragma once
// Saving a file the interface made (a Word document or a PDF of an answer, or a privacy receipt):
// the content is checked before the person is asked where to put it, and written so that a
// failure never leaves a partial file under the chosen name.
//
// Threads: exportSave blocks while the save dialog is open; call it from a worker thread (the
// dialog itself runs on the main thread). The other functions are pure or touch only the path
// they are given, any thread.
// Errors: every refusal is a "vault_error" base::CodedError with a message for the person.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "system/dialogs.hpp"

namespace tessaline {

// One kind of file that can be saved.
struct ExportKind {
  std::string_view kind;        // "docx" or "pdf", as the interface names it
  std::string_view filterName;  // the save dialog's filter
  std::string_view extension;   // without the dot
  std::string_view magic;       // the bytes the content must begin with
};

// The kind named "docx" or "pdf"; nullptr for any other name.
const ExportKind* exportKind(std::string_view kind);

// The base64 length of exactly 50 MiB: longer content is refused before it is decoded.
inline constexpr std::size_t kMaxExportBase64 = 69'905'068;

// The content, checked against its kind and decoded.
struct CheckedExport {
  const ExportKind* kind = nullptr;
  std::vector<std::uint8_t> bytes;
};

// The kind, the size, the decoding and the first bytes, in that order; the first failure throws.
CheckedExport checkExport(std::string_view kind, std::string_view contentBase64);

// The file name offered in the dialog: characters no file system takes replaced, control
// characters made spaces, dots and white space trimmed from the ends, at most 80 characters
// (code points), "Tessaline answer" when nothing is left, then the kind's extension.
std::string cleanSuggestedName(std::string_view suggested, const ExportKind& kind);

// The chosen path with the kind's extension added when it does not already end in it (ASCII
// case ignored): "notes.txt" saved as a PDF becomes "notes.txt.pdf".
std::filesystem::path withExtension(const std::filesystem::path& chosen, const ExportKind& kind);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so `path` holds either
// what it held before or the whole new content. Throws "the file could not be saved: " + the
// system's reason; nothing is left behind then.
void writeReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The host's own setting holding the folder of the last file saved, so the next save starts there.
inline constexpr const char* kLastSaveFolderSetting = "export.last_folder";

// Where the save dialog opens: the folder of the last save while it is still a folder, else the
// person's documents folder while it is one; none leaves the choice to the dialog.
std::optional<std::filesystem::path> saveStartFolder(
    const std::optional<std::filesystem::path>& lastFolder,
    const std::optional<std::filesystem::path>& documentsFolder);

// The whole command: checks, the dialog titled "Save answer" opening in `startFolder`, the
// write. The saved path, or nullopt when the person cancelled.
std::optional<std::string> exportSave(
    Dialogs& dialogs, std::string_view suggestedName, std::string_view kind,
    std::string_view contentBase64,
    const std::optional<std::filesystem::path>& startFolder = std::nullopt);

}  // namespace tessaline
