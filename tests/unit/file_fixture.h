// A fixture for the file layer: the platform starts on temporary data,
// documents and card folders, then memory, debug output and (unless a test
// starts it itself) the file layer run on a small program file without a
// resource stream.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file/fileio.h"
#include "graphics/library.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "platform_start.h"

namespace fs = std::filesystem;

enum class CardFolder { kPresent, kNamedButMissing, kNotNamed };

class FileTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qlm-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    data_ = root_ / "data";
    documents_ = root_ / "documents";
    card_ = root_ / "card";
    if (card() == CardFolder::kPresent) fs::create_directories(card_);
    std::vector<std::string> options = {"--data", data_.string(), "--documents", documents_.string()};
    if (card() != CardFolder::kNotNamed) options.insert(options.end(), {"--card", card_.string()});
    ASSERT_EQ(StartPlatform(options), -1);
    ASSERT_EQ(KOBL_Start(KOBL_MEMORY | KOBL_DEBUG), ERR_NONE);
  }

  // A test may start and stop the file layer itself, beside the fixture.
  void TearDown() override {
    KOBL_Stop(KOBL_FILES);
    FILE_Shutdown();
    EXPECT_EQ(MEM_BlockCount(), 0u) << "the file layer left blocks behind";
    KOBL_StopAll();
    PLAT_InitHeadless();
    fs::remove_all(root_);
  }

  virtual CardFolder card() const { return CardFolder::kPresent; }

  // Names the program file; its name (without extension) names "!".
  fs::path SetProgramFile(const std::string& bytes, const std::string& name = "quillometer") {
    const fs::path path = root_ / "bin" / name;
    WriteFile(path, bytes);
    PLAT_ProgramFileSet(path.c_str());
    return path;
  }

  fs::path ProgramFolder() const { return data_ / "quillometer"; }

  fs::path root_, data_, documents_, card_;

 public:
  static void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// The layer already running on a program file without a stream.
class FileLayerTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    if (HasFatalFailure()) return;
    SetProgramFile("no stream here");
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
  }

  // Opens a file of "!" on volume 0 and expects success.
  FileRef* Open(const char* name, FileMode mode, VolumeIndex volume = 0, const char* directory = "!") {
    FileRef* file = nullptr;
    EXPECT_EQ(FILE_Open(&file, volume, directory, name, mode), ERR_NONE) << name;
    return file;
  }
};
