// Several devices that share one storage card: each device is a data
// folder of its own, the card one folder for all of them, and a test moves
// between devices by starting the file layer again on the other folder.
// The program file carries the shipped strings and alerts; alerts are
// answered by name from a table and remembered with their messages.
// Databases are written and read as files from the documented layout
// alone, independently of the library.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accounts.h"
#include "big_endian_bytes.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "file_fixture.h"
#include "history/log.h"
#include "log_fixture.h"
#include "machine/memory.h"
#include "machine/timesecs.h"
#include "platform_start.h"
#include "prefs.h"
#include "source.h"
#include "stream.h"
#include "sync/sync.h"
#include "utils/cardsync.h"

namespace synctest {

namespace fs = std::filesystem;

inline std::string BigText(uint32_t value, int width) {
  std::string bytes(size_t(width), '\0');
  PutBig(bytes, 0, value, width);
  return bytes;
}

// A record database as the layout describes it. Attributes are in the
// file's bit positions (0x0008 backup, 0x0001 resource).
struct PdbRecord {
  std::string data;
  uint8_t attributes = 0;
  uint32_t uniqueId = 0;
  bool operator==(const PdbRecord&) const = default;
};

struct Pdb {
  std::string name = "Test";
  uint16_t attributes = 0x0008;
  std::string type = "CsL2";
  std::string creator = "Qlmr";
  std::string between;  // bytes between the record list and the first record (after the two fillers)
  uint32_t appInfoAt = 0;
  std::vector<PdbRecord> records;
};

inline std::string PdbBytes(const Pdb& pdb) {
  const size_t listEnd = 78 + 8 * pdb.records.size();
  std::string bytes(listEnd + 2, '\0');
  bytes.replace(0, std::min<size_t>(pdb.name.size(), 31), pdb.name.substr(0, 31));
  PutBig(bytes, 32, pdb.attributes, 2);
  PutBig(bytes, 52, pdb.appInfoAt, 4);
  bytes.replace(60, 4, (pdb.type + "    ").substr(0, 4));
  bytes.replace(64, 4, (pdb.creator + "    ").substr(0, 4));
  PutBig(bytes, 76, uint32_t(pdb.records.size()), 2);
  bytes += pdb.between;
  for (size_t i = 0; i < pdb.records.size(); ++i) {
    PutBig(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    bytes[78 + 8 * i + 4] = char(pdb.records[i].attributes);
    PutBig(bytes, 78 + 8 * i + 5, pdb.records[i].uniqueId, 3);
    bytes += pdb.records[i].data;
  }
  return bytes;
}

// False for anything that is not a whole record database.
inline bool PdbParse(const std::string& bytes, Pdb* out) {
  if (bytes.size() < 80) return false;
  Pdb pdb;
  pdb.name = bytes.substr(0, bytes.find('\0') < 32 ? bytes.find('\0') : 32);
  pdb.attributes = uint16_t(GetBig(bytes, 32, 2));
  pdb.appInfoAt = GetBig(bytes, 52, 4);
  pdb.type = bytes.substr(60, 4);
  pdb.creator = bytes.substr(64, 4);
  const size_t count = GetBig(bytes, 76, 2);
  const size_t listEnd = 78 + 8 * count;
  if (listEnd + 2 > bytes.size()) return false;
  const size_t first = count ? GetBig(bytes, 78, 4) : bytes.size();
  if (first < listEnd + 2 || first > bytes.size()) return false;
  pdb.between = bytes.substr(listEnd + 2, first - listEnd - 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    const size_t end = i + 1 < count ? GetBig(bytes, 78 + 8 * (i + 1), 4) : bytes.size();
    if (offset > end || end > bytes.size()) return false;
    pdb.records.push_back(
        PdbRecord{bytes.substr(offset, end - offset), uint8_t(bytes[78 + 8 * i + 4]), GetBig(bytes, 78 + 8 * i + 5, 3)});
  }
  *out = pdb;
  return true;
}

// Files as bytes, read and written as the file layer's tests do.
inline constexpr auto& ReadFile = FileTestBase::ReadFile;
inline constexpr auto& WriteFile = FileTestBase::WriteFile;

// The records of a database file; none for a missing or damaged one.
inline std::vector<std::string> RecordsIn(const fs::path& path) {
  Pdb pdb;
  std::vector<std::string> records;
  if (!PdbParse(ReadFile(path), &pdb)) return records;
  for (const PdbRecord& record : pdb.records) records.push_back(record.data);
  return records;
}

// A stand-in for the code, then the stream of the shipped strings and
// alerts.
inline const std::string& ShippedProgram() {
  static const std::string program = [] {
    const fs::path resources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
    const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
    std::vector<rescomp::Resource> compiled;
    for (const char* source : {"alerts.res", "strings.res"}) {
      std::vector<rescomp::Resource> more = rescomp::CompileSourceFile((resources / source).string(), settings);
      compiled.insert(compiled.end(), more.begin(), more.end());
    }
    std::string file =
        "\x7F"
        "ELF program code";
    const rescomp::Bytes stream = rescomp::AssembleStream(std::move(compiled), settings, uint32_t(file.size()));
    file.append(stream.begin(), stream.end());
    return file;
  }();
  return program;
}

// What the presenter saw, and how it answers: by alert name, else the
// first button.
struct ShownAlert {
  std::string name;
  std::string message;
  int32_t button;
};

struct AlertBook {
  std::vector<ShownAlert> shown;
  std::map<std::string, int32_t> answers;

  std::string Names() const {
    std::string names;
    for (const ShownAlert& alert : shown) names += (names.empty() ? "" : " ") + alert.name;
    return names;
  }
  std::string Last() const { return shown.empty() ? "" : shown.back().message; }
};

inline AlertBook& Alerts() {
  static AlertBook book;
  return book;
}

using logtest::CodeText;

inline int32_t AnswerAlert(void*, const ResAlert& alert) {
  AlertBook& book = Alerts();
  const auto answer = book.answers.find(CodeText(alert.name));
  const int32_t button = answer == book.answers.end() ? 0 : answer->second;
  book.shown.push_back(ShownAlert{CodeText(alert.name), alert.message, button});
  return button;
}

using logtest::CalendarOf;

// A sync user name database as the program writes one.
inline std::string SyncIdDatabase(const std::string& name) {
  Pdb pdb;
  pdb.name = "Quillometer_SyncID";
  pdb.type = "CsID";
  std::string record = "DBLK????" + name;
  record.resize(41, '\0');
  pdb.records.push_back(PdbRecord{record});
  return PdbBytes(pdb);
}

// A sync time database: the time of the last sync, and in my copy of
// another user's files the start of my merge of them.
inline std::string TimeDatabase(TimeSecs first, TimeSecs second = 0) {
  Pdb pdb;
  pdb.name = "Quillometer_SyncTime";
  pdb.type = "CsTm";
  pdb.records.push_back(PdbRecord{BigText(first, 4) + BigText(second, 4)});
  return PdbBytes(pdb);
}

// ---------------------------------------------------------------------------
// The engine's own tests sync databases of records "KEY/VERSION": the key
// orders them, and two records with one key are versions of one item.

inline std::string TextOf(const DbRecord* record) {
  return record && record->data ? std::string(reinterpret_cast<const char*>(record->data), size_t(record->length))
                                : std::string();
}

inline std::string KeyOf(const std::string& text) { return text.substr(0, text.find('/')); }

inline int32_t CompareKeys(const DbRecord* a, const DbRecord* b, uintptr_t) {
  const int order = KeyOf(TextOf(a)).compare(KeyOf(TextOf(b)));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

inline std::string RecordText(FileRef* database, int32_t index) {
  if (!database || index < 0 || index >= DB_NumRecords(database)) return "?";
  std::string text(size_t(std::max(DB_RecordSize(database, uint16_t(index)), 0)), '\0');
  if (!text.empty()) DB_ReadRecord(database, uint16_t(index), 0, int32_t(text.size()), text.data());
  return text;
}

inline int32_t SameKey(FileRef* database, FileRef* other, int32_t index, int32_t otherIndex, uintptr_t) {
  return KeyOf(RecordText(database, index)) == KeyOf(RecordText(other, otherIndex)) ? 1 : 0;
}

// Every question the engine asks, as "CODE user record", and the answers
// by code (0 unless told).
struct Questions {
  std::vector<std::string> asked;
  std::map<std::string, FourCharCode> answers;

  std::string Asked() const {
    std::string text;
    for (const std::string& question : asked) text += (text.empty() ? "" : ", ") + question;
    return text;
  }
};

inline Questions& Asked() {
  static Questions questions;
  return questions;
}

inline FourCharCode DecideByScript(FourCharCode code, FileRef* database, int32_t index, FileRef*, int32_t, const char*,
                                   const char* user, uintptr_t) {
  Questions& questions = Asked();
  const std::string name = CodeText(code);
  std::string question = name + (user && *user ? std::string(" ") + user : "");
  if (index >= 0) question += " " + RecordText(database, index);
  questions.asked.push_back(question);
  const auto answer = questions.answers.find(name);
  return answer == questions.answers.end() ? 0 : answer->second;
}

// The import callback of the engine's tests: takes every file offered,
// with type 'Imp '.
inline std::vector<std::string>& Offered() {
  static std::vector<std::string> offered;
  return offered;
}

inline int16_t ImportEverything(VolumeIndex, const char*, const char* fileName, const char* user, uintptr_t,
                                FourCharCode* type) {
  Offered().push_back(std::string(fileName) + " from " + user);
  *type = FCC("Imp ");
  return 0;
}

inline std::vector<PdbRecord> Records(const std::vector<std::string>& texts) {
  std::vector<PdbRecord> records;
  for (const std::string& text : texts) records.push_back(PdbRecord{text});
  return records;
}

// The texts of a database's records, comma-separated.
inline std::string Listed(const fs::path& path) {
  std::string text;
  for (const std::string& record : RecordsIn(path)) text += (text.empty() ? "" : ",") + record;
  return text;
}

// The lines of the running account, without the empty ones.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What one run of the engine did.
struct EngineRun {
  ErrCode opened = ERR_FAILED;
  std::vector<int16_t> results;
  int32_t added = 0, removed = 0, updated = 0, processed = 0, skipped = 0, imported = 0;
  std::vector<std::string> account;  // the running account, when the device runs --verbose
};

// Where the devices and the card live: in memory when the system keeps a
// folder there. Every change to a database and every copy on the card is
// flushed to storage, which on a disk costs the sync tests many times the
// merges they are about.
inline fs::path ScratchParent() {
  const fs::path memory = "/dev/shm";
  std::error_code error;
  return fs::is_directory(memory, error) && access(memory.c_str(), W_OK | X_OK) == 0 ? memory
                                                                                     : fs::temp_directory_path();
}

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (ScratchParent() / "qlm-sync-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(Card());
    WriteFile(ProgramFile(), ShippedProgram());
    ASSERT_EQ(KOBL_Start(KOBL_MEMORY | KOBL_DEBUG), ERR_NONE);
    Alerts() = AlertBook{};
    Asked() = Questions{};
    Offered().clear();
    now_ = TIME_Join(3, 10, 2026, 9, 0, 0);
  }

  void TearDown() override {
    presenter_.reset();
    KOBL_Stop(KOBL_FILES);
    EXPECT_EQ(MEM_BlockCount(), 0u) << "blocks left behind";
    KOBL_StopAll();
    PLAT_InitHeadless();
    fs::remove_all(root_);
  }

  // Goes to the device (a new one gets the sync user name of its own
  // name): the library runs on its data folder, with default preferences
  // that sync to the card in smart mode.
  void Use(const std::string& device, const std::vector<std::string>& more = {}) {
    KOBL_Stop(KOBL_FILES);
    device_ = device;
    std::vector<std::string> options = {
        "--data", (root_ / device).string(), "--documents", (root_ / "documents").string(), "--card", Card().string()};
    options.insert(options.end(), more.begin(), more.end());
    ASSERT_EQ(StartPlatform(options), -1);
    PLAT_ProgramFileSet(ProgramFile().c_str());
    PLAT_ClockSet(CalendarOf(now_));
    if (!fs::exists(Folder(device) / "Quillometer_SyncID.PDB")) {
      WriteFile(Folder(device) / "Quillometer_SyncID.PDB", SyncIdDatabase(device));
    }
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
    presenter_.emplace(ResAlertPresenter{AnswerAlert, nullptr});
    APP_PrefsReset(480);
    AppPrefs& prefs = APP_Prefs();
    prefs.currentIdentity = 0;
    prefs.syncTarget = prefs.autoSyncTarget = 2;
    prefs.syncMode = prefs.autoSyncMode = SYNC_SMART;
    ACCT_CacheFlush();
  }

  void Advance(TimeSecs seconds) {
    now_ += seconds;
    PLAT_ClockSet(CalendarOf(now_));
  }

  // A manual sync of the current device a minute later, with the prompts
  // answered from the table.
  int16_t Sync(int16_t mode = SYNC_SMART, bool force = false) {
    Advance(60);
    APP_Prefs().syncMode = mode;
    APP_Prefs().syncForce = force ? 1 : 0;
    Alerts().shown.clear();
    return SYNC_Run(SYNC_MANUAL);
  }

  // The program's own data, changed as its screens change it.
  uint32_t AddAccount(const char* name) {
    Advance(5);
    return ACCT_Add(name, nullptr, nullptr, 0, 0, 0, nullptr, 0);
  }

  int32_t IndexOf(const std::string& name) const {
    for (int32_t index = 0; index < ACCT_Count(); ++index) {
      char found[ACCT_NAME_SIZE] = "";
      ACCT_Read(index, nullptr, found, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (name == found) return index;
    }
    return -1;
  }

  // A tap on the account's button an hour later.
  void Tap(const std::string& name) {
    Advance(3600);
    ASSERT_NE(LOG_ChangeActivity(IndexOf(name), true), 0u) << name;
  }

  // The hourly rate of the account, changed as the account editor would.
  void ChangeRate(const std::string& name, uint32_t magnitude) {
    FileRef* file = nullptr;
    ASSERT_EQ(ACCT_Open(&file), 0);
    const uint8_t rate[4] = {uint8_t(magnitude >> 24), uint8_t(magnitude >> 16), uint8_t(magnitude >> 8),
                             uint8_t(magnitude)};
    ASSERT_EQ(DB_WriteRecord(file, uint16_t(IndexOf(name)), 40, 4, rate), ERR_NONE);
    FILE_Close(&file);
    ACCT_CacheFlush();
  }

  // A test database in the current device's program folder.
  void WriteLocal(const std::string& file, const std::vector<std::string>& texts) const {
    Pdb pdb;
    pdb.name = file.substr(0, file.find('.'));
    pdb.type = "Test";
    pdb.records = Records(texts);
    WriteFile(Here() / file, PdbBytes(pdb));
  }

  // One engine run on the current device over the test databases named
  // (in the program folder, a minute later), syncing to the card.
  EngineRun RunEngine(const std::vector<std::string>& files, FourCharCode closeType = FCC("Hist"),
                      CardSyncImportFn import = ImportEverything, bool matcher = true) {
    Advance(60);
    EngineRun run;
    testing::internal::CaptureStderr();
    CardSyncRun* sync = nullptr;
    run.opened = CARDSYNC_Open(&sync, 0, "!/CARDSYNC/", device_.c_str(), "Quillometer_SyncTime", "Storage Card\n2");
    for (const std::string& file : files) {
      if (!sync) break;
      run.results.push_back(
          CARDSYNC_SyncFileTags(sync, 0, "!", file.c_str(), &run.added, &run.removed, &run.updated, &run.processed,
                                &run.skipped, CARDSYNC_TagName("Tests"), CARDSYNC_TagCompare(CompareKeys),
                                CARDSYNC_TagMatch(matcher ? SameKey : nullptr), CARDSYNC_TagDecide(DecideByScript)));
    }
    if (sync) CARDSYNC_Close(&sync, 0, "!", closeType, FCC("Qlmr"), import, 0, &run.imported);
    run.account = Lines(testing::internal::GetCapturedStderr());
    return run;
  }

  fs::path ProgramFile() const { return root_ / "bin" / "quillometer"; }
  fs::path Folder(const std::string& device) const { return root_ / device / "quillometer"; }
  fs::path Here() const { return Folder(device_); }
  fs::path Card() const { return root_ / "card"; }
  fs::path SyncRoot() const { return Card() / "CARDSYNC"; }

  fs::path root_;
  std::string device_;
  TimeSecs now_ = 0;
  std::optional<ResAlertPresenterScope> presenter_;
};

}  // namespace synctest
