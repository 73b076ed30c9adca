/*
 * Builds big-endian data in a growing buffer and prints four-character codes. OpenSized leaves a
 * zero length and returns its offset, which CloseSized needs to patch it, so elements can nest.
 */
#include "bytes.h"

#include <cstdio>

namespace rescomp {

std::string QuoteCode(FourCharCode code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned c = (code >> shift) & 0xFF;
    // Quotes and backslashes are escaped too, so the quoted form stays unambiguous; a NUL byte
    // becomes \x00.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
      text += char(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + "'";
}

void ByteWriter::U8(uint32_t value) { bytes_.push_back(uint8_t(value)); }

void ByteWriter::U16(uint32_t value) {
  U8(value >> 8);
  U8(value);
}

void ByteWriter::U32(uint32_t value) {
  U16(value >> 16);
  U16(value);
}

void ByteWriter::Append(std::string_view bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::Append(const Bytes& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ByteWriter::PadTo4() { bytes_.resize(RoundUp4(bytes_.size()), 0); }

void ByteWriter::Patch16(size_t at, uint32_t value) {
  // at() throws if the position has not been written yet.
  bytes_.at(at) = uint8_t(value >> 8);
  bytes_.at(at + 1) = uint8_t(value);
}

void ByteWriter::Patch32(size_t at, uint32_t value) {
  Patch16(at, value >> 16);
  Patch16(at + 2, value);
}

size_t ByteWriter::OpenSized(FourCharCode tag) {
  const size_t opened = bytes_.size();
  U32(tag);
  U32(0);
  return opened;
}

// The length leaves out the 8 bytes of tag and length: opened at 8 with 28 bytes in the buffer, it
// is 12.
void ByteWriter::CloseSized(size_t opened) { Patch32(opened + 4, uint32_t(bytes_.size() - opened - 8)); }

}  // namespace rescomp
