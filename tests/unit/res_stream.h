// Builders for synthetic resource streams and tagged records, and a fixture
// that starts the library on a program file holding one.
#pragma once

#include "file_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "file/alert.h"
#include "file/fileio.h"
#include "file/resource.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "machine/types.h"
#include "platform_start.h"

using Bytes = std::vector<uint8_t>;

inline void PutBe32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}
inline void PutBe16(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}
inline void SetBe32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (24 - 8 * i));
}
inline Bytes TextBytes(std::string_view text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// A sequence of tagged elements, written as the resource compiler writes them.
class Elements {
 public:
  Elements& Flag(FourCharCode tag) { return Tag(tag); }
  Elements& Number(FourCharCode tag, int16_t value) {
    Tag(tag);
    bytes_.push_back('#');
    bytes_.push_back('_');
    PutBe16(bytes_, uint16_t(value));
    return *this;
  }
  Elements& Code(FourCharCode tag, uint32_t value) {
    Tag(tag);
    PutBe32(bytes_, value);
    return *this;
  }
  Elements& Text(std::string_view text) {
    Tag(FCC("Text"));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    do bytes_.push_back(0);
    while (bytes_.size() % 4 != 0);
    return *this;
  }
  Elements& Block(FourCharCode tag, const Elements& content) { return Sized(tag, content.bytes_); }
  Elements& Sized(FourCharCode tag, const Bytes& content) {
    Tag(tag);
    PutBe32(bytes_, uint32_t(content.size()));
    bytes_.insert(bytes_.end(), content.begin(), content.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    return *this;
  }
  Elements& Raw(const Bytes& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }
  Elements& Tag(FourCharCode tag) {
    PutBe32(bytes_, tag);
    return *this;
  }

  // The record: its type, the length of the rest, the elements.
  Bytes Record(FourCharCode type) const {
    Bytes out;
    PutBe32(out, type);
    PutBe32(out, uint32_t(bytes_.size()));
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// An alert record in the order the shipped alerts use, 'FEnd' inside the
// buttons block.
inline Bytes AlertRecord(int16_t id, FourCharCode kind, FourCharCode name, const char* title,
                         const char* message, std::vector<const char*> buttons, uint32_t dflt,
                         uint32_t escape) {
  Elements captions;
  for (const char* caption : buttons) captions.Text(caption);
  captions.Flag(FCC("FEnd"));
  return Elements()
      .Number(FCC("Iden"), id)
      .Flag(kind)
      .Code(FCC("Tagg"), name)
      .Code(FCC("Dflt"), dflt)
      .Code(FCC("Escp"), escape)
      .Flag(FCC("FBeg"))
      .Block(FCC("TITL"), Elements().Text(title))
      .Block(FCC("MESS"), Elements().Text(message))
      .Block(FCC("BTNS"), captions)
      .Record(FCC("ALRT"));
}

// A program file: some leading bytes, the bodies, the name table, the
// directory and the trailer.
class StreamBuilder {
 public:
  struct Placed {
    FourCharCode type;
    uint32_t id;
    uint32_t offset;
    uint32_t size;
  };

  // The leading bytes stand for the program's code; their odd length puts
  // the bodies on odd offsets.
  StreamBuilder() {
    const std::string_view code = "\x7F" "ELF program code";
    file_.assign(code.begin(), code.end());
  }

  StreamBuilder& Add(FourCharCode type, uint32_t id, const Bytes& body) {
    placed_.push_back({type, id, uint32_t(file_.size()), uint32_t(body.size())});
    file_.insert(file_.end(), body.begin(), body.end());
    return *this;
  }
  StreamBuilder& AddString(uint32_t id, std::string_view text) { return Add(RES_TYPE_STRING, id, TextBytes(text)); }
  StreamBuilder& Name(FourCharCode type, FourCharCode name, uint32_t id) {
    PutBe32(names_, type);
    PutBe32(names_, name);
    PutBe32(names_, id);
    return *this;
  }

  // Adds the name table as 'TTBL' 1 when any name was given, then the
  // directory and the trailer.
  Bytes Build() {
    if (!names_.empty()) {
      Bytes table;
      PutBe32(table, RES_TYPE_NAME_TABLE);
      PutBe32(table, uint32_t(names_.size()));
      table.insert(table.end(), names_.begin(), names_.end());
      Add(RES_TYPE_NAME_TABLE, 1, table);
    }
    Bytes out = file_;
    directoryOffset_ = uint32_t(out.size());
    for (const Placed& entry : placed_) {
      PutBe32(out, entry.type);
      PutBe32(out, entry.id);
      PutBe32(out, entry.offset);
      PutBe32(out, entry.size);
    }
    PutBe32(out, FCC("TRES"));
    PutBe32(out, directoryOffset_);
    PutBe32(out, uint32_t(placed_.size() * 16));
    return out;
  }

  const std::vector<Placed>& placed() const { return placed_; }
  uint32_t directoryOffset() const { return directoryOffset_; }

 private:
  Bytes file_;
  Bytes names_;
  std::vector<Placed> placed_;
  uint32_t directoryOffset_ = 0;
};

// The library on a program file of the test's making, in the temporary
// folders of the file layer's fixture.
class ResourceFixture : public FileTestBase {
 protected:
  void Start(const Bytes& programFile) {
    programPath_ = SetProgramFile(std::string(programFile.begin(), programFile.end()), "quillotest");
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
  }

  // Stops the file layer so that a test can start it again on another file.
  void Stop() { KOBL_Stop(KOBL_FILES); }

  std::string ProgramPath() const { return programPath_.string(); }

  static void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    FileTestBase::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }

  // A file of volume 0, by its path from the volume's root.
  std::filesystem::path DataPath(const std::string& relative) const { return data_ / relative; }

  std::filesystem::path programPath_;
};

inline std::string AsText(const uint8_t* bytes) { return bytes ? reinterpret_cast<const char*>(bytes) : "(none)"; }
