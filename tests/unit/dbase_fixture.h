// Database tests: files in the program folder, built byte by byte and read
// back by a reader of the layout that is independent of the library's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "big_endian_bytes.h"
#include "file/dbase.h"
#include "file_fixture.h"

struct ModelRecord {
  std::string data;
  uint8_t attributes = 0;
  uint32_t uniqueId = 0;  // 24 bits
  bool operator==(const ModelRecord&) const = default;
};

struct ModelHeader {
  std::string name = "Test";
  uint16_t attributes = 0x0008;
  uint32_t appInfo = 0;
  uint32_t sortInfo = 0;
  std::string appInfoBlock;  // between the filler and the first record
};

inline ModelHeader HeaderNamed(const std::string& name, uint16_t attributes = 0x0008) {
  ModelHeader header;
  header.name = name;
  header.attributes = attributes;
  return header;
}

// The file a careful writer of the layout makes: header, entries, two
// filler bytes, an optional application-info block, the records.
inline std::string BuildDatabase(const std::vector<ModelRecord>& records, const ModelHeader& header = {}) {
  const size_t listEnd = 78 + 8 * records.size();
  std::string bytes(listEnd + 2, '\0');
  bytes.replace(0, header.name.size(), header.name);
  PutBig(bytes, 32, header.attributes, 2);
  PutBig(bytes, 36, 0x33B8BDA5, 4);
  PutBig(bytes, 40, 0x33B8BDA5, 4);
  PutBig(bytes, 44, 0x33B8BDA5, 4);
  PutBig(bytes, 48, 1, 4);
  const uint32_t appInfo = header.appInfoBlock.empty() ? header.appInfo : uint32_t(listEnd + 2);
  PutBig(bytes, 52, appInfo, 4);
  PutBig(bytes, 56, header.sortInfo, 4);
  bytes.replace(60, 8, "DataQlmr");
  PutBig(bytes, 76, uint32_t(records.size()), 2);
  bytes += header.appInfoBlock;
  for (size_t i = 0; i < records.size(); ++i) {
    PutBig(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    PutBig(bytes, 82 + 8 * i, records[i].attributes, 1);
    PutBig(bytes, 83 + 8 * i, records[i].uniqueId, 3);
    bytes += records[i].data;
  }
  return bytes;
}

// The records of a file in the layout, or a failure when its list does not
// describe the file (count, offsets in order, inside the file).
inline ::testing::AssertionResult ParseDatabase(const std::string& bytes, std::vector<ModelRecord>* records) {
  records->clear();
  if (bytes.size() < 78) return ::testing::AssertionFailure() << "no header";
  const size_t count = GetBig(bytes, 76, 2);
  const size_t listEnd = 78 + 8 * count;
  if (listEnd > bytes.size()) return ::testing::AssertionFailure() << "the list leaves the file";
  size_t previous = listEnd;
  std::vector<size_t> offsets;
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    if (offset < previous || offset > bytes.size()) {
      return ::testing::AssertionFailure() << "offset " << offset << " of record " << i;
    }
    offsets.push_back(offset);
    previous = offset;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t end = i + 1 < count ? offsets[i + 1] : bytes.size();
    records->push_back(ModelRecord{bytes.substr(offsets[i], end - offsets[i]),
                                   uint8_t(GetBig(bytes, 82 + 8 * i, 1)), GetBig(bytes, 83 + 8 * i, 3)});
  }
  return ::testing::AssertionSuccess();
}

// A resource database of two resources: 'code' 1 holding "abc" and
// 'data' 0 holding "defgh".
inline std::string TwoResourceDatabase() {
  std::string bytes = BuildDatabase({}, HeaderNamed("Res", 0x0001));
  PutBig(bytes, 76, 2, 2);
  bytes.resize(78 + 20 + 2, '\0');
  bytes.replace(78, 4, "code");
  PutBig(bytes, 82, 1, 2);
  PutBig(bytes, 84, 100, 4);
  bytes.replace(88, 4, "data");
  PutBig(bytes, 94, 103, 4);
  bytes += "abcdefgh";
  return bytes;
}

// Record i of a pattern: its own bytes, so that a misplaced byte shows.
inline std::string PatternRecord(int i, size_t size) {
  std::string data(size, '\0');
  for (size_t k = 0; k < size; ++k) data[k] = char(uint8_t(i * 31 + int(k) * 7 + 1));
  return data;
}

class DbTest : public FileLayerTest {
 protected:
  fs::path PathOf(const std::string& name) const { return ProgramFolder() / name; }

  // A file of "!" holding these bytes, opened in `mode`.
  FileRef* OpenWith(const std::string& name, const std::string& bytes, FileMode mode = FILE_MODE_UPDATE) {
    WriteFile(PathOf(name), bytes);
    return Open(name.c_str(), mode);
  }

  FileRef* CreateEmpty(const std::string& name) { return OpenWith(name, ""); }

  // The bytes the file holds once the changes made through the objects
  // open on it are committed.
  std::string Contents(const std::string& name) {
    FileRef* file = nullptr;
    if (FILE_Open(&file, 0, "!", name.c_str(), FILE_MODE_READ) == ERR_NONE) {
      EXPECT_EQ(FILE_Commit(file), ERR_NONE);
    }
    FILE_Close(&file);
    return ReadFile(PathOf(name));
  }

  // The records as the independent reader finds them in the file now.
  std::vector<ModelRecord> RecordsIn(const std::string& name) {
    std::vector<ModelRecord> records;
    EXPECT_TRUE(ParseDatabase(Contents(name), &records));
    return records;
  }
};
