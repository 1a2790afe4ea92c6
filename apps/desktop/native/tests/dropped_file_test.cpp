// Which file a drop onto the window hands the documents screen.
#include <gtest/gtest.h>

#include <fstream>

#include "bridge/dropped_file.hpp"
#include "vault_fixture.hpp"

namespace tessaline {
namespace {

// URI lists from a drop go through droppedFile, which yields a path and an item count, and
// droppedFileEvent turns such a result into JSON. The path is the first entry that is a regular
// file on disk, so the files and the folder must exist before the table runs. The count covers
// file URIs whether usable or not: a folder, a missing file or another machine's file counts,
// while web addresses, comments and bare names do not.
TEST(DroppedFile, TakesTheFirstRegularFileOnThisComputer) {
  testing::TempDir dir;
  const std::string root = dir.path().string();
  const std::string letter = root + "/letter.pdf";
  // The spaces and the percent sign make this name depend on decoding: "%20" gives a space and
  // "100%25" gives "100%".
  const std::string spaced = root + "/client notes 100%.docx";
  std::ofstream(letter) << "x";
  std::ofstream(spaced) << "x";
  const std::string folder = root + "/folder";
  std::filesystem::create_directory(folder);
  const std::string crlf = "\r\n";

  struct Case {
    std::string name;
    std::string uriList;
    // Empty when no entry is usable, even though items may still be 1.
    std::optional<std::string> path;
    std::size_t items;
  };
  const Case cases[] = {
      {"one file", "file://" + letter + crlf, letter, 1},
      {"without the last line break", "file://" + letter, letter, 1},
      {"localhost names this computer", "file://localhost" + letter + crlf, letter, 1},
      {"several files: the first, the rest counted",
       "file://" + letter + crlf + "file://" + root + "/client%20notes%20100%25.docx" + crlf,
       letter, 2},
      {"escapes are undone", "file://" + root + "/client%20notes%20100%25.docx" + crlf, spaced, 1},
      {"a comment line is not an item",
       "# from the file manager" + crlf + "file://" + letter + crlf, letter, 1},
      {"a folder is skipped for the file after it",
       "file://" + folder + crlf + "file://" + letter + crlf, letter, 2},
      {"a folder alone", "file://" + folder + crlf, std::nullopt, 1},
      {"a web address is not an item", "https://example.com/letter.pdf" + crlf, std::nullopt, 0},
      {"a file after a web address", "https://example.com/" + crlf + "FILE://" + letter + crlf,
       letter, 1},
      {"another machine's file", "file://fileserver" + letter + crlf, std::nullopt, 1},
      {"a file that is not there", "file://" + root + "/gone.pdf" + crlf, std::nullopt, 1},
      {"not a URI", "letter.pdf" + crlf, std::nullopt, 0},
      {"empty", "", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const DroppedFile dropped = droppedFile(c.uriList);
    EXPECT_EQ(dropped.path, c.path) << c.name;
    EXPECT_EQ(dropped.items, c.items) << c.name;
  }
}

TEST(DroppedFile, EventNamesTheFileOrNothing) {
  EXPECT_EQ(
      droppedFileEvent(DroppedFile{"/home/ada/Client letter.pdf", 2}),
      (Json{{"path", "/home/ada/Client letter.pdf"}, {"name", "Client letter.pdf"}, {"items", 2}}));
  // Both keys stay present as null, so the receiver can still tell that one item was dropped but
  // gave no file.
  EXPECT_EQ(droppedFileEvent(DroppedFile{std::nullopt, 1}),
            (Json{{"path", nullptr}, {"name", nullptr}, {"items", 1}}));
}

}  // namespace
}  // namespace tessaline
