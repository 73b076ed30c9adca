// The interval walk of the reports and the totals of the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/logplan.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Checks the walk over activity intervals and the day, week and month totals against logs laid
// down as raw file bytes. Collect gathers what the walk hands out through the pass pointer, and
// Walk or Fields turns the result into text that can be compared whole. An end of 0 stands for an
// activity still running, and a range given to the walk counts by the days it touches, not by its
// clock times. The repeated-walk tests keep the log open across several walks and change it in
// between or from inside a step.
struct Interval {
  TimeSecs start, end;
  uint32_t account;
  DecimalNumber expense;
  int32_t distance;
  FourCharCode code;
  std::string note;
};

// Handed to the walk and expected back unchanged at every step.
constexpr int32_t kPassValue = 0x5EED;

// Copies the expense and the note, so the list stays usable after the walk returns. A null note
// ends the step before anything is stored, because ASSERT_NE returns from the function.
void Collect(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense, int32_t distance,
             FourCharCode code, const char* note, int32_t passValue, void* passPointer) {
  EXPECT_EQ(passValue, kPassValue);
  ASSERT_NE(note, nullptr);
  static_cast<std::vector<Interval>*>(passPointer)
      ->push_back({start, end, accountId, *expense, distance, code, note});
}

class LogIntervalsTest : public LogTest {
 protected:
  // Gives intervals as "START ACCOUNT END" in the order the walk hands them out, and an empty text
  // when there are none. The end is tested for 0 before TimeText, which would otherwise print it
  // as a date far before the test day.
  std::string Walk(TimeSecs from, TimeSecs to) {
    std::vector<Interval> intervals;
    LOG_ForEachInterval(from, to, Collect, kPassValue, &intervals);
    std::string text;
    for (const Interval& interval : intervals) {
      if (!text.empty()) text += ", ";
      text += TimeText(interval.start) + " " + AccountLetter(interval.account) + " " +
              (interval.end == 0 ? "running" : TimeText(interval.end));
    }
    return text;
  }

  // For times given as plain numbers, which the compact text cannot express directly. Fields other
  // than start and account keep the defaults of Record.
  static std::vector<Record> Records(const std::vector<Times>& times) {
    std::vector<Record> records(times.size());
    for (size_t i = 0; i < times.size(); ++i) {
      records[i].start = times[i].start;
      records[i].account = times[i].account;
    }
    return records;
  }

  struct Totals {
    uint32_t day, week, month;
  };
  static Totals TotalsOf(TimeSecs dayEnd) {
    // Starting from 1 exposes an output that LOG_Totals leaves unwritten: the totals are whole
    // minutes in seconds, so a real result is 0 or a multiple of 60.
    Totals totals{1, 1, 1};
    LOG_Totals(dayEnd, &totals.day, &totals.week, &totals.month);
    return totals;
  }
};

TEST_F(LogIntervalsTest, AnEmptyLogHasNoIntervals) {
  EXPECT_EQ(Walk(Time("00:00:00"), Time("23:59:59")), "");
  // With no interval to hand out, the null step must not be called.
  LOG_ForEachInterval(Time("00:00:00"), Time("23:59:59"), nullptr, 0, nullptr);
}

TEST_F(LogIntervalsTest, StopMarkersNeverReachTheStepAndTheRunningActivityEndsAt0) {
  WriteLog("09:00:00 A, 10:00:00 -, 11:00:00 B");
  EXPECT_EQ(Walk(Time("12:00:00"), Time("12:00:00")), "09:00:00 A 10:00:00, 11:00:00 B running");
}

// The end of an interval is exclusive. A ends exactly at 00:00:00, so it is absent from the test
// day, and B, which starts at that second, is absent from the day before.
TEST_F(LogIntervalsTest, ARecordAtMidnightBelongsToTheDayItStarts) {
  WriteLog("-1 22:00:00 A, 00:00:00 B, 01:00:00 -");
  EXPECT_EQ(Walk(Time("-1 12:00:00"), Time("-1 23:00:00")), "-1 22:00:00 A 00:00:00");
  EXPECT_EQ(Walk(Time("00:00:00"), Time("00:00:00")), "00:00:00 B 01:00:00");
}

// Intervals are not clipped to the range. On the test day A keeps its start two days earlier and B
// its end at 02:00 the next day. In the second walk the upper bound is midnight of day +1, which
// takes in that whole day and therefore C, with its end on day +2.
TEST_F(LogIntervalsTest, IntervalsRunningIntoOrOutOfTheRangeAreWhole) {
  WriteLog("-2 22:00:00 A, 09:00:00 -, 23:00:00 B, +1 02:00:00 -, +1 03:00:00 C, +2 09:00:00 -");
  EXPECT_EQ(Walk(Time("10:00:00"), Time("11:00:00")), "-2 22:00:00 A 09:00:00, 23:00:00 B +1 02:00:00");
  EXPECT_EQ(Walk(Time("-1 10:00:00"), Time("+1 00:00:00")),
            "-2 22:00:00 A 09:00:00, 23:00:00 B +1 02:00:00, +1 03:00:00 C +2 09:00:00");
}

TEST_F(LogIntervalsTest, TheStepGetsTheFieldsOfTheRecordThatStartsTheInterval) {
  std::vector<Record> records = Parse("09:00:00 A/travel, 10:00:00 B");
  // The magnitude 0x000004E2 is 1250 and the exponent 0xFFFE is -2, so the expense is 12.50.
  records[0].expense = std::string("\0\0\x04\xE2\xFF\xFE\0\0", 8);
  records[0].distance = 42;
  records[0].code = FCC("TRVL");
  // Such a record ends after its fixed fields, without even the zero that closes a note. The step
  // must still get an empty string, not null.
  records[1].fixedOnly = true;
  WriteLog(records);
  std::vector<Interval> intervals;
  LOG_ForEachInterval(Time("09:00:00"), Time("09:00:00"), Collect, kPassValue, &intervals);
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0].expense.magnitude, 1250u);
  EXPECT_EQ(intervals[0].expense.exponent, -2);
  EXPECT_EQ(intervals[0].distance, 42);
  EXPECT_EQ(intervals[0].code, FCC("TRVL"));
  EXPECT_EQ(intervals[0].note, "travel");
  EXPECT_EQ(intervals[1].note, "") << "a 28-byte record";
}

TEST_F(LogIntervalsTest, TimesAboveTheSignedRangeKeepTheirOrder) {
  // The starts lie on either side of 0x80000000 but on the same day. Compared as signed numbers,
  // 0x80000100 would be negative and sort before 0x7FFFFF00.
  WriteLog(Records({{0x7FFFFF00, AccountId('A')}, {0x80000100, AccountId('B')}, {0x80000200, 0}}));
  std::vector<Interval> intervals;
  LOG_ForEachInterval(0x7FFFFF00, 0x80000100, Collect, kPassValue, &intervals);
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0].end, 0x80000100u);
  EXPECT_EQ(intervals[1].end, 0x80000200u);
}

TEST_F(LogIntervalsTest, TheLastDayOfTheTimeRangeEndsPastIt) {
  // This is 4294944000, leaving only 23295 seconds until the largest 32-bit time. The next
  // midnight would be 4295030400, which wraps to 63104, so a day end computed in 32 bits would
  // fall before every record here.
  const TimeSecs lastMidnight = 0xFFFFFFFF - 0xFFFFFFFF % 86400;
  WriteLog(Records({{lastMidnight + 60, AccountId('A')}, {0xFFFFFF00, AccountId('B')}}));
  std::vector<Interval> intervals;
  LOG_ForEachInterval(0xFFFFFFF0, 0xFFFFFFFF, Collect, kPassValue, &intervals);
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_EQ(intervals[0].end, 0xFFFFFF00u);
  EXPECT_EQ(intervals[1].end, 0u) << "still running";
}

// A report walks the same days once per account with the log held open:
// the walks after the first may come from memory, and must be the first
// one again, field for field, until the log changes.
std::string Fields(const std::vector<Interval>& intervals) {
  // One line per interval with every field, so that two walks are equal only if all fields agree.
  // The quotes around the note make an empty one visible.
  std::string text;
  for (const Interval& i : intervals) {
    text += std::to_string(i.start) + "-" + std::to_string(i.end) + " " + std::to_string(i.account) + " " +
            std::to_string(i.expense.magnitude) + "e" + std::to_string(i.expense.exponent) + " " +
            std::to_string(i.distance) + " " + std::to_string(i.code) + " '" + i.note + "'\n";
  }
  return text;
}

// A free function rather than a member, so that a step without captures can call it while another
// walk is under way.
std::string DescribeWalk(TimeSecs from, TimeSecs to) {
  std::vector<Interval> intervals;
  LOG_ForEachInterval(from, to, Collect, kPassValue, &intervals);
  return Fields(intervals);
}

class LogRepeatedWalkTest : public LogIntervalsTest {
 protected:
  void SetUp() override {
    LogIntervalsTest::SetUp();
    // The record indexes used by the tests below are 0 for A at 22:00, 1 for B, 2 for the stop, 3
    // for C and 4 for A at 12:00.
    std::vector<Record> records = Parse("-1 22:00:00 A/late, 08:00:00 B/morning, 09:30:00 -, 10:00:00 C, 12:00:00 A");
    records[1].distance = 12;
    records[1].code = FCC("TRVL");
    WriteLog(records);
    // Opened only after WriteLog, which replaces the file without going through the library. The
    // reference is held until TearDown so that the walks of a test share one open log.
    ASSERT_EQ(LOG_Open(&log_), 0);
  }
  void TearDown() override {
    LOG_Close(&log_);
    LogIntervalsTest::TearDown();
  }

  FileRef* log_ = nullptr;
};

// The second range has other clock times but touches the same day, so it must give the same
// result. Walking the day before in between checks that its single interval neither comes from the
// first walk nor spoils the repeat of it.
TEST_F(LogRepeatedWalkTest, WalksOfTheSameDaysAreTheSame) {
  const std::string first = DescribeWalk(Time("09:00:00"), Time("11:00:00"));
  EXPECT_NE(first.find("'morning'"), std::string::npos);
  EXPECT_EQ(DescribeWalk(Time("00:30:00"), Time("23:00:00")), first) << "the same days";
  EXPECT_EQ(Walk(Time("-1 09:00:00"), Time("-1 23:00:00")), "-1 22:00:00 A 08:00:00") << "other days";
  EXPECT_EQ(DescribeWalk(Time("09:00:00"), Time("11:00:00")), first);
}

TEST_F(LogRepeatedWalkTest, AChangeOfTheLogIsSeenByTheNextWalk) {
  const std::string before = Walk(Time("09:00:00"), Time("09:00:00"));
  // Removes C at 10:00. Four records remain, the one at 12:00 moves from index 4 to 3, and the
  // stop that ends B now stands at 09:30:58 instead of 09:30:00.
  ASSERT_EQ(LOG_DeleteEntry(3), 0);
  EXPECT_NE(Walk(Time("09:00:00"), Time("09:00:00")), before);
  EXPECT_EQ(Walk(Time("09:00:00"), Time("09:00:00")), "-1 22:00:00 A 08:00:00, 08:00:00 B 09:30:58, 12:00:00 A running");
  // Written through another object open on the same file.
  FileRef* other = nullptr;
  ASSERT_EQ(FILE_Open(&other, 0, "!", kLogFile, FILE_MODE_UPDATE), ERR_NONE);
  uint8_t account[4];
  // The account is stored with its high byte first, and only these four bytes of the record are
  // overwritten.
  BE_Write32(account, AccountId('C'));
  ASSERT_EQ(DB_WriteRecord(other, 3, LOG_ACCOUNT_AT, 4, account), ERR_NONE);
  FILE_Close(&other);
  EXPECT_EQ(Walk(Time("09:00:00"), Time("09:00:00")), "-1 22:00:00 A 08:00:00, 08:00:00 B 09:30:58, 12:00:00 C running");
}

// A step that changes a later record of the log while the walk is under
// way: the walk goes on with the record as the log holds it now.
TEST_F(LogRepeatedWalkTest, AStepThatChangesTheLogIsHandedTheChange) {
  // A lambda passed as a plain function pointer cannot capture, so all it needs travels through
  // the pass pointer.
  struct Change {
    FileRef* log;
    uint32_t account;
    std::vector<Interval> intervals;
  } change{log_, AccountId('B'), {}};
  LOG_ForEachInterval(
      Time("09:00:00"), Time("09:00:00"),
      [](TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense, int32_t distance,
         FourCharCode code, const char* note, int32_t passValue, void* passPointer) {
        auto* change = static_cast<Change*>(passPointer);
        // True only in the first call. Record 4, at 12:00, is then still to come, so the fourth
        // interval must already carry B, and the walk afterwards must agree.
        if (change->intervals.empty()) {
          uint8_t account[4];
          BE_Write32(account, change->account);
          EXPECT_EQ(DB_WriteRecord(change->log, 4, LOG_ACCOUNT_AT, 4, account), ERR_NONE);
        }
        Collect(start, end, accountId, expense, distance, code, note, passValue, &change->intervals);
      },
      kPassValue, &change);
  ASSERT_EQ(change.intervals.size(), 4u);
  EXPECT_EQ(AccountLetter(change.intervals[3].account), 'B');
  EXPECT_EQ(Walk(Time("09:00:00"), Time("09:00:00")),
            "-1 22:00:00 A 08:00:00, 08:00:00 B 09:30:00, 10:00:00 C 12:00:00, 12:00:00 B running");
}

// A step that walks other days while the walk it belongs to is handed
// again from memory.
TEST_F(LogRepeatedWalkTest, AStepMayWalkOtherDays) {
  // Both days are walked once beforehand for the expected texts. Each of the two rounds then walks
  // the day before from inside every step of the outer walk, and neither result may disturb the
  // other.
  const std::string day = DescribeWalk(Time("09:00:00"), Time("09:00:00"));
  const std::string dayBefore = DescribeWalk(Time("-1 09:00:00"), Time("-1 09:00:00"));
  for (int round = 0; round < 2; ++round) {
    std::vector<std::string> inner;
    std::vector<Interval> outer;
    struct Both {
      std::vector<std::string>* inner;
      std::vector<Interval>* outer;
      TimeSecs dayBefore;
    } both{&inner, &outer, Time("-1 09:00:00")};
    LOG_ForEachInterval(
        Time("09:00:00"), Time("09:00:00"),
        [](TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense, int32_t distance,
           FourCharCode code, const char* note, int32_t passValue, void* passPointer) {
          auto* both = static_cast<Both*>(passPointer);
          both->inner->push_back(DescribeWalk(both->dayBefore, both->dayBefore));
          Collect(start, end, accountId, expense, distance, code, note, passValue, both->outer);
        },
        kPassValue, &both);
    EXPECT_EQ(Fields(outer), day) << "round " << round;
    // Without a step call the loop below would pass with nothing compared.
    ASSERT_FALSE(inner.empty());
    for (const std::string& walk : inner) EXPECT_EQ(walk, dayBefore) << "round " << round;
  }
}

// Seconds are dropped from both ends before subtracting: B from 09:00:58 to 10:00:00 counts 3600,
// not 3542. A lasts 5400 and began on Monday, so it adds to the week and month but not to the day.
TEST_F(LogIntervalsTest, TotalsCountWholeMinutesOfIntervalsBeginningInThePeriod) {
  WriteLog("-1 23:00:00 A, 00:30:00 -, 09:00:58 B, 10:00:00 -, 23:30:00 C, +1 00:30:00 -, +1 09:00:00 A");
  const Totals today = TotalsOf(Time("23:59:59"));
  EXPECT_EQ(today.day, 3600u + 3600u) << "from 23:30 past midnight, not the one that began yesterday";
  EXPECT_EQ(today.week, 5400u + 3600u + 3600u) << "the week began on Sunday";
  EXPECT_EQ(today.month, today.week);
  EXPECT_EQ(TotalsOf(Time("+1 23:59:59")).day, 0u) << "the running activity is not counted";
}

// Day, week and month all begin at the same midnight here, so a start equal to the beginning of a
// period must count. Day -10 is 28 February, before the activity.
TEST_F(LogIntervalsTest, TotalsOfTheFirstOfTheMonthIncludeAnActivityAtMidnight) {
  WriteLog("-9 00:00:00 A, -9 01:00:00 -");  // Sunday 1 March
  const Totals first = TotalsOf(Time("-9 23:59:59"));
  EXPECT_EQ(first.day, 3600u);
  EXPECT_EQ(first.week, 3600u);
  EXPECT_EQ(first.month, 3600u);
  EXPECT_EQ(TotalsOf(Time("-10 23:59:59")).month, 0u) << "February";
}

// With 1 the week begins on Monday and holds only B, 1800 seconds. With 0 it begins on Sunday and
// adds A's 3600. The day and month totals do not depend on the setting.
TEST_F(LogIntervalsTest, TheWeekStartsOnTheDayThePreferencesSay) {
  WriteLog("-2 10:00:00 A, -2 11:00:00 -, -1 10:00:00 B, -1 10:30:00 -");  // Sunday, Monday
  APP_Prefs().weekStartDay = 1;
  EXPECT_EQ(TotalsOf(Time("-1 23:59:59")).week, 1800u);
  APP_Prefs().weekStartDay = 0;
  EXPECT_EQ(TotalsOf(Time("-1 23:59:59")).week, 5400u);
  const Totals monday = TotalsOf(Time("-1 23:59:59"));
  EXPECT_EQ(monday.day, 1800u);
  EXPECT_EQ(monday.month, 5400u);
}

// Wednesday's activity is in the same week but begins after Tuesday's end, so it counts only when
// the day end moves on.
TEST_F(LogIntervalsTest, TotalsStopAtTheDayEnd) {
  WriteLog("09:00:00 A, 10:00:00 -, +1 09:00:00 B, +1 10:00:00 -");
  EXPECT_EQ(TotalsOf(Time("23:59:59")).week, 3600u);
  EXPECT_EQ(TotalsOf(Time("+1 23:59:59")).week, 7200u);
  // Each of the three outputs may be null.
  LOG_Totals(Time("23:59:59"), nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace logtest
