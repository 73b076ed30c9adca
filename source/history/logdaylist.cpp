#include "history/logdaylist.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "accounts.h"
#include "file/resource.h"
#include "graphics/text.h"
#include "gui/controls/list.h"
#include "history/log.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr TimeSecs kDaySeconds = 86400;
constexpr TimeSecs kLastSecond = kDaySeconds - 1;
// More of a note than the widest row shows.
constexpr int32_t kNoteBytes = 200;
constexpr uint16_t kOpenEventBytes = 64;
// The end of a range row, and where its five characters " ?:??" stand in
// it; the next record's start replaces them.
constexpr std::string_view kEndPlaceholder = " -  ?:?? ";
constexpr size_t kEndOffset = 3;
constexpr size_t kTimeChars = 5;

// One row of the day for every row shown.
std::vector<uint16_t> g_rowMap;

struct DayRow {
  std::string left;
  std::string right;                  // the expense and distance, "" for none
  size_t endAt = std::string::npos;   // a range row's end placeholder in left
  uint16_t record = 0;
};

// The short time of the day without its AM/PM marker: "9:05", "09:05".
std::string ShortTime(TimeSecs t) {
  const TimeSecs inDay = t % kDaySeconds;
  char text[8] = {};
  TIME_FormatTime(text, int16_t(inDay / 3600), int16_t(inDay / 60 % 60));
  std::string time = text;
  const size_t blank = time.find(' ', 4);
  if (blank == 4 || blank == 5) time.resize(blank);
  return time;
}

// Tab stops from the list: the pen after one tab from `pen`, and the tabs
// that take the pen from `pen` to the stop `to`.
int32_t StopAfter(int32_t pen, int32_t tab) { return (pen / tab + 1) * tab; }

std::string TabsTo(int32_t pen, int32_t to, int32_t tab) {
  std::string tabs;
  for (; pen < to; pen = StopAfter(pen, tab)) tabs += '\t';
  return tabs;
}

// What the rows of one list share.
struct Layout {
  const FormControl* list;
  int32_t tab;
  int32_t timeColumn;  // the first stop past the widest lead
  bool ranges;
  bool wide;
};

std::string_view LeadOf(bool ranges, bool account, bool afterAccount) {
  static constexpr char kChange[] = {char(TXT_SYM_CHANGE), 0}, kStart[] = {char(TXT_SYM_START), 0},
                        kStop[] = {char(TXT_SYM_STOP), 0};
  if (ranges) return " ";
  if (account) return afterAccount ? kChange : kStart;
  return afterAccount ? kStop : "";
}

Layout LayoutOf(const FormControl& list, bool ranges) {
  Layout layout{&list, LIST_TabWidth(list), 0, ranges, list.geometry.value[FORM_W] > LOG_DAY_LIST_WIDE};
  int32_t widest = 0;
  for (const bool account : {false, true}) {
    for (const bool afterAccount : {false, true}) {
      widest = std::max(widest, LIST_TextWidth(list, LeadOf(ranges, account, afterAccount)));
    }
  }
  layout.timeColumn = StopAfter(widest, layout.tab);
  return layout;
}

// Account names by ID, read in one pass over the account database when
// the first name is wanted: a day names many accounts, and a lookup by ID
// alone would scan the database for each. The first account with an ID
// names it, as ACCT_IndexOfId finds it.
class Names {
 public:
  const std::string& Of(uint32_t accountId) {
    if (!loaded_) Load();
    const auto known = names_.find(accountId);
    return known != names_.end() ? known->second : none_;
  }

 private:
  void Load() {
    loaded_ = true;
    FileRef* file = nullptr;
    if (ACCT_Open(&file) != 0) return;
    const uint16_t count = DB_NumRecords(file);
    for (uint16_t index = 0; index < count; ++index) {
      uint8_t bytes[ACCT_FIXED_SIZE] = {};
      const int32_t length = std::min(DB_RecordSize(file, index), ACCT_FIXED_SIZE);
      if (length < 0 || (length > 0 && DB_ReadRecord(file, index, 0, length, bytes) != ERR_NONE)) continue;
      AccountRecord fixed;
      ACCT_UnpackFixed(&fixed, bytes, length);
      names_.emplace(fixed.accountId, fixed.accountName);
    }
    FILE_Close(&file);
  }

  bool loaded_ = false;
  std::map<uint32_t, std::string> names_;
  const std::string none_;
};

std::string ExpensePart(const DecimalNumber& expense, bool wide) {
  const std::string symbol = APP_Prefs().currencySymbol;
  std::string part = "(" + symbol;
  if (wide) {
    char amount[32] = {};
    NUM_Format(&expense, amount, sizeof amount);
    if (!symbol.empty() && symbol.back() != '$') part += ' ';
    part += amount;
  }
  return part + ")";
}

std::string DistancePart(int32_t distance, bool wide) {
  std::string part = "(";
  if (wide) part += std::to_string(distance) + " ";
  return part + (APP_Prefs().metricUnits ? "km" : "mi") + ")";
}

std::string RightPart(const LogEntry& entry, bool wide) {
  if (entry.expense.magnitude == 0 && entry.distance == 0) return {};
  std::string part = " ";
  if (entry.expense.magnitude != 0) part += ExpensePart(entry.expense, wide);
  if (entry.distance != 0) part += DistancePart(entry.distance, wide);
  if (part.size() > LOG_DAY_LIST_RIGHT_CHARS) part.resize(LOG_DAY_LIST_RIGHT_CHARS);
  return part;
}

DayRow RowOf(const Layout& layout, const LogEntry& entry, const char* note, bool afterAccount, const std::string& name,
             uint16_t record) {
  const bool account = entry.accountId != LOG_STOP;
  const std::string_view lead = LeadOf(layout.ranges, account, afterAccount);
  const std::string time = ShortTime(entry.startTime);
  DayRow row;
  row.record = record;
  row.left = std::string(lead) + TabsTo(LIST_TextWidth(*layout.list, lead), layout.timeColumn, layout.tab);
  if (time.size() > 1 && time[1] == ':') row.left += '\t';
  row.left += time;
  if (layout.ranges) {
    row.endAt = row.left.size() + kEndOffset;
    row.left += kEndPlaceholder;
  } else {
    row.left += ' ';
  }
  row.left += name;
  if (layout.wide && note[0] != '\0') row.left += std::string("    - ") + note;
  row.right = RightPart(entry, layout.wide);
  return row;
}

// The five characters of the end: the next record's start, a short time
// padded with a blank.
void CompleteEnd(DayRow* row, TimeSecs end) {
  if (row->endAt == std::string::npos) return;
  std::string time = ShortTime(end);
  time.resize(kTimeChars, ' ');
  row->left.replace(row->endAt, kTimeChars, time);
  row->endAt = std::string::npos;
}

// The longest beginning of text narrower than width.
std::string_view FittingStart(const FormControl& list, std::string_view text, int32_t width) {
  size_t low = 0, high = text.size();
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (LIST_TextWidth(list, text.substr(0, middle)) < width) low = middle;
    else high = middle - 1;
  }
  return text.substr(0, low);
}

// The row's text: the right-hand part on the last tab stop from which it
// still fits the width, the left part cut before it.
std::string Composed(const Layout& layout, const DayRow& row, int32_t width) {
  if (row.right.empty()) return row.left;
  const int32_t room = width - LIST_TextWidth(*layout.list, row.right);
  const int32_t rightAt = std::max(room, int32_t(0)) / layout.tab * layout.tab;
  std::string text(FittingStart(*layout.list, row.left, rightAt));
  text += TabsTo(LIST_TextWidth(*layout.list, text), rightAt, layout.tab);
  return text + row.right;
}

std::vector<DayRow> DayRows(FileRef* log, const Layout& layout, int32_t position, TimeSecs dayEnd,
                            const char* stopText, bool afterAccount) {
  std::vector<DayRow> rows;
  Names names;
  const std::string stopName = stopText ? stopText : "";
  size_t open = rows.max_size();  // the range row whose end the next record gives; none
  const int32_t count = DB_NumRecords(log);
  for (int32_t index = position; index < count; ++index) {
    LogEntry entry;
    char note[kNoteBytes];
    if (LOG_ReadEntry(log, index, &entry, note, kNoteBytes) != 0) {
      open = rows.max_size();
      continue;
    }
    if (open < rows.size()) CompleteEnd(&rows[open], entry.startTime);
    open = rows.max_size();
    if (entry.startTime > dayEnd) break;
    const bool account = entry.accountId != LOG_STOP;
    if (account || !layout.ranges) {
      const std::string& name = account ? names.Of(entry.accountId) : stopName;
      rows.push_back(RowOf(layout, entry, note, afterAccount, name, uint16_t(index)));
      if (layout.ranges) open = rows.size() - 1;
    }
    afterAccount = account;
  }
  return rows;
}

bool RecordHasAccount(FileRef* log, int32_t index) {
  uint32_t accountId = LOG_STOP;
  return index >= 0 && LOG_ReadTimes(log, index, nullptr, &accountId) == 0 && accountId != LOG_STOP;
}

std::vector<std::string> OpenEventRow() {
  char text[kOpenEventBytes] = {};
  RES_GetString(text, kOpenEventBytes, FCC("hOng"));
  return {text};
}

}  // namespace

int32_t LOG_DayList(FormControl* list, TimeSecs day, const char* stopText, bool ranges) {
  if (!list) return LOG_FAILED;
  g_rowMap.clear();
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) {
    LIST_SetRows(nullptr, list, {});
    return LOG_FAILED;
  }
  const TimeSecs midnight = day - day % kDaySeconds;
  const TimeSecs dayEnd = TimeSecs(std::min<uint64_t>(uint64_t(midnight) + kLastSecond, UINT32_MAX));
  const int32_t position = midnight == 0 ? 0 : LOG_UpperBound(log, midnight - 1);
  const bool afterAccount = RecordHasAccount(log, position - 1);
  const Layout layout = LayoutOf(*list, ranges);
  const std::vector<DayRow> rows = DayRows(log, layout, position, dayEnd, stopText, afterAccount);
  LOG_Close(&log);

  if (rows.empty() && afterAccount) {
    g_rowMap.push_back(uint16_t(position - 1));
    LIST_SetRows(nullptr, list, OpenEventRow());
    return position - 1;
  }
  const int32_t width = LIST_RowTextWidth(*list, int32_t(rows.size()));
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  g_rowMap.reserve(rows.size());
  for (const DayRow& row : rows) {
    texts.push_back(Composed(layout, row, width));
    g_rowMap.push_back(row.record);
  }
  LIST_SetRows(nullptr, list, std::move(texts));
  return position;
}

int32_t LOG_DayListRecordOf(int32_t row) {
  if (row < 0 || size_t(row) >= g_rowMap.size()) return -1;
  return g_rowMap[size_t(row)];
}

void LOG_FreeRowMap() { std::vector<uint16_t>().swap(g_rowMap); }
