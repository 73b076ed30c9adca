// A card of any files, merged into a sound local database by the card sync
// engine: the other devices' exports, my last export, my copies of their
// exports and every sync time record are bytes from the input, as are the
// order of the records (the account and log comparators of the program, or
// the bytes' own), the answers to the engine's questions and whether it
// imports what it is offered.
//
// The input: a control part, then files, each part beginning with the
// marker "%QLMFILE". Control: the kind of database, the flags, then the
// answers, taken in turn for every question. A file part: its slot (one of
// kSlots, the byte modulo their count), for the slots with a name from the
// card the name and a line feed, then its bytes.
//
// After each run (and a second run when the flags ask for one) the local
// database still passes DB_Check, is as sorted as it was, holds as many
// records as the counts say and only records it held or a device exported;
// the other devices' files are byte for byte as they were, nothing is left
// under a scratch name, and nothing is created outside the sync root and
// the local folder. Nothing leaks.
#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounts.h"
#include "file/dbcheck.h"
#include "fuzz_support.h"
#include "history/log.h"
#include "sync/syncanswer.h"
#include "utils/cardsync.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = "%QLMFILE";
constexpr char kMe[] = "alpha";
constexpr char kTimeName[] = "Quillometer_SyncTime";
constexpr char kImported[] = "Other.PDB";
constexpr FourCharCode kCreator = FCC("Qlmr");
constexpr FourCharCode kArchiveType = FCC("Hist");

// The record orders a merge may run on.
struct Kind {
  const char* fileName;
  DbCompareFn compare;
  CardSyncMatchFn match;
  FourCharCode type;
};
constexpr std::array<Kind, 3> kKinds = {{
    {"Quillometer_Accounts.PDB", ACCT_CompareNames, SYNC_SameAccount, FCC("Acct")},
    {"Quillometer_History.PDB", LOG_CompareStart, nullptr, FCC("Hist")},
    {"Test.PDB", nullptr, nullptr, FCC("Test")},
}};

// Where a file of the input goes: the local folder, or a folder of the
// sync root; "*" stands for the database's file name, "@" for the name the
// part gives.
struct Slot {
  bool local;
  const char* folder;
  const char* name;
};
constexpr std::array<Slot, 18> kSlots = {{
    {true, "", "*"},
    {false, "bravo/", "*"},                            // an export
    {false, "bravo/", "Quillometer_SyncTime.PDB"},     // its sync time
    {false, "alpha/bravo/", "*"},                      // my copy of it
    {false, "alpha/bravo/", "Quillometer_SyncTime.PDB"},
    {false, "alpha/", "*"},                            // my last export
    {false, "alpha/", "Quillometer_SyncTime.PDB"},
    {false, "bravo/alpha/", "*"},                      // my first copy for bravo
    {false, "bravo/", kImported},                      // offered for import
    {false, "alpha/", "Gone.PDB"},                     // an export of a database I no longer have
    {false, "charlie/", "*"},
    {false, "charlie/", "Quillometer_SyncTime.PDB"},
    {false, "alpha/charlie/", "*"},
    {false, "alpha/charlie/", "Quillometer_SyncTime.PDB"},
    {false, "bravo/", "@"},  // a file of any name in another device's folder
    {false, "alpha/", "@"},  // and in mine
    {false, "@", "*"},       // a device folder of any name
    {false, "@", "Quillometer_SyncTime.PDB"},
}};

enum Flags : uint8_t {
  kTwoRuns = 0x01,
  kAsks = 0x02,      // a decision callback; without one the defaults stand
  kImports = 0x04,   // the import callback takes every file it is offered
  kNoArchive = 0x08, // the close without archive and imports, as before exit
  kProgress = 0x10,
};

std::string LocalFolder() { return FuzzFolder() + "/data/program/"; }
std::string SyncRoot() { return FuzzFolder() + "/card/CARDSYNC/"; }

std::string ContentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the input whose path runs into another file of it (a file
// where a folder belongs, or the other way round) is left out.
void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (fs::is_directory(path, error)) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

// Every file below the folder, by path below it, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ContentsOf(entry.path());
  }
  return files;
}

struct CardFile {
  std::string name;  // for the slots that take one
  std::string_view bytes;
};

// The input taken apart.
struct Scenario {
  const Kind* kind = &kKinds[0];
  uint8_t flags = 0;
  std::string answers;
  std::map<size_t, CardFile> files;  // by slot
};

bool TakesName(const Slot& slot) { return slot.folder[0] == '@' || slot.name[0] == '@'; }

// A name this file system can hold as one entry of a folder.
bool IsEntryName(std::string_view name) {
  return !name.empty() && name.size() <= 100 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A file part; one whose name cannot be made here is left out.
void TakeFile(std::string_view part, Scenario* scenario) {
  const size_t slot = uint8_t(part[0]) % kSlots.size();
  CardFile file{"", part.substr(1)};
  if (TakesName(kSlots[slot])) {
    const size_t end = file.bytes.find('\n');
    if (end == std::string_view::npos || !IsEntryName(file.bytes.substr(0, end))) return;
    file.name = std::string(file.bytes.substr(0, end));
    file.bytes = file.bytes.substr(end + 1);
  }
  scenario->files[slot] = file;
}

Scenario Parse(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t next = input.find(kMarker, at);
    parts.push_back(input.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
    if (next == std::string_view::npos) break;
    at = next + kMarker.size();
  }
  Scenario scenario;
  const std::string_view control = parts[0];
  if (!control.empty()) scenario.kind = &kKinds[uint8_t(control[0]) % kKinds.size()];
  if (control.size() > 1) scenario.flags = uint8_t(control[1]);
  if (control.size() > 2) scenario.answers = std::string(control.substr(2));
  for (size_t k = 1; k < parts.size(); ++k) {
    if (!parts[k].empty()) TakeFile(parts[k], &scenario);
  }
  return scenario;
}

fs::path PathOf(const Slot& slot, const CardFile& file, const Kind& kind) {
  const std::string slotName = slot.name;
  const std::string name = slotName == "*" ? kind.fileName : slotName == "@" ? file.name : slotName;
  const std::string folder = slot.folder[0] == '@' ? file.name + "/" : slot.folder;
  return fs::path(slot.local ? LocalFolder() : SyncRoot() + folder) / name;
}

// ---------------------------------------------------------------------------
// The local database as the library reads it

FileRef* OpenDatabase(const char* name, const std::string& folder) {
  FileRef* file = nullptr;
  const std::string directory = ":" + folder;
  if (FILE_Open(&file, 0, directory.c_str(), name, FILE_MODE_READ) != ERR_NONE) return nullptr;
  return file;
}

bool IsSound(const char* name, const std::string& folder = LocalFolder()) {
  FileRef* file = OpenDatabase(name, folder);
  if (!file) return false;
  char fault[160];
  const bool sound = DB_Check(file, fault, sizeof fault) == ERR_NONE && DB_Identify(file) == DB_KIND_PALM;
  FILE_Close(&file);
  return sound;
}

// The records of a sound database; none for any other file.
std::vector<std::string> RecordsOf(const char* name, const std::string& folder = LocalFolder()) {
  std::vector<std::string> records;
  if (!IsSound(name, folder)) return records;
  FileRef* file = OpenDatabase(name, folder);
  if (!file) return records;
  for (uint16_t index = 0; index < DB_NumRecords(file); ++index) {
    std::string bytes(size_t(std::max(DB_RecordSize(file, index), 0)), '\0');
    if (!bytes.empty() && DB_ReadRecord(file, index, 0, int32_t(bytes.size()), bytes.data()) != ERR_NONE) std::abort();
    records.push_back(bytes);
  }
  FILE_Close(&file);
  return records;
}

bool Sorted(const Kind& kind, const std::vector<std::string>& records) {
  const DbCompareFn compare = kind.compare;
  for (size_t i = 1; i < records.size(); ++i) {
    std::string a = records[i - 1], b = records[i];
    const DbRecord left{nullptr, 0, 0, 0, int32_t(a.size()), nullptr, false, reinterpret_cast<uint8_t*>(a.data()), false};
    const DbRecord right{nullptr, 0, 0, 0, int32_t(b.size()), nullptr, false, reinterpret_cast<uint8_t*>(b.data()), false};
    if (compare ? compare(&left, &right, 0) > 0 : a > b) return false;
  }
  return true;
}

// A small sound database of the kind, for an input whose own is not one.
std::string BuiltInDatabase(const Kind& kind) {
  std::string bytes(80, '\0');
  std::memcpy(bytes.data(), "Local", 5);
  for (int i = 0; i < 4; ++i) {
    bytes[60 + i] = char(kind.type >> (24 - 8 * i));
    bytes[64 + i] = char(kCreator >> (24 - 8 * i));
  }
  return bytes;
}

// ---------------------------------------------------------------------------
// The engine's callbacks

struct Answers {
  const Scenario* scenario;
  size_t next;
  std::set<std::string> imported;  // the local names the import callback took
};

bool ValidPlace(FileRef* database, int32_t index) {
  return database ? index >= 0 && index < DB_NumRecords(database) && DB_RecordSize(database, uint16_t(index)) >= 0
                  : index == -1;
}

FourCharCode Decide(FourCharCode code, FileRef* database, int32_t index, FileRef* otherDatabase, int32_t otherIndex,
                    const char*, const char* userName, uintptr_t data) {
  const bool aboutRecords = code != CARDSYNC_FILE && code != CARDSYNC_USER;
  if (aboutRecords ? !database || !ValidPlace(database, index) || !ValidPlace(otherDatabase, otherIndex)
                   : index != -1) {
    std::abort();
  }
  if (aboutRecords && (std::string_view(userName) == kMe || !fs::is_directory(SyncRoot() + userName))) std::abort();
  Answers& answers = *reinterpret_cast<Answers*>(data);
  const std::string& script = answers.scenario->answers;
  const uint8_t pick = script.empty() ? 0 : uint8_t(script[answers.next++ % script.size()]);
  const FourCharCode choices[] = {0, code, CARDSYNC_ALL, CARDSYNC_NONE, CARDSYNC_CANCEL, CARDSYNC_USER};
  return choices[pick % std::size(choices)];
}

int16_t Import(VolumeIndex, const char*, const char* fileName, const char*, uintptr_t data, FourCharCode* type) {
  Answers& answers = *reinterpret_cast<Answers*>(data);
  if (!(answers.scenario->flags & kImports)) return -1;
  answers.imported.insert(fileName);
  *type = answers.scenario->kind->type;
  return 0;
}

void Progress(int32_t total, int32_t done, const char*, uintptr_t) {
  if (done < 0 || done > total) std::abort();
}

struct RunCounts {
  int32_t added = 0, removed = 0, updated = 0, processed = 0, skipped = 0, imported = 0;
};

RunCounts RunEngine(const Scenario& scenario, Answers* answers) {
  RunCounts counts;
  CardSyncRun* run = nullptr;
  if (CARDSYNC_Open(&run, 2, "!/CARDSYNC/", kMe, kTimeName, "Storage Card\n2") != ERR_NONE) std::abort();
  const Kind& kind = *scenario.kind;
  const CardSyncProgress progress{Progress, 0};
  const uintptr_t data = reinterpret_cast<uintptr_t>(answers);
  CARDSYNC_SyncFileTags(run, 0, "!", kind.fileName, &counts.added, &counts.removed, &counts.updated, &counts.processed,
                        &counts.skipped, CARDSYNC_TagName("Fuzzed"), CARDSYNC_TagCompare(kind.compare),
                        CARDSYNC_TagMatch(kind.match),
                        CARDSYNC_TagDecide((scenario.flags & kAsks) ? Decide : nullptr), CARDSYNC_TagData(data),
                        CARDSYNC_TagProgress((scenario.flags & kProgress) ? &progress : nullptr));
  const FourCharCode archive = (scenario.flags & kNoArchive) ? 0 : kArchiveType;
  if (CARDSYNC_Close(&run, 0, "!", archive, kCreator, Import, data, &counts.imported) != ERR_NONE || run) std::abort();
  return counts;
}

// ---------------------------------------------------------------------------
// What must hold after a run

// The other devices' folders: what the input put there stays, and the
// engine writes only the first copies it places for me.
void CheckOtherDevices(const std::map<std::string, std::string>& before) {
  for (const auto& [path, bytes] : FilesBelow(SyncRoot())) {
    const bool mine = path.rfind(std::string(kMe) + "/", 0) == 0;
    const bool placedForMe = path.find(std::string("/") + kMe + "/") != std::string::npos;
    const auto was = before.find(path);
    if (was != before.end() ? !mine && was->second != bytes : !mine && !placedForMe) std::abort();
  }
  const std::map<std::string, std::string> after = FilesBelow(SyncRoot());
  for (const auto& [path, bytes] : before) {
    if (path.rfind(std::string(kMe) + "/", 0) != 0 && !after.count(path)) std::abort();
  }
}

void CheckNothingElse(const Kind& kind, const std::set<std::string>& imported) {
  const std::set<std::string> top = NamesIn(FuzzFolder());
  const std::set<std::string> allowed = {"data", "documents", "card", "program"};
  if (!std::includes(allowed.begin(), allowed.end(), top.begin(), top.end())) std::abort();
  if (NamesIn(FuzzFolder() + "/data") != std::set<std::string>{"program"}) std::abort();
  if (!NamesIn(FuzzFolder() + "/documents").empty()) std::abort();
  if (NamesIn(FuzzFolder() + "/card") != std::set<std::string>{"CARDSYNC"}) std::abort();
  std::set<std::string> allowedHere = imported;
  allowedHere.insert(kind.fileName);
  const std::set<std::string> local = NamesIn(LocalFolder());
  if (!local.count(kind.fileName) || !std::includes(allowedHere.begin(), allowedHere.end(), local.begin(), local.end())) {
    std::abort();
  }
  for (const std::string& name : local) {
    if (!IsSound(name.c_str())) std::abort();
  }
}

void CheckLocal(const Kind& kind, const std::vector<std::string>& before, bool wasSorted, const RunCounts& counts,
                const std::set<std::string>& known) {
  if (!IsSound(kind.fileName)) std::abort();
  const std::vector<std::string> after = RecordsOf(kind.fileName);
  if (int64_t(after.size()) != int64_t(before.size()) + counts.added - counts.removed) std::abort();
  if (wasSorted && !Sorted(kind, after)) std::abort();
  for (const std::string& record : after) {
    if (!known.count(record)) std::abort();
  }
}

// The records the local database may come to hold: its own and those of
// every other device's export.
std::set<std::string> KnownRecords(const Kind& kind, const std::vector<std::string>& local) {
  std::set<std::string> known(local.begin(), local.end());
  for (const std::string& device : NamesIn(SyncRoot())) {
    if (device == kMe) continue;
    for (const std::string& record : RecordsOf(kind.fileName, SyncRoot() + device + "/")) known.insert(record);
  }
  return known;
}

void PlaceFiles(const Scenario& scenario) {
  const Kind& kind = *scenario.kind;
  for (const auto& [slot, file] : scenario.files) WriteBytes(PathOf(kSlots[slot], file, kind), file.bytes);
  if (!IsSound(kind.fileName)) WriteBytes(PathOf(kSlots[0], CardFile{}, kind), BuiltInDatabase(kind));
}

// The sync runs at a fixed moment, a second run a minute later.
void SetClock() { PLAT_ClockSet(PlatCalendar{2026, 3, 2, 10, 9, 0, 0, 0}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartLibraryOnce();
  FuzzEmptyFolder(FuzzFolder() + "/card");
  FuzzEmptyFolder(LocalFolder());
  SetClock();
  const Scenario scenario = Parse(data, size);
  const Kind& kind = *scenario.kind;
  const uint32_t blocksBefore = MEM_BlockCount();

  PlaceFiles(scenario);
  const std::map<std::string, std::string> card = FilesBelow(SyncRoot());
  std::vector<std::string> local = RecordsOf(kind.fileName);
  const bool sorted = Sorted(kind, local);
  const std::set<std::string> known = KnownRecords(kind, local);
  Answers answers{&scenario, 0, {}};
  for (int run = 0; run < ((scenario.flags & kTwoRuns) ? 2 : 1); ++run) {
    if (run > 0) PLAT_ClockAdvance(60 * 1000);
    const RunCounts counts = RunEngine(scenario, &answers);
    CheckLocal(kind, local, sorted, counts, known);
    CheckOtherDevices(card);
    if (counts.imported > int32_t(answers.imported.size())) std::abort();
    CheckNothingElse(kind, answers.imported);
    local = RecordsOf(kind.fileName);
  }
  if (MEM_BlockCount() != blocksBefore) std::abort();
  return 0;
}
