// Helpers of the resource compiler's tests: compiling source texts, reading
// the compiled bytes, and a scratch folder for pictures and sounds.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "source.h"
#include "stream.h"

namespace rescomp_test {

inline const rescomp::BuildSettings kSettings{"1.00.00", "03/01/10-09:54"};

inline std::vector<rescomp::Resource> Compile(std::string_view text, const std::string& file = "test.res") {
  return rescomp::CompileSource(text, file, kSettings);
}

inline std::string Text(const rescomp::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The body of the only resource of the source text.
inline std::string BodyOf(std::string_view text, const std::string& file = "test.res") {
  const std::vector<rescomp::Resource> resources = Compile(text, file);
  EXPECT_EQ(resources.size(), 1u);
  return resources.empty() ? std::string() : Text(resources.front().body);
}

// The message of the compile error that compiling and assembling the
// sources raise, or "" when they compile.
inline std::string ErrorOfAll(const std::vector<std::string>& sources) {
  try {
    std::vector<rescomp::Resource> all;
    for (size_t i = 0; i < sources.size(); ++i) {
      std::vector<rescomp::Resource> more = Compile(sources[i], i == 0 ? "test.res" : "more" + std::to_string(i) + ".res");
      all.insert(all.end(), more.begin(), more.end());
    }
    rescomp::AssembleStream(all, kSettings, 0);
  } catch (const rescomp::CompileError& error) {
    return error.what();
  }
  return "";
}

inline std::string ErrorOf(const std::string& source) { return ErrorOfAll({source}); }

// A FORM 5 without a name whose body is lines, from the source's line 2.
inline std::string FormWith(const std::string& lines) { return "resource FORM - 5\n" + lines + "\nend\n"; }

// A record: its type, the 32-bit length of the rest, the rest.
inline std::string Record(std::string_view type, std::string_view rest) {
  const size_t n = rest.size();
  return std::string(type) + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + std::string(rest);
}

// A scratch folder, removed with the fixture.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rescomp-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  // Writes a PNG of 0xAARRGGBB pixels, rows top first.
  void WritePng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> bytes;
    for (const uint32_t pixel : argb) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(pixel >> shift));
    }
    ASSERT_TRUE(png_image_write_to_file(&image, PathOf(name).c_str(), 0, bytes.data(), 0, nullptr)) << image.message;
  }

  void WriteFile(const std::string& name, std::string_view bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }

  std::filesystem::path folder_;
};

}  // namespace rescomp_test
