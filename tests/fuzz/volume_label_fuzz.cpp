// Any bytes as the VOLUME.NAM file at the root of the documents folder and
// of the card, read by FILE_VolumeLabel into buffers of many sizes. The
// label must be the one the layout gives (past 4 bytes and a counted skip,
// a byte length and that many big-endian 16-bit characters, each kept as
// its low byte), cut to the buffer; a file too short for what it claims
// gives the default label and ERR_FAILED. Nothing may be written outside
// the buffer, and nothing leaks.
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_support.h"

namespace {

constexpr char kFileName[] = "VOLUME.NAM";
constexpr uint16_t kSizes[] = {1, 2, 3, 8, 13, 32, 64, 255, 4096};
constexpr char kGuard = '\x7F';

struct Volume {
  VolumeIndex index;
  const char* folder;
  const char* defaultLabel;
};
constexpr Volume kVolumes[] = {{1, "/documents/", "My Documents"}, {2, "/card/", "Storage Card"}};

uint16_t Big16(const uint8_t* data, size_t at) { return uint16_t((data[at] << 8) | data[at + 1]); }

// The label's characters as the layout gives them, all of them; none when
// the file cannot hold what it claims.
std::optional<std::string> LabelOf(const uint8_t* data, size_t size) {
  if (size < 6) return std::nullopt;
  const size_t lengthAt = 6 + size_t(Big16(data, 4));
  if (lengthAt + 2 > size) return std::nullopt;
  const size_t bytes = Big16(data, lengthAt);
  if (lengthAt + 2 + bytes > size) return std::nullopt;
  std::string label;
  for (size_t i = 0; i < bytes / 2; ++i) label += char(data[lengthAt + 2 + 2 * i + 1]);
  return label;
}

void CheckLabel(const Volume& volume, uint16_t size, const std::optional<std::string>& label) {
  // One guard byte past the buffer, which must stay.
  const auto out = std::make_unique<char[]>(size_t(size) + 1);
  std::memset(out.get(), kGuard, size_t(size) + 1);
  const ErrCode result = FILE_VolumeLabel(volume.index, out.get(), size);
  const std::string expected = (label ? *label : std::string(volume.defaultLabel)).substr(0, size - 1u);
  if (result != (label ? ERR_NONE : ERR_FAILED) || std::memcmp(out.get(), expected.data(), expected.size()) != 0 ||
      out[expected.size()] != '\0' || out[size] != kGuard) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartLibraryOnce();
  const std::optional<std::string> label = LabelOf(data, size);
  for (const Volume& volume : kVolumes) {
    const std::string path = FuzzFolder() + volume.folder + kFileName;
    FuzzWriteFile(path, data, size);
    const uint32_t blocksBefore = MEM_BlockCount();
    for (uint16_t bufferSize : kSizes) CheckLabel(volume, bufferSize, label);
    char untouched = kGuard;
    if (FILE_VolumeLabel(volume.index, &untouched, 0) == ERR_NONE || untouched != kGuard) std::abort();
    if (MEM_BlockCount() != blocksBefore) std::abort();
    std::remove(path.c_str());
  }
  return 0;
}
