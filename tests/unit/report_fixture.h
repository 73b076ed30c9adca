// The report generator on temporary folders: a program file with the
// shipped strings, a set clock, accounts made with ACCT_Add and log records
// written through the log's own record layout and database layer. Reports
// are read back from the work file as bytes.
//
// Times of day and short dates are the platform's (they follow the
// locale), so the expected texts take them from TIME_FormatTime and
// TIME_FormatDate rather than spelling them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "accounts.h"
#include "file/dbase.h"
#include "file_fixture.h"
#include "history/log.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "report/report.h"
#include "report/reportchart.h"
#include "source.h"
#include "stream.h"

namespace reporttest {

constexpr char kNbsp = char(0xA0);
const std::string kTwoNbsp = "\xA0\xA0";

inline std::string ProgramWithStrings() {
  static const std::string program = [] {
    const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
    const std::filesystem::path strings =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "strings.res";
    std::string bytes = "code";
    const rescomp::Bytes stream = rescomp::AssembleStream(rescomp::CompileSourceFile(strings.string(), settings),
                                                          settings, uint32_t(bytes.size()));
    bytes.append(stream.begin(), stream.end());
    return bytes;
  }();
  return program;
}

inline DecimalNumber Money(uint32_t magnitude, int16_t exponent, bool negative = false) {
  return DecimalNumber{magnitude, exponent, uint8_t(negative ? 1 : 0), 10};
}

inline FourCharCode Code(const char (&text)[5]) { return FCC(text); }

// One log record.
struct Entry {
  Entry(TimeSecs start, uint32_t account, std::string note = "", DecimalNumber expense = LOG_NO_EXPENSE,
        int32_t distance = 0, FourCharCode code = 0)
      : start(start), account(account), note(std::move(note)), expense(expense), distance(distance), code(code) {}
  TimeSecs start;
  uint32_t account;  // LOG_STOP for a stop marker
  std::string note;
  DecimalNumber expense;
  int32_t distance;
  FourCharCode code;
};

struct AccountSpec {
  AccountSpec(const char* name, DecimalNumber rate = {}, DecimalNumber distanceRate = {}, int16_t minTask = 0,
              int16_t rounding = 0, int16_t minBill = 0, int16_t category = 0)
      : name(name), rate(rate), distanceRate(distanceRate), minTask(minTask), rounding(rounding), minBill(minBill),
        category(category) {}
  const char* name;
  DecimalNumber rate;
  DecimalNumber distanceRate;
  int16_t minTask;
  int16_t rounding;
  int16_t minBill;
  int16_t category;
};

class ReportTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    if (HasFatalFailure()) return;
    SetProgramFile(ProgramWithStrings());
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
    APP_PrefsReset(480);
    APP_FillCategoryNames();
    ACCT_CacheFlush();
    day_ = TIME_Join(3, 10, 2026, 0, 0, 0);
    PLAT_ClockSet(PlatCalendar{2026, 3, 2, 10, 8, 0, 0, 0});
  }

  void TearDown() override {
    REPORT_ChartFree(REPORT_Context());
    FileTestBase::TearDown();
  }

  uint32_t AddAccount(const AccountSpec& spec) {
    const uint32_t id = ACCT_Add(spec.name, &spec.rate, &spec.distanceRate, spec.minTask, spec.rounding,
                                 spec.minBill, nullptr, spec.category);
    EXPECT_NE(id, 0u) << spec.name;
    return id;
  }

  // The records, appended and then sorted by start as the log keeps them.
  static void WriteLog(const std::vector<Entry>& entries) {
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    for (const Entry& entry : entries) {
      const LogEntry fixed{entry.start, entry.account, 0, entry.expense, entry.distance, entry.code};
      const int32_t size = LOG_RecordSize(entry.note.c_str());
      std::vector<uint8_t> record(size_t(size), 0);
      LOG_PackRecord(&fixed, entry.note.c_str(), record.data());
      const uint16_t index = DB_NumRecords(log);
      ASSERT_EQ(DB_InsertRecords(log, index, size, 1, nullptr), ERR_NONE);
      ASSERT_EQ(DB_WriteRecord(log, index, 0, size, record.data()), ERR_NONE);
    }
    ASSERT_EQ(DB_Sort(log, LOG_CompareStart, 0), ERR_NONE);
    LOG_Close(&log);
  }

  // A moment of the test day (Tuesday 10 March 2026), or `days` later.
  TimeSecs At(int hour, int minute, int days = 0) const {
    return TimeSecs(int64_t(day_) + int64_t(days) * 86400 + hour * 3600 + minute * 60);
  }

  std::string Generate(ReportKind kind, TimeSecs from, TimeSecs to) const {
    EXPECT_EQ(REPORT_Generate(kind, from, to), 0);
    return ReadFile(ProgramFolder() / REPORT_WORK_FILE);
  }
  std::string Generate(ReportKind kind, int fromDay = 0, int toDay = 0) const {
    return Generate(kind, At(0, 0, fromDay), At(12, 0, toDay));
  }

  static std::string Time(int hour, int minute) {
    char text[8];
    TIME_FormatTime(text, int16_t(hour), int16_t(minute));
    return text;
  }
  // " (09:00 - 10:10)"
  static std::string Times(int h1, int m1, int h2, int m2) {
    return " (" + Time(h1, m1) + " - " + Time(h2, m2) + ")";
  }

  // The heading of a text report over days of the test month.
  static std::string Heading(int fromDay, int toDay) {
    char from[16], to[16];
    TIME_FormatDate(from, 3, int16_t(fromDay), 2026, false);
    TIME_FormatDate(to, 3, int16_t(toDay), 2026, false);
    return std::string("QUILLOMETER ACTIVITY REPORT\n\tfor ") + from + " - " + to + "\n\n";
  }

  static std::string CsvHeader() {
    return "\"Date\",\"Account\",\"Category\",\"Hours\",\"Start\",\"End\",\"Expense\",\"Distance\",\"Code\","
           "\"Note\"\n";
  }

  TimeSecs day_ = 0;
};

// Byte for byte, and where not, the first difference with some context.
inline ::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const size_t from = at < 40 ? 0 : at - 40;
  return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                       << ", first difference at byte " << at << "\nexpected: ..."
                                       << ::testing::PrintToString(expected.substr(from, 80)) << "\nactual:   ..."
                                       << ::testing::PrintToString(actual.substr(from, 80));
}

}  // namespace reporttest
