// The children of the kill test: each starts the library as qlm does (the
// platform on the given folders and clock, memory, debug output, the file
// layer on the real program file, the preferences as the program loads
// them), then does one thing through the program's own routines and
// reports it on its pipe.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "accounts.h"
#include "app.h"
#include "crashdriver.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "file/dbcheck.h"
#include "file/fileio.h"
#include "graphics/library.h"
#include "history/log.h"
#include "history/logbackup.h"
#include "history/logeditor.h"
#include "history/quicklist.h"
#include "machine/timesecs.h"
#include "plat/platform.h"
#include "prefs.h"
#include "sync/sync.h"

namespace crash {
namespace {

namespace fs = std::filesystem;

// The index given to the file layer and the root folder given to CheckVolume must name the same
// place: files are found by walking the root and then opened through the volume.
constexpr VolumeIndex kDataVolume = 0;
constexpr VolumeIndex kCardVolume = 2;
// Folder below the data root that the file layer reaches as "!". CheckVolume cuts this name off
// the front of a file's folder before it opens the file.
constexpr char kProgramFolderName[] = "quillometer";
constexpr uint16_t kFaultSize = 160;

// Writes straight to the descriptor, with no stdio buffer, so a line already sent is still in the
// pipe when the child is killed right after it. A write may take only part of the text, hence the
// loop; an error or a count of 0 ends it and the rest of the line is dropped.
void Send(int report, const std::string& line) {
  const std::string text = line + "\n";
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(report, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += size_t(n);
  }
}

// Exit status 2 sets a failed start or set-up apart from the 0 of End. _exit runs no destructors
// and no atexit handlers.
[[noreturn]] void Fail(int report, const std::string& reason) {
  Send(report, "E\t" + reason);
  _exit(2);
}

// An empty line sends nothing, which RunCheck uses because its reports have already gone out one
// by one.
[[noreturn]] void End(int report, const std::string& line) {
  if (!line.empty()) Send(report, line);
  _exit(0);
}

// The steady clock never runs backwards, so a change of the wall clock cannot distort the
// duration.
int64_t MicrosSince(std::chrono::steady_clock::time_point began) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count();
}

// Every question gets its first button: Continue, OK, Import.
int32_t FirstButton(void*, const ResAlert&) { return 0; }

// Returns only with the library running, since each failed step ends the child through Fail. The
// folders and the program file must be set before KOBL_Start, and the Run functions call this
// before anything else that touches the data.
void StartLibrary(const Start& start, int report) {
  // argv points into these strings, so the vector must neither grow nor go away while argv is in
  // use. It holds 7 entries; argv gets an eighth, the closing null, which the count passed to
  // PLAT_InitTool leaves out.
  std::vector<std::string> options = {"quillometer", "--data", start.tree.data, "--card", start.tree.card,
                                      "--now",       start.now};
  std::vector<char*> argv;
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(nullptr);
  int next = 0;
  // -1 is the one result taken as success here; any other ends the child with an "E" line.
  if (PLAT_InitTool(int(options.size()), argv.data(), &next) != -1) Fail(report, "the platform refused the options");
  PLAT_ProgramFileSet(start.program.c_str());
  if (KOBL_Start(KOBL_DATA) != ERR_NONE) {
    Fail(report, "the library does not start on " + start.program);
  }
  // The child is killed, never stopped: its answers stay for its life.
  RES_AlertPresenterInstall({FirstButton, nullptr});
  // Loaded first and overridden afterwards: the other way round, the stored preferences would
  // replace the values set below.
  AppLoadPreferences();
  AppPrefs& prefs = APP_Prefs();
  prefs.currentIdentity = 0;
  // The last volume is the sync target: with three volumes that is index 2, the same as
  // kCardVolume.
  prefs.syncTarget = int16_t(FILE_VolumeCount() - 1);
  prefs.syncMode = SYNC_ACCEPT_ALL;
  prefs.syncForce = 1;
}

// The standard fixes the output of mt19937_64 for a given seed, while the results of its
// distribution classes are left to each library; plain modulo therefore keeps a seed's draws the
// same everywhere. Each draw moves the engine on, so adding, dropping or moving one changes what
// every later draw of that seed gives.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // From low to high, both included.
  int64_t Between(int64_t low, int64_t high) {
    // An empty or one-value range gives low without using up a draw. Callers rely on it when there
    // are no accounts: Between(0, -1) is 0 and Between(-1, -1) is -1.
    if (high <= low) return low;
    // Between(1, 3) with an engine output of 7 gives 1 + 7 % 3 = 2.
    return low + int64_t(engine_() % uint64_t(high - low + 1));
  }
  bool OneIn(int n) { return Between(1, n) == 1; }

 private:
  std::mt19937_64 engine_;
};

// Capitals and small letters are mixed, so plain byte order differs from the order NamesInOrder
// expects: by bytes "Bistro" comes before "acme", without regard to case after it.
const char* const kWords[] = {"acme",    "Bistro", "cafe",  "Delta",  "echo",  "Foxtrot", "garage", "Harbor",
                              "inn",     "Juniper", "kiosk", "Lumen",  "mill",  "Nimbus",  "orchard", "Pixel",
                              "quarry",  "Rowan",  "salon", "Tundra", "umber", "Vesta",   "wharf",  "Yarrow"};

std::string Word(Random& random) { return kWords[random.Between(0, std::size(kWords) - 1)]; }

// With 0 words the text is empty and nothing is drawn; SaveEntry uses this for entries without a
// note.
std::string Text(Random& random, int words) {
  std::string text;
  for (int k = 0; k < words; ++k) text += (k ? " " : "") + Word(random);
  return text;
}

// TIME_Split gives the weekday first, while PlatCalendar takes it between month and day, so the
// order of the arguments matters in both calls.
void SetClock(TimeSecs t) {
  int16_t weekday = 0, month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, &weekday, &month, &day, &year, &hour, &minute, &second);
  PLAT_ClockSet(PlatCalendar{uint16_t(year), uint16_t(month), uint16_t(weekday), uint16_t(day), uint16_t(hour),
                             uint16_t(minute), uint16_t(second), 0});
}

// The id starts at 0, and that is what the caller gets when the read leaves it untouched.
uint32_t AccountIdAt(int32_t index) {
  uint32_t id = 0;
  ACCT_Read(index, &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return id;
}

uint32_t RandomAccountId(Random& random) { return AccountIdAt(int32_t(random.Between(0, ACCT_Count() - 1))); }

// -1 when the log cannot be opened, which DeleteEntry's test for fewer than 1 record catches as
// well. The log is closed again before the count is returned.
int32_t LogCount() {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return -1;
  const int32_t count = DB_NumRecords(log);
  LOG_Close(&log);
  return count;
}

// ---------------------------------------------------------------------------
// The operations. Each draws what it does from the round's seed and the
// data as it finds it, so that the same round on a copy of the same data
// does the same; the text it returns says what it did and what came of it.

std::string AddAccount(Random& random) {
  // Numbers up to 999 on 24 words leave room for the same name to come up twice; the id in the
  // report shows what ACCT_Add made of it.
  const std::string name = Word(random) + " " + std::to_string(random.Between(1, 999));
  const std::string note = random.OneIn(3) ? Text(random, 3) : "";
  const auto category = int16_t(random.Between(0, 3));
  const uint32_t id = ACCT_Add(name.c_str(), nullptr, nullptr, 0, 0, 0, note.c_str(), category);
  return "add '" + name + "': " + std::to_string(id);
}

std::string Tap(Random& random) {
  // -1 is drawn as often as any one account: with 3 accounts the index is -1, 0, 1 or 2. With no
  // accounts it is -1.
  const int32_t index = int32_t(random.Between(-1, ACCT_Count() - 1));
  return "tap " + std::to_string(index) + ": " + std::to_string(LOG_ChangeActivity(index, true));
}

// An entry edited as the entry dialog saves it, then the log sorted as its
// caller sorts it.
std::string SaveEntry(Random& random) {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return "save: no log";
  const int32_t count = DB_NumRecords(log);
  if (count < 3) {
    LOG_Close(&log);
    return "save: too few records";
  }
  // The last record is never picked, because the entry's length is taken from the start of record
  // k + 1. With 3 records k is 0 or 1.
  const auto k = int32_t(random.Between(0, count - 2));
  LogEntry entry{};
  TimeSecs next = 0;
  LOG_ReadEntry(log, k, &entry, nullptr, 0);
  LOG_ReadTimes(log, k + 1, &next, nullptr);
  // A stop record carries no account of its own, so it is given a random one. Only then is that
  // extra number drawn.
  const uint32_t account = entry.accountId != LOG_STOP ? entry.accountId : RandomAccountId(random);
  // 60 seconds stand in when the next record does not start later, which keeps the span above
  // zero.
  const TimeSecs span = next > entry.startTime ? next - entry.startTime : 60;
  // The start moves later by at most half the span, and the end lies up to a full span after it,
  // so the edited entry can run into its successor. With a start of 1000 and the next at 1600 the
  // span is 600: the new start is 1000 to 1300 and the end at most 1900, 300 past the next start.
  const TimeSecs start = entry.startTime + TimeSecs(random.Between(0, span / 2));
  const TimeSecs end = start + TimeSecs(random.Between(0, span));
  const std::string note = Text(random, int(random.Between(0, 6)));
  LOG_EditorReset();
  int32_t at = -1;
  const int16_t saved = LOG_SaveEntry(log, k, account, start, end, note.c_str(), &at);
  // Stays ERR_NONE when the save fails and no sort is run, so the sort result in the report means
  // something only after a save of 0.
  ErrCode sorted = ERR_NONE;
  if (saved == 0) sorted = DB_Sort(log, LOG_CompareStart, 0);
  LOG_Close(&log);
  return "save " + std::to_string(k) + ": " + std::to_string(saved) + " at " + std::to_string(at) + ", sort " +
         std::to_string(sorted);
}

std::string DeleteEntry(Random& random) {
  const int32_t count = LogCount();
  if (count < 1) return "delete: empty log";
  const auto k = int32_t(random.Between(0, count - 1));
  return "delete " + std::to_string(k) + ": " + std::to_string(LOG_DeleteEntry(k));
}

std::string RestartLast(Random&) {
  LOG_RestartLast();
  return "restart: " + std::to_string(LogCount()) + " records";
}

// Every entry of one account given to another, as when two accounts
// become one.
std::string RemapAccount(Random& random) {
  // The two accounts are drawn independently and can be the same one.
  const uint32_t from = RandomAccountId(random), to = RandomAccountId(random);
  return "remap " + std::to_string(from) + " to " + std::to_string(to) + ": " +
         std::to_string(LOG_RemapAccount(from, to));
}

// Counts by walking the whole log. A record whose times cannot be read is left out, and a log that
// cannot be opened counts as 0.
int32_t EntriesOf(uint32_t accountId) {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return 0;
  int32_t entries = 0;
  for (int32_t index = 0; index < DB_NumRecords(log); ++index) {
    uint32_t found = 0;
    if (LOG_ReadTimes(log, index, nullptr, &found) == 0 && found == accountId) ++entries;
  }
  LOG_Close(&log);
  return entries;
}

// One deletion after another in one operation; an account with many
// entries is spared, so that the log keeps its size over a run.
std::string DeleteAccountEntries(Random& random) {
  // An account with exactly 40 entries is still cleared and one with 41 is spared. An account with
  // none goes through the deletion too.
  constexpr int32_t kMostEntries = 40;
  const uint32_t account = RandomAccountId(random);
  const int32_t entries = EntriesOf(account);
  if (entries > kMostEntries) return "delete entries of " + std::to_string(account) + ": spared, " +
                                     std::to_string(entries) + " entries";
  return "delete " + std::to_string(entries) + " entries of " + std::to_string(account) + ": " +
         std::to_string(LOG_DeleteAccountEntries(account));
}

// Days chosen so that the purge takes the oldest twentieth of the log, and
// nothing once the log has grown short.
std::string Purge(Random&) {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return "purge: no log";
  const int32_t count = DB_NumRecords(log);
  TimeSecs cut = 0;
  // The record a twentieth of the way in marks the cut: with 1000 records it is record 50, which
  // has 50 older ones ahead of it.
  LOG_ReadTimes(log, count / 20, &cut, nullptr);
  LOG_Close(&log);
  const TimeSecs now = TIME_Now();
  const TimeSecs today = TIME_Midnight(now);
  const TimeSecs cutDay = TIME_Midnight(cut);
  // Also makes sure that the subtraction below is of an earlier day from a later one, so the
  // number of days is at least 1.
  if (count < 300 || cutDay >= today) return "purge: kept, " + std::to_string(count) + " records";
  // Both times are midnights, so the purge works in whole days: a cut on the 1st seen from the
  // 10th gives 9. Records of the cut day itself share one date, which is why the share removed is
  // only roughly a twentieth.
  const auto days = uint16_t((today - cutDay) / TIME_SECONDS_PER_DAY);
  return "purge " + std::to_string(days) + " days: " + std::to_string(LOG_PurgeOlderThan(days));
}

std::string QuickList(Random& random) {
  const auto kind = random.OneIn(2) ? QLIST_NOTES : QLIST_CODES;
  std::string text;
  // 0 lines is a valid draw and hands QLIST_SetFromText an empty text.
  const int64_t lines = random.Between(0, 30);
  for (int64_t line = 0; line < lines; ++line) {
    if (kind == QLIST_CODES) {
      // A code is at most four letters in capitals: "garage" gives "GARA", and the shorter "inn"
      // gives "INN".
      std::string code = Word(random).substr(0, 4);
      for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
      text += code + " ";
    }
    text += Text(random, int(random.Between(1, 4))) + "\r\n";
  }
  return "quick list " + std::to_string(kind) + ": " + std::to_string(QLIST_SetFromText(kind, text.c_str()));
}

std::string Backup(Random&) { return std::string("backup: ") + (LOG_SaveBackups() ? "made" : "failed"); }

std::string Restore(Random&) { return std::string("restore: ") + (LOG_RestoreBackups() ? "made" : "failed"); }

std::string Sync(Random&) { return "sync: " + std::to_string(SYNC_RunAfterDialog()); }

// The switch has no default, so a compiler can warn when a new Operation lacks its case. A new one
// also needs a row in Operations(), or NameOf answers "?".
std::string Perform(Operation operation, Random& random) {
  switch (operation) {
    case Operation::kAccountAdd: return AddAccount(random);
    case Operation::kTap: return Tap(random);
    case Operation::kSaveEntry: return SaveEntry(random);
    case Operation::kDeleteEntry: return DeleteEntry(random);
    case Operation::kRestartLast: return RestartLast(random);
    case Operation::kRemapAccount: return RemapAccount(random);
    case Operation::kDeleteAccountEntries: return DeleteAccountEntries(random);
    case Operation::kPurge: return Purge(random);
    case Operation::kQuickList: return QuickList(random);
    case Operation::kBackup: return Backup(random);
    case Operation::kRestore: return Restore(random);
    case Operation::kSync: return Sync(random);
  }
  return "unknown operation";
}

// ---------------------------------------------------------------------------
// The check

std::string Hex(uint32_t value) {
  // Eight digits and the closing NUL take 9 of the 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Appends the lowest `width` bytes, highest first: 0x1234 in width 2 adds 0x12, then 0x34. Higher
// bits that do not fit the width are dropped.
void PutBig(std::string& bytes, uint32_t value, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += char(value >> shift);
}

// A shorter name first on a common prefix; ASCII letters without regard to
// their case, as the accounts are kept.
bool NamesInOrder(const std::string& a, const std::string& b) {
  // Digits compare as characters, not as numbers: "Delta 10" comes before "Delta 9" because '1' is
  // less than '9'.
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    const int x = std::tolower(static_cast<unsigned char>(a[k])), y = std::tolower(static_cast<unsigned char>(b[k]));
    if (x != y) return x < y;
  }
  // Equal names count as in order, so two accounts of the same name are no fault.
  return a.size() <= b.size();
}

// A log record begins with its start time, big-endian: the bytes 00 00 01 02 give 258. A record
// under four bytes counts as 0 and so shows up as out of order after any later start.
uint32_t StartOf(const std::string& record) {
  if (record.size() < 4) return 0;
  uint32_t start = 0;
  for (int k = 0; k < 4; ++k) start = start << 8 | static_cast<unsigned char>(record[size_t(k)]);
  return start;
}

// Stops at the first NUL or after 32 bytes, whichever comes first; without a NUL, find returns
// npos and the 32 wins. A shorter record simply gives what it has.
std::string NameOf(const std::string& record) { return record.substr(0, std::min(record.find('\0'), size_t(32))); }

enum class Order { kNone, kLog, kAccounts };

// Goes by a part of the file name, in exact case, so a copy under a longer name that still
// contains the word is held to the same order.
Order OrderOf(const std::string& fileName) {
  if (fileName.find("History") != std::string::npos) return Order::kLog;
  if (fileName.find("Accounts") != std::string::npos) return Order::kAccounts;
  return Order::kNone;
}

// What puts a record out of its database's order after the one ahead of
// it; "" when it is in order.
std::string OrderFault(Order order, uint16_t index, const std::string& previous, const std::string& record) {
  // Only an earlier start is a fault; two records may start at the same second.
  if (order == Order::kLog && StartOf(record) < StartOf(previous)) {
    return "not sorted: record " + std::to_string(index) + " starts before the one ahead of it";
  }
  if (order == Order::kAccounts && !NamesInOrder(NameOf(previous), NameOf(record))) {
    return "not sorted: account '" + NameOf(record) + "' (record " + std::to_string(index) + ") after '" +
           NameOf(previous) + "'";
  }
  return "";
}

// The name in a line of tab-separated fields, and the type and creator.
std::string Shown(const char* name, FourCharCode type, FourCharCode creator) {
  std::string shown = name;
  // A tab or line break inside a name would split the field or the line for whoever reads the
  // report, so control characters become '?'.
  for (char& c : shown) c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  shown += '\t';
  PutBig(shown, type, 4);
  shown += '/';
  PutBig(shown, creator, 4);
  return shown;
}

// "F" or "X" for a file our reader knows as a database.
std::string ReadDatabase(FileRef* file, const std::string& path, const std::string& fileName) {
  char fault[kFaultSize] = "";
  // Checked before anything else is read, because the steps below rely on the header and the
  // record table.
  if (DB_Check(file, fault, sizeof fault) != ERR_NONE) return "X\t" + path + "\tdamaged: " + fault;
  char name[DB_NAME_SIZE] = "";
  uint16_t attributes = 0, version = 0;
  FourCharCode type = 0, creator = 0;
  DB_GetInfo(file, nullptr, name, &attributes, &version, nullptr, nullptr, nullptr, &type, &creator);
  const uint16_t count = DB_NumRecords(file);
  // Appended as a char: a "\0" literal would count as an empty string and leave the NUL out of the
  // digest.
  std::string head = std::string(name) + '\0';
  PutBig(head, type, 4);
  PutBig(head, creator, 4);
  PutBig(head, count, 2);
  uint32_t digest = Crc32(head.data(), head.size());
  // Attributes and version go into a digest of their own, so a change in them alone leaves the
  // content digest as it was.
  std::string flags;
  PutBig(flags, attributes, 2);
  PutBig(flags, version, 2);
  const Order order = OrderOf(fileName);
  std::string previous;
  for (uint16_t index = 0; index < count; ++index) {
    uint8_t recordAttributes = 0;
    int32_t size = 0;
    DB_RecordInfo(file, index, &recordAttributes, &size, nullptr, nullptr);
    // A negative size is treated as empty. An empty record skips the read but still adds its four
    // size bytes to the digest.
    std::string record(size_t(std::max(size, 0)), '\0');
    if (size > 0 && DB_ReadRecord(file, index, 0, size, record.data()) != ERR_NONE) {
      return "X\t" + path + "\trecord " + std::to_string(index) + " cannot be read";
    }
    // The first record has nothing ahead of it to compare with. The first fault ends the file's
    // check, so a database gives either one "F" or one "X" line.
    if (const std::string fault = index > 0 ? OrderFault(order, index, previous, record) : ""; !fault.empty()) {
      return "X\t" + path + "\t" + fault;
    }
    // The size goes in ahead of the bytes so that record borders count: "ab" and "c" give another
    // digest than "a" and "bc".
    std::string sizeBytes;
    PutBig(sizeBytes, uint32_t(record.size()), 4);
    digest = Crc32(sizeBytes.data(), sizeBytes.size(), digest);
    digest = Crc32(record.data(), record.size(), digest);
    flags += char(recordAttributes);
    previous = std::move(record);
  }
  return "F\t" + path + "\t" + Hex(digest) + "\t" + Hex(Crc32(flags.data(), flags.size())) + "\t" +
         std::to_string(count) + "\t" + Shown(name, type, creator);
}

std::string ReadPlainFile(const fs::path& file, const std::string& path) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return "R\t" + path + "\t" + Hex(Crc32(bytes.data(), bytes.size())) + "\t" + std::to_string(bytes.size());
}

// Every file below a volume's root: through the file layer where the
// program reaches it (its program folder "!", the data folder's
// "quillometer" and the card's root, and the folders below), else as plain
// bytes.
void CheckVolume(VolumeIndex volume, const std::string& root, const std::string& programFolder,
                 const std::string& label, int report) {
  // A root that does not exist is no fault and gives no lines.
  if (!fs::exists(root)) return;
  // The list is complete before the first file is opened, and sorted because a directory walk
  // comes in no fixed order; reports on equal trees thus line up.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, root);
    const std::string path = label + "/" + relative.string();
    const std::string folder = relative.parent_path().string();
    // An empty program folder means that the whole volume is reached. The added slash keeps out a
    // neighbour such as "quillometer2", which merely begins with the same letters.
    const bool reached = programFolder.empty() || folder == programFolder || folder.starts_with(programFolder + "/");
    if (!reached) {
      Send(report, ReadPlainFile(file, path));
      continue;
    }
    // "quillometer" leaves "" and opens in "!"; "quillometer/a" leaves "/a" and opens in "!/a". On
    // the card nothing is cut, so "a/b" needs the slash put in front to become "!/a/b".
    std::string below = folder.substr(programFolder.size());
    if (!below.empty() && below[0] != '/') below = "/" + below;
    const std::string directory = "!" + below;
    FileRef* opened = nullptr;
    if (FILE_Open(&opened, volume, directory.c_str(), file.filename().c_str(), FILE_MODE_READ) != ERR_NONE) {
      Send(report, "X\t" + path + "\tcannot be opened by the file layer");
      continue;
    }
    Send(report, DB_Identify(opened) == DB_KIND_PALM ? ReadDatabase(opened, path, file.filename().string())
                                                      : ReadPlainFile(file, path));
    FILE_Close(&opened);
  }
}

// What the program's start and its first screens open, for update, so
// that whatever an open finishes or undoes is done before the files are
// read. The fault lines of those that fail.
std::vector<std::string> OpenAsTheProgramDoes() {
  // A failed open does not stop the others. RunCheck sends these lines, while RunStart only counts
  // them.
  std::vector<std::string> faults;
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) faults.push_back("X\taccounts\tthe account database cannot be opened");
  FILE_Close(&file);
  if (LOG_Open(&file) != 0) faults.push_back("X\tlog\tthe log cannot be opened");
  LOG_Close(&file);
  for (const QuickListKind kind : {QLIST_NOTES, QLIST_CODES}) {
    if (QLIST_Open(kind, &file) != 0) {
      faults.push_back("X\tquick list " + std::to_string(kind) + "\tthe list cannot be opened");
    }
    FILE_Close(&file);
  }
  return faults;
}

}  // namespace

// "S" goes out only once the library is up, so a kill timed from that line falls in the operation
// and not in the start. "D" follows only after Perform has returned; a child killed before then
// leaves an "S" without a "D".
[[noreturn]] void RunOperation(const Start& start, Operation operation, uint64_t seed, int report) {
  StartLibrary(start, report);
  Random random(seed);
  Send(report, "S");
  const auto began = std::chrono::steady_clock::now();
  const std::string result = Perform(operation, random);
  End(report, "D\t" + std::to_string(MicrosSince(began)) + "\t" + result);
}

// Sends neither "S" nor "D": the lines are the faults of the opens, then one per file. The opens
// must come before CheckVolume, or the digests would describe files that an open still changes.
[[noreturn]] void RunCheck(const Start& start, int report) {
  StartLibrary(start, report);
  for (const std::string& fault : OpenAsTheProgramDoes()) Send(report, fault);
  CheckVolume(kDataVolume, start.tree.data, kProgramFolderName, "data", report);
  // With no program folder to cut off, every file on the card goes through the file layer.
  CheckVolume(kCardVolume, start.tree.card, "", "card", report);
  End(report, "");
}

// Reports how many opens failed but not which; RunCheck gives their fault lines.
[[noreturn]] void RunStart(const Start& start, int report) {
  StartLibrary(start, report);
  Send(report, "S");
  const auto began = std::chrono::steady_clock::now();
  const size_t faults = OpenAsTheProgramDoes().size();
  End(report, "D\t" + std::to_string(MicrosSince(began)) + "\tstarted, " + std::to_string(faults) + " opens failed");
}

[[noreturn]] void RunSetUp(const Start& start, int accounts, int days, uint64_t seed, int report) {
  StartLibrary(start, report);
  Random random(seed);
  // The texts AddAccount returns are dropped, so an account that was not added shows only in the
  // final count.
  for (int k = 0; k < accounts; ++k) AddAccount(random);
  // Taken before the loop moves the clock, as it is both the limit of the log and the time to
  // return to.
  const TimeSecs end = TIME_Now();
  // Taps from 07:00 on each day, a few minutes to two hours apart.
  for (TimeSecs day = TIME_Midnight(end) - TimeSecs(days) * TIME_SECONDS_PER_DAY; day < end; day += TIME_SECONDS_PER_DAY) {
    // A full day has 13 hours of taps: at least 7 when all gaps are two hours and at most 390 when
    // all are two minutes.
    for (TimeSecs t = day + 7 * 3600; t < day + 20 * 3600 && t < end; t += TimeSecs(random.Between(120, 7200))) {
      // Tap passes no time to the log, so the clock has to stand at the wanted moment beforehand.
      SetClock(t);
      Tap(random);
    }
  }
  // Back to the start's time before the lists and the backup are written.
  SetClock(end);
  QLIST_SetFromText(QLIST_NOTES, "called\nmet on site\nsent the invoice\n");
  QLIST_SetFromText(QLIST_CODES, "MEET a meeting\nCALL a call\nTRVL travel\n");
  if (!LOG_SaveBackups()) Fail(report, "the first backup failed");
  End(report, "D\t0\tset up: " + std::to_string(ACCT_Count()) + " accounts, " + std::to_string(LogCount()) +
                  " log records");
}

[[noreturn]] void RunPeerStep(const Start& start, uint64_t seed, int report) {
  StartLibrary(start, report);
  Random random(seed);
  // With no accounts one is always added, and OneIn is then not evaluated and uses up no draw.
  if (ACCT_Count() == 0 || random.OneIn(4)) AddAccount(random);
  const TimeSecs now = TIME_Now();
  // Counting down makes the times rise: 3 taps fall at 180, 120 and 60 seconds before now, in log
  // order and all ahead of the sync.
  for (int64_t taps = random.Between(1, 3); taps > 0; --taps) {
    SetClock(now - TimeSecs(taps) * 60);
    Tap(random);
  }
  // The sync must run at the start's own time, not at that of the last tap.
  SetClock(now);
  End(report, "D\t0\tpeer: " + Sync(random));
}

// Passing an earlier result as `crc` continues it, so a digest over several pieces equals that of
// the pieces joined. Size 0 returns `crc` unchanged. The nine characters "123456789" give
// cbf43926, the usual check value of CRC-32.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  // Built once, on the first call. Each entry is the effect of eight single-bit steps on one byte
  // value, which lets the loop below take a whole byte at a time.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Undoes the inversion at the end of the previous call; for a fresh 0 it gives the all-ones
  // start value that CRC-32 prescribes.
  crc = ~crc;
  for (size_t k = 0; k < size; ++k) crc = table[(crc ^ bytes[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Built on the first call and kept until the process ends, so references to it stay valid. The
// weights add up to 21: drawn in proportion, a tap comes up 4 times in 21 and a purge once.
const std::vector<OperationKind>& Operations() {
  static const std::vector<OperationKind> kinds = {
      {Operation::kAccountAdd, "account-add", 3}, {Operation::kTap, "tap", 4},
      {Operation::kSaveEntry, "save-entry", 3},   {Operation::kDeleteEntry, "delete-entry", 2},
      {Operation::kRestartLast, "restart-last", 1}, {Operation::kRemapAccount, "remap-account", 1},
      {Operation::kDeleteAccountEntries, "delete-account-entries", 1},
      {Operation::kPurge, "purge", 1},            {Operation::kQuickList, "quick-list", 1},
      {Operation::kBackup, "backup", 1},          {Operation::kRestore, "restore", 1},
      {Operation::kSync, "sync", 2},
  };
  return kinds;
}

// Names come from the table's string literals, so the pointer stays valid and must not be freed.
// An operation without a row gives "?".
const char* NameOf(Operation operation) {
  for (const OperationKind& kind : Operations()) {
    if (kind.operation == operation) return kind.name;
  }
  return "?";
}

}  // namespace crash
