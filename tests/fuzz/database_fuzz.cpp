// Any bytes as a database file opened to read: the header, the record list
// and every record's bytes are looked at as the program does, which must
// never read outside the file, crash, leak a block or write to the file.
// A file that DB_Check calls sound must also be one that every record
// operation can read.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "file/dbase.h"
#include "file/dbcheck.h"
#include "fuzz_support.h"

namespace {

constexpr uint16_t kMostRecords = 256;
constexpr int32_t kBufferSize = 1024;
constexpr char kInputName[] = "input.pdb";

std::string ContentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReadHeader(FileRef* file) {
  DB_Identify(file);
  FourCharCode kind = 0, type = 0, creator = 0;
  char name[DB_NAME_SIZE];
  uint16_t attributes = 0, version = 0;
  TimeSecs modified = 0, created = 0, backedUp = 0;
  DB_GetInfo(file, &kind, name, &attributes, &version, &modified, &created, &backedUp, &type, &creator);
  if (name[DB_NAME_SIZE - 1] != '\0') std::abort();
  DB_GetInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Loads a part of the record, which becomes the held record: loading it
// again is refused until it is released. Then the whole record.
void LoadRecord(FileRef* file, uint16_t index, int32_t size) {
  DbRecord* part = nullptr;
  DbRecord* again = nullptr;
  DbRecord* whole = nullptr;
  const uint8_t* partBytes = DB_RecordGet(&part, file, index, size / 2, std::max(size / 4, 1));
  if (partBytes && DB_RecordGet(&again, file, index, 0, 0)) std::abort();
  DB_RecordRelease(&part);
  const uint8_t* bytes = DB_RecordGet(&whole, file, index, 0, 0);
  if (bytes && whole->length > 0) {
    volatile uint8_t last = bytes[whole->length - 1];
    (void)last;
  }
  DB_RecordRelease(&whole);
}

// sound: DB_Check found nothing wrong, so every step must work.
void ReadRecord(FileRef* file, uint16_t index, bool sound, int32_t length) {
  uint8_t attributes = 0;
  int32_t size = -1, entry = 0, offset = 0;
  const ErrCode info = DB_RecordInfo(file, index, &attributes, &size, &entry, &offset);
  const int32_t sized = DB_RecordSize(file, index);
  uint16_t flags = 0;
  uint8_t category = 0;
  DB_GetRecordAttr(file, index, &flags, &category);
  if (sound && (info != ERR_NONE || size < 0 || sized != size || int64_t(offset) + size > length)) std::abort();
  if (info != ERR_NONE || size < 0) size = kBufferSize;
  std::array<uint8_t, kBufferSize> buffer;
  const int32_t first = std::min(size, kBufferSize);
  const ErrCode read = DB_ReadRecord(file, index, 0, first, buffer.data());
  if (sound && first > 0 && read != ERR_NONE) std::abort();
  if (size <= kBufferSize) DB_ReadRecord(file, index, size / 2, 0, buffer.data());
  DB_ReadRecord(file, index, size, 1, buffer.data());
  LoadRecord(file, index, size);
}

void ReadRecords(FileRef* file, bool sound) {
  const uint16_t count = DB_NumRecords(file);
  const int32_t length = FILE_Size(file);
  const uint16_t last = std::min(count, kMostRecords);
  for (uint16_t index = 0; index < last; ++index) ReadRecord(file, index, sound, length);
  ReadRecord(file, count, false, length);
}

// A pass hands what the record reads give, one record or a few at a time.
struct PassCheck {
  FileRef* file;
  bool sound;
  int32_t expected;  // the next index
};

int32_t CheckRun(const DbPassRecord* records, int32_t count, uintptr_t user) {
  auto& check = *reinterpret_cast<PassCheck*>(user);
  const int32_t taken = std::min({count, 1 + check.expected % 3, kMostRecords - check.expected});
  for (int32_t i = 0; i < taken; ++i) {
    const DbPassRecord& record = records[i];
    if (record.index != check.expected++ || record.size != DB_RecordSize(check.file, record.index)) std::abort();
    std::array<uint8_t, kBufferSize> buffer;
    if (check.sound && record.size > 0 && record.size <= kBufferSize &&
        (DB_ReadRecord(check.file, record.index, 0, 0, buffer.data()) != ERR_NONE ||
         std::memcmp(buffer.data(), record.data, size_t(record.size)) != 0)) {
      std::abort();
    }
  }
  return taken;
}

void PassRecords(FileRef* file, bool sound) {
  PassCheck check{file, sound, 0};
  const ErrCode result = DB_ForEachRecord(file, 0, CheckRun, reinterpret_cast<uintptr_t>(&check));
  const int32_t handed = std::min<int32_t>(DB_NumRecords(file), kMostRecords);
  if (sound && (result != ERR_NONE || check.expected != handed)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartLibraryOnce();
  const std::string folder = FuzzFolder() + "/";
  const std::string path = folder + kInputName;
  FuzzWriteFile(path, data, size);
  const uint32_t blocksBefore = MEM_BlockCount();
  const std::string directory = ":" + folder;
  FileRef* file = nullptr;
  if (FILE_Open(&file, 0, directory.c_str(), kInputName, FILE_MODE_READ) != ERR_NONE) std::abort();
  char fault[160];
  const bool sound = DB_Check(file, fault, sizeof fault) == ERR_NONE && DB_Identify(file) == DB_KIND_PALM;
  ReadHeader(file);
  ReadRecords(file, sound);
  PassRecords(file, sound);
  FILE_Close(&file);
  if (MEM_BlockCount() != blocksBefore) std::abort();
  const std::string after = ContentsOf(path);
  if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0)) std::abort();
  return 0;
}
