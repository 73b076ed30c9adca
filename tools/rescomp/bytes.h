// Big-endian byte building for records, bitmaps and the stream, and
// four-character codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bigendian.h"
#include "machine/types.h"

namespace rescomp {

using ::FourCharCode;
using Bytes = std::vector<uint8_t>;

constexpr FourCharCode Fcc(const char (&code)[5]) { return FCC(code); }

// A code in quotes for messages, with unprintable bytes as \xHH.
std::string QuoteCode(FourCharCode code);

constexpr size_t RoundUp4(size_t n) { return (n + 3) & ~size_t(3); }

class ByteWriter {
 public:
  void U8(uint32_t value);
  void U16(uint32_t value);
  void U32(uint32_t value);
  void Append(std::string_view bytes);
  void Append(const Bytes& bytes);
  // NUL bytes up to the next multiple of 4 from the first byte written.
  void PadTo4();
  void Patch16(size_t at, uint32_t value);
  void Patch32(size_t at, uint32_t value);

  // A tag and a length that CloseSized fills with the bytes written since.
  size_t OpenSized(FourCharCode tag);
  void CloseSized(size_t opened);

  size_t Size() const { return bytes_.size(); }
  const Bytes& Data() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

}  // namespace rescomp
