/*
 * Holds the fixed wording for files that cannot be read, and the exception type that carries it. A
 * reader throws ReadingFailure with one of the sentences, which ends the reading. Problems that
 * cost only some pages or bytes go into the `degraded` list of ExtractedText instead, and the rest
 * of the text is kept.
 */
#pragma once
// Every reason a file cannot be read becomes one sentence the person understands.
#include "protocol/method_table.hpp"

namespace engine::documents {

namespace sentences {
inline constexpr const char* kNoPath = "No file was given to read.";
inline constexpr const char* kBadPath =
    "The file's name contains a character that cannot be used in a file name.";
inline constexpr const char* kMissing =
    "The file could not be found. It may have been moved, renamed or deleted.";
inline constexpr const char* kDirectory = "That is a folder, not a file. Choose a single file.";
inline constexpr const char* kNotRegular =
    "That is not an ordinary file, so it cannot be read as a document.";
inline constexpr const char* kUnreadable =
    "Tessaline is not allowed to open that file. Check that you can open it yourself and try "
    "again.";
inline constexpr const char* kReadFailed =
    "The file could not be read from the disk. Try again, or copy it somewhere else first.";
inline constexpr const char* kEmpty = "The file is empty, so there is nothing to read.";
// The figure repeats kMaxDocumentBytes (200 * 1024 * 1024 = 209,715,200 bytes) by hand, so change
// both together. readPdf also throws this when the byte count exceeds INT_MAX.
inline constexpr const char* kTooLarge =
    "The file is larger than 200 MB, which is more than Tessaline can read at once.";
// Measured on the decoded text, so a file within the 200 MB limit can still meet it. The 64
// repeats kMaxDocumentText and must follow it.
inline constexpr const char* kTooMuchText =
    "This file holds more than 64 MiB of text, which is more than Tessaline can read at once. "
    "Split it into smaller files and add those instead.";
// readPdf picks this only when Poppler reports errEncrypted; other failures to open give
// kCorruptPdf.
inline constexpr const char* kPasswordPdf =
    "This PDF is protected by a password, so it cannot be read. Save a copy without the "
    "password and add that instead.";
// Also covers a PDF that opens but reports no pages.
inline constexpr const char* kCorruptPdf = "This PDF is damaged and could not be opened.";
inline constexpr const char* kCorruptOdt =
    "This OpenDocument file is damaged and could not be opened.";
// For bytes that do not decode although the file's name promises text; without that promise
// readPlainText throws kUnsupported.
inline constexpr const char* kNotText =
    "This file should hold text, but most of it is not text, so it could not be read. It may be "
    "damaged, or saved by a program in a format of its own.";
inline constexpr const char* kZipBomb =
    "This file unpacks to far more data than a document could hold, so it was not opened.";
inline constexpr const char* kRepeatedParts =
    "This file repeats its own contents far more often than a document would, so it was not "
    "opened.";
inline constexpr const char* kImageTooLarge =
    "This image is too large to read. Save a smaller copy and add that instead.";
inline constexpr const char* kCorruptImage = "This image is damaged and could not be opened.";
inline constexpr const char* kOldOffice =
    "This is an older Microsoft Office file, which Tessaline cannot read. Save it in the newer "
    "format (.docx, .xlsx or .pptx) and add that instead.";
inline constexpr const char* kUnsupported =
    "Tessaline cannot read this kind of file. Add a PDF, Word, Excel, PowerPoint, OpenDocument, "
    "text, code or image file instead.";
// The OleOffice kind covers both this case and kOldOffice, so the kind alone cannot choose the
// sentence.
inline constexpr const char* kEncryptedOffice =
    "This file is protected by a password, so it cannot be read. Save a copy without the "
    "password and add that instead.";
}  // namespace sentences

// Thrown by the readers; the method table turns it into the reply's error message.
struct ReadingFailure : MethodError {
  using MethodError::MethodError;
};

}  // namespace engine::documents
