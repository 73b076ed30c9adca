#include "history/quicklist.h"

#include <algorithm>
#include <string_view>

#include "file/dbase.h"
#include "file/resource.h"
#include "machine/strings.h"
#include "database.h"
#include "prefs.h"

namespace {

constexpr const char* kProgramFolder = "!";
// Room for one default code line of the string resources.
constexpr uint16_t kDefaultLineSize = 256;

struct ListShape {
  const char* databaseName;
  FourCharCode type;
};

bool ShapeOf(QuickListKind kind, ListShape* shape) {
  switch (kind) {
    case QLIST_NOTES:
      *shape = {QLIST_NOTES_DB_NAME, QLIST_NOTES_DB_TYPE};
      return true;
    case QLIST_CODES:
      *shape = {QLIST_CODES_DB_NAME, QLIST_CODES_DB_TYPE};
      return true;
  }
  return false;
}

bool FileNameOf(const char* databaseName, char* out) {
  return APP_DatabaseFileName(out, APP_DB_NAME_SIZE, databaseName, QLIST_DB_VOLUME) != 0;
}

bool Exists(const char* fileName) { return FILE_Exists(QLIST_DB_VOLUME, kProgramFolder, fileName) != 0; }

// Older versions named the notes database with blanks. The file layer never
// renames onto an existing file, so a current database is never replaced.
void MoveOlderNotes() {
  char older[APP_DB_NAME_SIZE], current[APP_DB_NAME_SIZE];
  if (!FileNameOf(QLIST_NOTES_OLD_DB_NAME, older) || !FileNameOf(QLIST_NOTES_DB_NAME, current)) return;
  if (Exists(older)) FILE_Rename(QLIST_DB_VOLUME, kProgramFolder, older, kProgramFolder, current);
}

// Stores the text as a new record at index 0, which puts it at the end of
// the display order. A record that cannot be written whole is taken out.
bool InsertFirst(FileRef* file, std::string_view text) {
  const auto size = int32_t(text.size() + 1);
  if (DB_NumRecords(file) >= DB_MAX_RECORDS || DB_InsertRecords(file, 0, size, 1, nullptr) != ERR_NONE) {
    return false;
  }
  const char nul = '\0';
  if ((text.empty() || DB_WriteRecord(file, 0, 0, size - 1, text.data()) == ERR_NONE) &&
      DB_WriteRecord(file, 0, size - 1, 1, &nul) == ERR_NONE) {
    return true;
  }
  DB_DeleteRecords(file, 0, 1, nullptr);
  return false;
}

FourCharCode DefaultCodeName(uint16_t number) {
  const char name[5] = {'h', 'C', char('0' + number / 10), char('0' + number % 10), '\0'};
  return FCC(name);
}

// Each resource line goes in at index 0, so the display order is the
// resource order.
void FillDefaultCodes(FileRef* file) {
  for (uint16_t number = 0; number < QLIST_MAX_DEFAULT_CODES; ++number) {
    char line[kDefaultLineSize];
    const uint16_t length = RES_GetString(line, sizeof line, DefaultCodeName(number));
    if (length == 0) return;
    InsertFirst(file, std::string_view(line, length));
  }
}

// The open database for the duration of one operation.
class OpenList {
 public:
  explicit OpenList(QuickListKind kind) { QLIST_Open(kind, &file_); }
  ~OpenList() { FILE_Close(&file_); }
  OpenList(const OpenList&) = delete;
  OpenList& operator=(const OpenList&) = delete;

  FileRef* file() const { return file_; }
  int32_t count() const { return file_ ? DB_NumRecords(file_) : 0; }

 private:
  FileRef* file_ = nullptr;
};

// The record's text up to its NUL (or its end, for a record without one),
// cut to the buffer.
int32_t ReadText(FileRef* file, uint16_t index, char* out, uint16_t size) {
  const int32_t recordSize = DB_RecordSize(file, index);
  if (recordSize < 0) return QLIST_FAILED;
  const int32_t wanted = std::min<int32_t>(recordSize, size - 1);
  if (wanted > 0 && DB_ReadRecord(file, index, 0, wanted, out) != ERR_NONE) return QLIST_FAILED;
  const auto length = int32_t(std::find(out, out + wanted, '\0') - out);
  out[length] = '\0';
  return length;
}

// One line of the editor's text: up to the line feed, without a carriage
// return that ends it.
std::string_view LineAt(std::string_view text, size_t start, size_t* next) {
  const size_t feed = std::min(text.find('\n', start), text.size());
  *next = feed + 1;
  std::string_view line = text.substr(start, feed - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

int16_t QLIST_Open(QuickListKind kind, FileRef** out) {
  if (!out) return QLIST_FAILED;
  *out = nullptr;
  ListShape shape{};
  char fileName[APP_DB_NAME_SIZE];
  if (!ShapeOf(kind, &shape) || !FileNameOf(shape.databaseName, fileName)) return QLIST_FAILED;
  if (kind == QLIST_NOTES) MoveOlderNotes();
  const bool isNew = !Exists(fileName);
  if (!APP_DatabaseOpen(fileName, shape.type, out)) return QLIST_FAILED;
  if (kind == QLIST_CODES && isNew) FillDefaultCodes(*out);
  return 0;
}

int32_t QLIST_Count(QuickListKind kind) { return OpenList(kind).count(); }

int32_t QLIST_Item(QuickListKind kind, int32_t displayIndex, char* out, uint16_t size) {
  if (!out || size == 0) return QLIST_FAILED;
  out[0] = '\0';
  const OpenList list(kind);
  const int32_t count = list.count();
  if (displayIndex < 0 || displayIndex >= count) return QLIST_FAILED;
  const int32_t length = ReadText(list.file(), uint16_t(count - 1 - displayIndex), out, size);
  if (length < 0) out[0] = '\0';
  return length;
}

int32_t QLIST_SetFromText(QuickListKind kind, const char* text) {
  if (!text) return QLIST_FAILED;
  const OpenList list(kind);
  FileRef* file = list.file();
  if (!file) return QLIST_FAILED;
  const int32_t count = list.count();
  if (count > 0 && DB_DeleteRecords(file, 0, uint16_t(count), nullptr) != ERR_NONE) return QLIST_FAILED;
  const std::string_view all(text);
  int32_t stored = 0;
  for (size_t start = 0, next = 0; start < all.size(); start = next) {
    const std::string_view line = LineAt(all, start, &next);
    if (line.empty()) continue;
    // The old list stays whole unless the new one is stored whole.
    if (!InsertFirst(file, line)) {
      FILE_Abandon(file);
      return QLIST_FAILED;
    }
    ++stored;
  }
  return FILE_Commit(file) == ERR_NONE ? stored : QLIST_FAILED;
}
