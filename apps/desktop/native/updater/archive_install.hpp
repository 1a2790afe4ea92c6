#pragma once
// A person's own install, unpacked from the per-person archive into a folder they own, and its
// replacement by a newer archive: unpacked beside the current folder, then switched in with one
// atomic exchange of the two folders, so a program started at any moment finds a whole version.
// Blocking file work; call from a worker thread.
#include <filesystem>
#include <optional>

namespace tessaline {

// Relative to the install folder: the file that marks an install unpacked from the per-person
// archive, and the program started after an update.
inline constexpr const char* kInstallKindFile = "share/tessaline/install-kind";
inline constexpr const char* kInstalledProgram = "bin/tessaline";

// The install folder when the program runs from the per-person archive (the folder above
// `executableDir`, marked as such) and the person may write it and the folder that holds it;
// nullopt otherwise, for instance under the system's package manager or in a build tree.
std::optional<std::filesystem::path> personalInstallFolder(
    const std::filesystem::path& executableDir);

// Unpacks `archive` (a gzip-compressed tar with one top folder holding plain folders and files
// only) into `staging`/unpacked, checks that it is a per-person install with its program, and
// exchanges it with `installFolder`; the previous version is left in `staging`. False, with
// `installFolder` untouched, when any step fails.
bool installArchive(const std::filesystem::path& archive,
                    const std::filesystem::path& installFolder,
                    const std::filesystem::path& staging);

}  // namespace tessaline
