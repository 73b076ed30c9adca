// Any bytes as the preferences file "Saved_Preferences_Qlmr", read by the
// preference store into records of many sizes and versions, taken from
// its ".new" name when a save was cut short, and loaded by the program's
// start-up steps (AppLoadPreferences) on the shipped strings.
//
// The store fills exactly what the layout gives (the part of the saved
// block the file holds, at most the record's size) or leaves the record as
// it was, and never writes outside it. After start-up every text of the
// record ends inside its field, every category has a name and the start-up
// corrections hold; saving that record and loading it again gives it back.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app.h"
#include "file/prefstore.h"
#include "fuzz_support.h"
#include "machine/system.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kCreator = FCC("Qlmr");
constexpr char kFileName[] = "Saved_Preferences_Qlmr";
constexpr char kFreshName[] = "Saved_Preferences_Qlmr.new";
constexpr size_t kHeaderSize = 12;
constexpr uint32_t kRecordSizes[] = {0, 1, 11, 1387, APP_PREFS_SAVED_SIZE, 1389, sizeof(AppPrefs), 4000};
constexpr uint8_t kUntouched = 0xA5;

std::string ProgramFolder() { return FuzzFolder() + "/data/quillometer/"; }

std::string ContentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The file as the store's layout reads it, in the machine's byte order.
struct Saved {
  bool isPreferences = false;
  int16_t version = 0;
  uint32_t size = 0;
  std::string body;  // what follows the header

  explicit Saved(const std::string& bytes) {
    if (bytes.size() < kHeaderSize || bytes.compare(0, 4, "PREF") != 0) return;
    isPreferences = true;
    std::memcpy(&version, bytes.data() + 4, sizeof version);
    std::memcpy(&size, bytes.data() + 8, sizeof size);
    body = bytes.substr(kHeaderSize);
  }
  bool Whole() const { return isPreferences && body.size() == size; }
};

// A load into a block of exactly the record's size: the block holds the
// saved bytes the file has, at most its size, and the rest stays.
void CheckLoad(const Saved& saved, uint32_t size, int16_t version) {
  const auto record = std::make_unique<uint8_t[]>(size);
  std::memset(record.get(), kUntouched, size);
  const ErrCode result = PREF_Load(record.get(), size, version);
  const ErrCode expected = !saved.isPreferences           ? ERR_PREF_NOT_FOUND
                           : saved.version != version     ? ERR_PREF_VERSION
                                                          : ERR_NONE;
  if (result != expected) std::abort();
  const size_t filled =
      expected == ERR_NONE ? std::min<size_t>({saved.size, size, saved.body.size()}) : 0;
  for (size_t i = 0; i < size; ++i) {
    if (record[i] != (i < filled ? uint8_t(saved.body[i]) : kUntouched)) std::abort();
  }
}

void CheckLoads(const std::string& bytes) {
  const Saved saved(bytes);
  for (uint32_t size : kRecordSizes) {
    for (int16_t version : {APP_PREFS_VERSION, int16_t(APP_PREFS_VERSION + 1), saved.version}) {
      CheckLoad(saved, size, version);
    }
  }
  if (ContentsOf(ProgramFolder() + kFileName) != bytes) std::abort();
}

// Only a whole file under the new name takes the missing old one's place.
void CheckFreshFile(const std::string& bytes) {
  const std::string file = ProgramFolder() + kFileName, fresh = ProgramFolder() + kFreshName;
  std::remove(file.c_str());
  FuzzWriteFile(fresh, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const Saved saved(bytes);
  CheckLoad(saved.Whole() ? saved : Saved(""), APP_PREFS_SAVED_SIZE, APP_PREFS_VERSION);
  if (saved.Whole() ? (Exists(fresh) || ContentsOf(file) != bytes) : (Exists(file) || ContentsOf(fresh) != bytes)) {
    std::abort();
  }
  std::remove(fresh.c_str());
}

template <size_t N>
bool EndsInside(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

void CheckStartedRecord() {
  const AppPrefs& prefs = APP_Prefs();
  for (const auto& name : prefs.categoryNames) {
    if (!EndsInside(name) || name[0] == '\0') std::abort();
  }
  for (const auto& name : prefs.identityNames) {
    if (!EndsInside(name)) std::abort();
  }
  if (!EndsInside(prefs.currencySymbol)) std::abort();
  if (prefs.payPeriodWeeks < 0 || prefs.payPeriodStart == 0 || prefs.uses24Hour > 1 ||
      (!prefs.rememberCategory && prefs.currentCategory != APP_ALL_CATEGORIES)) {
    std::abort();
  }
}

std::string RecordBytes() {
  const auto* bytes = reinterpret_cast<const char*>(&APP_Prefs());
  return std::string(bytes, sizeof(AppPrefs));
}

// Start-up on the file, then a save and a second start-up, which must
// find the record as the first left it.
void CheckStartUp(const std::string& bytes) {
  const std::string file = ProgramFolder() + kFileName;
  FuzzWriteFile(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  AppLoadPreferences();
  CheckStartedRecord();
  const std::string started = RecordBytes();
  APP_PrefsSave();
  const std::string written = ContentsOf(file);
  const std::string header("PREF\x06\x00\x00\x00\x6C\x05\x00\x00", kHeaderSize);
  if (written != header + started.substr(0, APP_PREFS_SAVED_SIZE)) std::abort();
  AppLoadPreferences();
  if (RecordBytes() != started) std::abort();
  std::remove(file.c_str());
}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  FuzzStartLibraryOnShippedProgram();
  SYS_AppCreatorSet(kCreator);
  // Start-up takes the time for a missing pay period start.
  PLAT_ClockSet(PlatCalendar{2026, 3, 2, 10, 9, 0, 0, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  FuzzWriteFile(ProgramFolder() + kFileName, data, size);
  // The shipped strings stay in the resource cache between inputs.
  RES_CacheFlush();
  const uint32_t blocksBefore = MEM_BlockCount();
  CheckLoads(bytes);
  CheckFreshFile(bytes);
  CheckStartUp(bytes);
  RES_CacheFlush();
  if (MEM_BlockCount() != blocksBefore) std::abort();
  return 0;
}
