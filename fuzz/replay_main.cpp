// Runs a fuzz target once over given inputs, for builds without libFuzzer (g++): each argument
// is a file, or a folder whose files are fed in name order. `make test` runs every target this
// way over its seeds and regressions, so a target that no longer builds or that fails on an input
// once found is caught there, not at the next long fuzzing run.
//
// A finding ends the run the way it would under libFuzzer: a sanitizer report or an abort.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool feed(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t fed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::vector<fs::path> files;
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
    } else {
      files.push_back(arg);
    }
    for (const auto& file : files) {
      if (!feed(file)) return 1;
      ++fed;
    }
  }
  std::printf("%zu inputs run\n", fed);
  // A target with no input at all has lost its seeds: that is a failure too.
  return fed > 0 ? 0 : 1;
}
