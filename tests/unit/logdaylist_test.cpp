// The main screen's day list: rows of the log's records of one day, their
// markers, times, names, notes and amounts, laid out by the list's tab
// stops, and the row map back to the records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/library.h"
#include "graphics/text.h"
#include "gui/controls/list.h"
#include "history/logdaylist.h"
#include "log_fixture.h"
#include "platform_start.h"

namespace {

using logtest::Record;

// The width decides what a row can carry: in the cases below 320 pixels show the note and amounts
// such as ($12.50), while at 240 the note is gone and an amount shrinks to its unit, ($) or (km).
constexpr int32_t kNarrow = 240, kWide = 320;
constexpr char kStopText[] = "Off";
// The length is passed because the literal starts with zero bytes; built from the pointer alone,
// the string would be empty.
const std::string kTwelveFifty("\0\0\x04\xE2\xFF\xFE\0\0", 8);  // 12.50

// The rows with the markers spelt out and the tabs dropped.
std::string Plain(const std::string& row) {
  std::string plain;
  for (const char c : row) {
    // A tab matches no branch and drops out, so the expected rows need not know how many tabs the
    // layout put in.
    if (c == char(TXT_SYM_CHANGE)) plain += '~';
    else if (c == char(TXT_SYM_START)) plain += '>';
    else if (c == char(TXT_SYM_STOP)) plain += '#';
    else if (c != '\t') plain += c;
  }
  return plain;
}

class DayListTest : public logtest::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    if (HasFatalFailure()) return;
    Restart("24");
    form_.name = FCC("Main");
    SetWidth(kNarrow);
  }

  void TearDown() override {
    // LOG_DayListRecordOf takes no list, so the row map is state outside the control that would
    // reach into the next test.
    LOG_FreeRowMap();
    KOBL_Stop(KOBL_TEXT);
    LogTest::TearDown();
  }

  // The platform again on the same folders with the clock given, and the
  // file layer on a program with the day list's string, with text.
  void Restart(const char* clock) {
    // Both layers go down before the platform starts again, and come up only after the program
    // file is set, so that the file layer starts on the program that holds string 1001.
    KOBL_Stop(KOBL_TEXT | KOBL_FILES);
    ASSERT_EQ(StartPlatform({"--data", data_.string(), "--documents", documents_.string(), "--card", card_.string(),
                             "--clock", clock}),
              -1);
    StreamBuilder stream;
    stream.AddString(1001, "- Open Event -").Name(RES_TYPE_STRING, FCC("hOng"), 1001);
    const Bytes program = stream.Build();
    SetProgramFile(std::string(program.begin(), program.end()));
    SetClock(day_ + 8 * 3600);
    ASSERT_EQ(KOBL_Start(KOBL_FILES | KOBL_TEXT), ERR_NONE);
  }

  void SetWidth(int32_t width) {
    list_.kind = FCC("LIST");
    list_.owner = &form_;
    list_.geometry.value = {0, 0, width, 400};
  }

  // The result is the record index of the first row or, when the day has no rows, the count of
  // records before it: a start and a stop two days earlier give 2. A log that cannot be opened
  // gives LOG_FAILED.
  int32_t Fill(TimeSecs day, bool ranges) { return LOG_DayList(&list_, day, kStopText, ranges); }

  std::vector<std::string> PlainRows() const {
    std::vector<std::string> rows;
    for (const std::string& row : list_.texts) rows.push_back(Plain(row));
    return rows;
  }

  std::vector<int32_t> RowMap() const {
    std::vector<int32_t> map;
    for (int32_t row = 0; row < int32_t(list_.texts.size()); ++row) map.push_back(LOG_DayListRecordOf(row));
    return map;
  }

  // Where in the row its text reaches the character at `at`, in pixels.
  int32_t X(const std::string& row, size_t at) const { return LIST_TextWidth(list_, std::string_view(row).substr(0, at)); }

  Form form_{};
  FormControl list_{};
};

// A day from 08:00 to 13:05 with Alpha running into it from the evening
// before, and Charlie running out of it into the next day.
constexpr char kDay[] =
    "-1 22:00:00 A, 08:00:00 B/call Bob, 09:30:00 -, 10:15:00 -, 13:05:00 C, +1 01:00:00 -";

// Record 0 is Alpha's start on the evening before, so the day's rows begin at record 1. Without
// ranges the stops 2 and 3 have rows of their own; with ranges they only end an activity, which
// leaves records 1 and 4. Charlie's end, 01:00, comes from record 5, although that lies in the
// next day.
TEST_F(DayListTest, RowsFollowTheRecordsOfTheDay) {
  WriteLog(kDay);
  const struct {
    bool ranges;
    int32_t width;
    std::vector<std::string> rows;
    std::vector<int32_t> records;
  } cases[] = {
      {false, kNarrow, {"~08:00 Bravo", "#09:30 Off", "10:15 Off", ">13:05 Charlie"}, {1, 2, 3, 4}},
      {false, kWide, {"~08:00 Bravo    - call Bob", "#09:30 Off", "10:15 Off", ">13:05 Charlie"}, {1, 2, 3, 4}},
      {true, kNarrow, {" 08:00 - 09:30 Bravo", " 13:05 - 01:00 Charlie"}, {1, 4}},
      {true, kWide, {" 08:00 - 09:30 Bravo    - call Bob", " 13:05 - 01:00 Charlie"}, {1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ranges " << c.ranges << ", width " << c.width);
    SetWidth(c.width);
    EXPECT_EQ(Fill(day_ + 12 * 3600, c.ranges), 1) << "one record before the day";
    EXPECT_EQ(PlainRows(), c.rows);
    EXPECT_EQ(RowMap(), c.records);
  }
}

// The marker depends on a record and the one before it, even if that one belongs to the previous
// day. In the first log A follows nothing and starts (>), B follows A and changes (~), the first
// stop ends B (#), the second stop ends nothing and has no marker, and C starts again.
TEST_F(DayListTest, MarkersFollowTheRecordBefore) {
  const struct {
    const char* log;
    const char* markers;  // one per row, '_' for none
  } cases[] = {
      {"09:00:00 A, 10:00:00 B, 11:00:00 -, 12:00:00 -, 13:00:00 C", ">~#_>"},
      {"-1 09:00:00 A, 09:00:00 B", "~"},
      {"-1 09:00:00 -, 09:00:00 -, 10:00:00 A", "_>"},
      {"-1 09:00:00 A, 09:00:00 -, 10:00:00 X", "#>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    WriteLog(c.log);
    Fill(day_, false);
    std::string markers;
    // A row without a marker begins with its time, so a first character outside the three marker
    // signs counts as '_'.
    for (const std::string& row : PlainRows()) markers += std::string("~>#").find(row[0]) != std::string::npos ? row[0] : '_';
    EXPECT_EQ(markers, c.markers);
  }
}

TEST_F(DayListTest, RangesEndWhereTheNextRecordStarts) {
  const struct {
    const char* log;
    std::vector<std::string> rows;
  } cases[] = {
      {"09:00:00 A, 10:30:00 B, 11:00:00 -, 12:00:00 C", {" 09:00 - 10:30 Alpha", " 10:30 - 11:00 Bravo", " 12:00 -  ?:?? Charlie"}},
      {"09:00:00 -, 09:10:00 -, 09:20:00 A, 09:20:30 B", {" 09:20 - 09:20 Alpha", " 09:20 -  ?:?? Bravo"}},
      {"23:00:00 A, +1 00:00:00 -", {" 23:00 - 00:00 Alpha"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    WriteLog(c.log);
    Fill(day_, true);
    EXPECT_EQ(PlainRows(), c.rows);
  }
}

TEST_F(DayListTest, EdgesOfTheDay) {
  // The day includes its first midnight and excludes the next one: the record at 00:00:00 is a row
  // of day 0 and missing from day -1. dayOffset counts days from day_, and position is the
  // expected result of Fill.
  const struct {
    const char* what;
    const char* log;
    int32_t dayOffset;
    int32_t position;
    std::vector<std::string> rows;
    std::vector<int32_t> records;
  } cases[] = {
      {"an empty log", "", 0, 0, {}, {}},
      {"a record at midnight starts the day", "-1 20:00:00 B, 00:00:00 A", 0, 1, {"~00:00 Alpha"}, {1}},
      {"and is not in the day before", "-1 20:00:00 B, 00:00:00 A", -1, 0, {">20:00 Bravo"}, {0}},
      {"a running activity through a day without records", "-2 10:00:00 A", 0, 0, {"- Open Event -"}, {0}},
      {"a stop before the day", "-2 10:00:00 A, -2 11:00:00 -", 0, 2, {}, {}},
      {"an unknown account", "07:00:00 X", 0, 0, {">07:00 "}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLog(c.log);
    EXPECT_EQ(Fill(day_ + c.dayOffset * 86400 + 3600, false), c.position);
    EXPECT_EQ(PlainRows(), c.rows);
    EXPECT_EQ(RowMap(), c.records);
  }
}

TEST_F(DayListTest, OpenEventAlsoInRanges) {
  WriteLog("-3 10:00:00 B, -1 08:00:00 A");
  // The open event's row stands for the last record before the day, Alpha's at index 1, and not
  // for the first one in the log.
  EXPECT_EQ(Fill(day_, true), 1);
  EXPECT_EQ(PlainRows(), std::vector<std::string>{"- Open Event -"});
  EXPECT_EQ(LOG_DayListRecordOf(0), 1);
}

TEST_F(DayListTest, AFixedOnlyRecordHasNoNote) {
  std::vector<Record> records = Parse("09:00:00 A/first, 10:00:00 B");
  // Only the second record is marked, so that one fill shows a row with its note beside one
  // without. The wide list is needed because the narrow one leaves notes out anyway.
  records[1].fixedOnly = true;
  WriteLog(records);
  SetWidth(kWide);
  Fill(day_, false);
  EXPECT_EQ(PlainRows(), (std::vector<std::string>{">09:00 Alpha    - first", "~10:00 Bravo"}));
}

TEST_F(DayListTest, LeftOverRowsGoAndTheRowMapEnds) {
  // The list starts with more rows than the day has and with its last row selected, so the fill
  // has to drop five rows and pull the selection from 6 to 1.
  list_.texts.assign(7, "old");
  list_.value = 6;
  WriteLog("09:00:00 A, 10:00:00 -");
  Fill(day_, false);
  EXPECT_EQ(list_.texts.size(), 2u);
  EXPECT_EQ(list_.value, 1) << "the selection stays within the rows";
  EXPECT_EQ(LOG_DayListRecordOf(-1), -1);
  EXPECT_EQ(LOG_DayListRecordOf(2), -1);
  Fill(day_ + 86400, false);
  EXPECT_TRUE(list_.texts.empty());
  EXPECT_EQ(list_.value, -1);
  EXPECT_EQ(LOG_DayListRecordOf(0), -1);
  // The fill before left the map without rows, so the day is filled again; otherwise the -1 below
  // would not show that LOG_FreeRowMap did anything.
  Fill(day_, false);
  LOG_FreeRowMap();
  EXPECT_EQ(LOG_DayListRecordOf(0), -1);
  EXPECT_EQ(LOG_DayList(nullptr, day_, kStopText, false), LOG_FAILED);
}

TEST_F(DayListTest, ALogThatCannotOpenEmptiesTheList) {
  list_.texts.assign(3, "old");
  // A directory in the place of the log file makes opening it fail.
  fs::create_directories(LogPath());
  EXPECT_EQ(Fill(day_, false), LOG_FAILED);
  EXPECT_TRUE(list_.texts.empty());
}

// Amounts and distances stand at the right edge, cut to 40 characters;
// the left part gives way to them.
TEST_F(DayListTest, TheRightPartStandsAtTheRightEdge) {
  // The note is far longer than a row has room for, and the symbol alone passes the limit of 40
  // characters: the space, the bracket and 38 of its 44 letters fill the right part, so the amount
  // and the closing bracket are cut away.
  const std::string longNote(120, 'n'), longSymbol(44, 'i');
  const struct {
    const char* what;
    int32_t width;
    const char* symbol;
    bool metric;
    std::string expense;
    uint32_t distance;
    const char* note;
    std::string right;
    const char* left = ">09:00 Alpha";  // the start of the row, tabs dropped
  } cases[] = {
      {"expense on a wide list", kWide, "$", false, kTwelveFifty, 0, "", " ($12.50)"},
      {"expense on a narrow list", kNarrow, "$", false, kTwelveFifty, 0, "", " ($)"},
      {"a symbol not ending in $", kWide, "EUR", false, kTwelveFifty, 0, "", " (EUR 12.50)"},
      {"distance in miles", kWide, "$", false, Record().expense, 12, "", " (12 mi)"},
      {"distance on a narrow list", kNarrow, "$", true, Record().expense, 12, "", " (km)"},
      {"both", kWide, "$", true, kTwelveFifty, 7, "", " ($12.50)(7 km)"},
      {"40 characters at most", kWide, longSymbol.c_str(), false, kTwelveFifty, 0, "", " (" + std::string(38, 'i'), ">09:00"},
      {"a long note gives way", kWide, "$", false, kTwelveFifty, 0, longNote.c_str(), " ($12.50)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::strcpy(APP_Prefs().currencySymbol, c.symbol);
    // Both preferences are written for each case, since a value left by the case before would
    // change the expected unit.
    APP_Prefs().metricUnits = c.metric ? 1 : 0;
    std::vector<Record> records = Parse("09:00:00 A");
    records[0].expense = c.expense;
    records[0].distance = c.distance;
    records[0].note = c.note;
    WriteLog(records);
    SetWidth(c.width);
    Fill(day_, false);
    ASSERT_EQ(list_.texts.size(), 1u);
    const std::string& row = list_.texts[0];
    ASSERT_GE(row.size(), c.right.size());
    EXPECT_EQ(row.substr(row.size() - c.right.size()), c.right);
    EXPECT_EQ(Plain(row).rfind(c.left, 0), 0u) << Plain(row);
    // Tabs push the right part outwards, so the row may fall short of the edge by less than one
    // tab width but must not pass it.
    const int32_t room = LIST_RowTextWidth(list_, 1);
    EXPECT_LE(LIST_TextWidth(list_, row), room);
    EXPECT_GT(LIST_TextWidth(list_, row), room - LIST_TabWidth(list_)) << "pushed to the right edge";
    EXPECT_EQ(row.find("..."), std::string::npos);
  }
}

// Every row's time starts on the same tab stop, and a one-digit hour one
// digit later, so that the minutes and the names line up.
class DayListClockTest : public DayListTest, public testing::WithParamInterface<const char*> {};

TEST_P(DayListClockTest, TimesLineUp) {
  Restart(GetParam());
  WriteLog("-1 22:00:00 A, 08:05:00 B, 09:30:00 -, 10:15:00 -, 13:05:00 C, 23:59:00 A");
  for (const bool ranges : {false, true}) {
    SCOPED_TRACE(testing::Message() << "ranges " << ranges);
    Fill(day_, ranges);
    ASSERT_GE(list_.texts.size(), 3u);
    const std::string& first = list_.texts[0];
    for (const std::string& row : list_.texts) {
      SCOPED_TRACE(Plain(row));
      EXPECT_EQ(X(row, row.find(':')), X(first, first.find(':'))) << "the minutes line up";
      if (ranges) continue;
      // The search starts at the colon and stops at the first letter of Alpha, Bravo, Charlie or
      // Off, whichever the row holds.
      const size_t name = row.find_first_of("ABCO", row.find(':'));
      EXPECT_EQ(X(row, name), X(first, first.find_first_of("ABCO", first.find(':')))) << "the names line up";
    }
  }
  // The loop's last pass filled the list with ranges, and those rows are compared here; turning
  // the order of the passes round would break this check. The parameter is compared as a
  // std::string, because two const char pointers would compare by address.
  const std::vector<std::string> expected =
      GetParam() == std::string("12")
          ? std::vector<std::string>{" 8:05 - 9:30  Bravo", " 1:05 - 11:59 Charlie", " 11:59 -  ?:?? Alpha"}
          : std::vector<std::string>{" 08:05 - 09:30 Bravo", " 13:05 - 23:59 Charlie", " 23:59 -  ?:?? Alpha"};
  EXPECT_EQ(PlainRows(), expected) << "the AM/PM marker is cut";
}

INSTANTIATE_TEST_SUITE_P(Clocks, DayListClockTest, testing::Values("12", "24"));

}  // namespace
