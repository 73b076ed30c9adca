// The database layer's side of the interoperability tests: writes a
// database from a plan and changes one as told, so that Perl's Palm::PDB
// can check what we write and we can change what it writes.
//
//   pdb_driver [platform options] write PLAN FILE
//   pdb_driver [platform options] modify FILE OPERATION...
//   pdb_driver [platform options] dump FILE
//   pdb_driver [platform options] splice OUT MODEL SOURCE RUN...
//
// A plan has one line per header field ("name HEX", "attributes N",
// "version N", "created N", "modified N", "backedup N", "type CODE",
// "creator CODE", numbers in decimal) and one per record ("record FLAGS
// CATEGORY HEX", HEX "-" for an empty record). Operations: "insert INDEX
// HEX", "resize INDEX SIZE HEX" (HEX fills the grown part, "-" when it
// shrinks), "delete INDEX COUNT", "move FROM TO COUNT", "attr INDEX FLAGS
// CATEGORY" and "sort" (by the first byte, empty records first). A dump
// prints the header as a plan does and "record FLAGS CATEGORY HEX" lines.
// A splice writes OUT whole from runs of MODEL's and SOURCE's records:
// "model:FIRST:COUNT", "source:FIRST:COUNT", or "source:FIRST:1:PLACE" for
// a source record in the place of the model's record PLACE.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file/dbase.h"
#include "file/fileio.h"
#include "graphics/library.h"
#include "machine/bigendian.h"
#include "plat/platform.h"

namespace {

struct PlanRecord {
  uint16_t flags;
  uint8_t category;
  std::string data;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "pdb_driver: %s\n", what.c_str());
  std::exit(2);
}

void Check(ErrCode error, const std::string& what) {
  if (error != ERR_NONE) Fail(what + " failed with " + std::to_string(error));
}

std::string FromHex(const std::string& hex) {
  if (hex == "-") return "";
  if (hex.size() % 2 != 0) Fail("odd hex text");
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

FourCharCode Code(const std::string& text) {
  if (text.size() != 4) Fail("a code has four characters: " + text);
  return BE_Read32(reinterpret_cast<const uint8_t*>(text.data()));
}

uint16_t Number16(const std::string& text) { return uint16_t(std::stoul(text)); }

// The file by its complete path, so that its name is its own file name.
FileRef* OpenDatabase(const std::string& path) {
  const std::filesystem::path full = std::filesystem::absolute(path);
  std::string directory = full.parent_path().string();
  directory.insert(directory.begin(), ':');
  directory.push_back('/');
  FileRef* file = nullptr;
  Check(FILE_Open(&file, 0, directory.c_str(), full.filename().c_str(), FILE_MODE_UPDATE), "opening " + path);
  return file;
}

void WriteRecordBytes(FileRef* file, uint16_t index, int32_t offset, const std::string& bytes) {
  if (bytes.empty()) return;
  Check(DB_WriteRecord(file, index, offset, int32_t(bytes.size()), bytes.data()), "writing record");
}

void InsertRecord(FileRef* file, uint16_t index, const std::string& bytes) {
  Check(DB_InsertRecords(file, index, int32_t(bytes.size()), 1, nullptr), "inserting");
  WriteRecordBytes(file, index, 0, bytes);
}

// Every other record is appended first, the rest inserted between them.
int Write(const std::string& planPath, const std::string& path) {
  std::ifstream plan(planPath);
  if (!plan) Fail("no plan " + planPath);
  std::filesystem::remove(path);
  FileRef* file = OpenDatabase(path);
  std::vector<PlanRecord> records;
  std::string name;
  uint16_t attributes = 0, version = 0;
  TimeSecs created = 0, modified = 0, backedUp = 0;
  FourCharCode type = 0, creator = 0;
  for (std::string line; std::getline(plan, line);) {
    std::istringstream fields(line);
    std::string key, value;
    fields >> key >> value;
    if (key == "name") name = FromHex(value);
    if (key == "attributes") attributes = Number16(value);
    if (key == "version") version = Number16(value);
    if (key == "created") created = TimeSecs(std::stoul(value));
    if (key == "modified") modified = TimeSecs(std::stoul(value));
    if (key == "backedup") backedUp = TimeSecs(std::stoul(value));
    if (key == "type") type = Code(value);
    if (key == "creator") creator = Code(value);
    if (key == "record") {
      std::string category, hex;
      fields >> category >> hex;
      records.push_back(PlanRecord{Number16(value), uint8_t(std::stoul(category)), FromHex(hex)});
    }
  }
  Check(DB_SetInfo(file, nullptr, name.c_str(), &attributes, &version, &modified, &created, &backedUp, &type,
                   &creator),
        "setting the header");
  for (size_t i = 0; i < records.size(); i += 2) InsertRecord(file, DB_NumRecords(file), records[i].data);
  for (size_t i = 1; i < records.size(); i += 2) InsertRecord(file, uint16_t(i), records[i].data);
  for (size_t i = 0; i < records.size(); ++i) {
    Check(DB_SetRecordAttr(file, uint16_t(i), &records[i].flags, &records[i].category), "setting attributes");
  }
  FILE_Close(&file);
  return 0;
}

DbRecordRun RunOf(const std::string& word, FileRef* model, FileRef* source) {
  std::istringstream fields(word);
  std::string from, first, count, place = "-1";
  if (!std::getline(fields, from, ':') || !std::getline(fields, first, ':') || !std::getline(fields, count, ':')) {
    Fail("a run is FROM:FIRST:COUNT[:PLACE]: " + word);
  }
  std::getline(fields, place, ':');
  if (from != "model" && from != "source") Fail("a run comes from the model or the source: " + word);
  return DbRecordRun{from == "model" ? model : source, Number16(first), Number16(count), std::stoi(place)};
}

int Splice(const std::string& outPath, const std::string& modelPath, const std::string& sourcePath,
           const std::vector<std::string>& words) {
  FileRef* model = OpenDatabase(modelPath);
  FileRef* source = OpenDatabase(sourcePath);
  std::filesystem::remove(outPath);
  FileRef* out = OpenDatabase(outPath);
  std::vector<DbRecordRun> runs;
  for (const std::string& word : words) runs.push_back(RunOf(word, model, source));
  Check(DB_WriteFromRuns(out, model, runs.data(), runs.size(), nullptr), "writing from runs");
  FILE_Close(&out);
  FILE_Close(&source);
  FILE_Close(&model);
  return 0;
}

int32_t CompareFirstByte(const DbRecord* a, const DbRecord* b, uintptr_t) {
  const int keyA = a->length > 0 ? a->data[0] : -1;
  const int keyB = b->length > 0 ? b->data[0] : -1;
  return keyA - keyB;
}

int Modify(const std::string& path, const std::vector<std::string>& words) {
  FileRef* file = OpenDatabase(path);
  if (DB_Identify(file) != DB_KIND_PALM) Fail(path + " is no database");
  for (size_t i = 0; i < words.size();) {
    const std::string& operation = words[i++];
    auto next = [&]() -> const std::string& {
      if (i >= words.size()) Fail("operation " + operation + " is missing an argument");
      return words[i++];
    };
    if (operation == "insert") {
      const uint16_t index = Number16(next());
      InsertRecord(file, index, FromHex(next()));
    } else if (operation == "resize") {
      const uint16_t index = Number16(next());
      const int32_t size = std::stoi(next());
      const int32_t old = DB_RecordSize(file, index);
      Check(DB_ResizeRecord(file, index, size, nullptr), "resizing");
      const std::string tail = FromHex(next());
      if (size > old) WriteRecordBytes(file, index, old, tail);
    } else if (operation == "delete") {
      const uint16_t index = Number16(next());
      Check(DB_DeleteRecords(file, index, Number16(next()), nullptr), "deleting");
    } else if (operation == "move") {
      const uint16_t from = Number16(next());
      const uint16_t to = Number16(next());
      Check(DB_MoveRecords(file, from, to, Number16(next()), nullptr), "moving");
    } else if (operation == "attr") {
      const uint16_t index = Number16(next());
      const uint16_t flags = Number16(next());
      const auto category = uint8_t(std::stoul(next()));
      Check(DB_SetRecordAttr(file, index, &flags, &category), "setting attributes");
    } else if (operation == "sort") {
      Check(DB_Sort(file, CompareFirstByte, 0), "sorting");
    } else {
      Fail("unknown operation " + operation);
    }
  }
  FILE_Close(&file);
  return 0;
}

std::string Hex(const void* bytes, size_t n) {
  std::string hex;
  char digits[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<const uint8_t*>(bytes)[i]);
    hex += digits;
  }
  return hex.empty() ? "-" : hex;
}

std::string CodeText(FourCharCode code) {
  const char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  return text;
}

int Dump(const std::string& path) {
  FileRef* file = OpenDatabase(path);
  FourCharCode kind = 0, type = 0, creator = 0;
  char name[DB_NAME_SIZE];
  uint16_t attributes = 0, version = 0;
  TimeSecs modified = 0, created = 0, backedUp = 0;
  Check(DB_GetInfo(file, &kind, name, &attributes, &version, &modified, &created, &backedUp, &type, &creator),
        "reading the header");
  if (kind != DB_KIND_PALM) Fail(path + " is no database");
  std::printf("name %s\nattributes %u\nversion %u\ncreated %u\nmodified %u\nbackedup %u\ntype %s\ncreator %s\n",
              Hex(name, std::string(name).size()).c_str(), attributes, version, created, modified, backedUp,
              CodeText(type).c_str(), CodeText(creator).c_str());
  for (uint16_t i = 0; i < DB_NumRecords(file); ++i) {
    uint16_t flags = 0;
    uint8_t category = 0;
    Check(DB_GetRecordAttr(file, i, &flags, &category), "reading attributes");
    std::string data(size_t(DB_RecordSize(file, i)), '\0');
    if (!data.empty()) Check(DB_ReadRecord(file, i, 0, 0, data.data()), "reading a record");
    std::printf("record %u %u %s\n", flags, category, Hex(data.data(), data.size()).c_str());
  }
  FILE_Close(&file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int next = 1;
  const int platformStatus = PLAT_InitTool(argc, argv, &next);
  if (platformStatus >= 0) return platformStatus;
  PLAT_ProgramFileSet(argv[0]);
  if (KOBL_Start(KOBL_DATA) != ERR_NONE) Fail("the library did not start");
  const std::vector<std::string> words(argv + next, argv + argc);
  int status = 1;
  if (words.size() == 3 && words[0] == "write") {
    status = Write(words[1], words[2]);
  } else if (words.size() == 2 && words[0] == "dump") {
    status = Dump(words[1]);
  } else if (words.size() >= 2 && words[0] == "modify") {
    status = Modify(words[1], std::vector<std::string>(words.begin() + 2, words.end()));
  } else if (words.size() >= 4 && words[0] == "splice") {
    status = Splice(words[1], words[2], words[3], std::vector<std::string>(words.begin() + 4, words.end()));
  } else {
    std::fprintf(stderr,
                 "usage: pdb_driver [options] write PLAN FILE | modify FILE OPERATION... | dump FILE"
                 " | splice OUT MODEL SOURCE RUN...\n");
  }
  KOBL_StopAll();
  PLAT_Shutdown();
  return status;
}
