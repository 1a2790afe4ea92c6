#pragma once
// Decides how a file is read: by its first bytes where the format has a signature, by its
// name's extension for the many kinds of plain text.
#include <string>

namespace engine::documents {

enum class FileKind {
  Pdf,
  Zip,        // Word, Excel, PowerPoint or OpenDocument; the archive's contents decide
  OleOffice,  // legacy .doc/.xls/.ppt, or a password-protected new-style Office file
  Rtf,
  Image,
  Html,
  Markdown,
  Csv,
  Tsv,
  Code,
  Text,
};

FileKind sniffFileKind(const std::string& filename, const std::string& bytes);

// The extension in lower case without the dot ("" when there is none).
std::string lowerExtension(const std::string& filename);

}  // namespace engine::documents
