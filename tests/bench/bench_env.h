// What the benchmarks share: a temporary folder with the library started
// on it, and database files built byte by byte in the record layout.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "file/fileio.h"
#include "graphics/library.h"
#include "plat/platform.h"

namespace bench {

namespace fs = std::filesystem;

inline void PutBig(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char(uint8_t(value >> (8 * (width - 1 - i))));
}

// The program of this build (quillometer beside the tests folder), for the
// shipped forms of its resource stream.
inline std::string BuiltProgramBytes() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "quillometer";
  std::ifstream in(program, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A database file named `name`, of type and creator `typeCreator` (eight
// characters), with the backup bit and the records in order.
inline std::string DatabaseFile(std::string_view name, std::string_view typeCreator,
                                const std::vector<std::string>& records) {
  std::string bytes(78 + 8 * records.size() + 2, '\0');
  bytes.replace(0, name.size(), name);
  PutBig(bytes, 32, 0x0008, 2);
  bytes.replace(60, 8, typeCreator);
  PutBig(bytes, 76, uint32_t(records.size()), 2);
  for (size_t i = 0; i < records.size(); ++i) {
    PutBig(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    bytes += records[i];
  }
  return bytes;
}

// How the library starts on the folder: with a card folder, a set clock,
// a program file holding these bytes.
struct StartOptions {
  bool card = false;
  std::string now;
  std::string program;
};

// The platform (as a command-line tool on the folder's data, documents and
// card folders), memory, debug output and the file layer on a temporary
// folder, which goes when this ends. The file layer may already run for
// another benchmark's folder: its volumes are looked up again on this one.
class Folder {
 public:
  Folder(std::string_view tag, const StartOptions& start = {}) {
    std::string pattern = (fs::temp_directory_path() / ("qlm-" + std::string(tag) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    std::vector<std::string> options = {"benchmarks", "--data", path_ + "/data", "--documents", path_ + "/documents"};
    if (start.card) options.insert(options.end(), {"--card", path_ + "/card"});
    if (!start.now.empty()) options.insert(options.end(), {"--now", start.now});
    for (size_t i = 2; i < options.size(); i += 2) {
      if (options[i - 1] != "--now") fs::create_directories(options[i]);
    }
    std::vector<char*> argv;
    for (std::string& option : options) argv.push_back(option.data());
    argv.push_back(nullptr);
    int next = 0;
    if (PLAT_InitTool(int(options.size()), argv.data(), &next) >= 0) return;
    if (!start.program.empty()) {
      const std::string program = path_ + "/bin/quillometer";
      WriteFile(program, start.program);
      PLAT_ProgramFileSet(program.c_str());
      // The resource stream is read as the file layer starts: one still
      // running for an earlier benchmark's folder would keep that one's.
      KOBL_Stop(KOBL_DATA);
    }
    started_ = KOBL_Start(KOBL_DATA) == ERR_NONE;
    if (started_) FILE_ScanVolumes();
  }

  ~Folder() {
    KOBL_Stop(KOBL_DATA);
    PLAT_Shutdown();
    if (!path_.empty()) fs::remove_all(path_);
  }

  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool started() const { return started_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool started_ = false;
};

// False, with the benchmark skipped, when its folder did not start.
inline bool Ready(benchmark::State& state, bool started) {
  if (started) return true;
  state.SkipWithError("the library did not start on the benchmark's folder");
  return false;
}

}  // namespace bench
