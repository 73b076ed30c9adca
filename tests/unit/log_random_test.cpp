// Thousands of random taps, saves, deletes and restarts with a fixed seed,
// on a clock that mostly moves on, sometimes stays in its minute and
// sometimes goes back. After each one the log must be a sound chain: starts
// in ascending order, the interval walk giving exactly the intervals of the
// records, the totals equal to sums computed here from the records, and a
// refused change leaving the file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "file/dbase.h"
#include "log_fixture.h"

namespace logtest {
namespace {

constexpr int kSteps = 3500;
constexpr TimeSecs kDay = 86400;

struct Totals {
  uint32_t day = 0, week = 0, month = 0;
  bool operator==(const Totals&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Totals& totals) {
  return out << totals.day << "/" << totals.week << "/" << totals.month;
}

class LogRandomTest : public LogTest {
 protected:
  uint32_t Below(uint32_t n) { return uint32_t(random_() % n); }

  // The clock: on by up to three hours, within its minute, back by up to two
  // hours, or on to another day.
  void MoveClock() {
    const uint32_t kind = Below(10);
    if (kind < 6) {
      clock_ += 60 + Below(3 * 3600);
    } else if (kind < 8) {
      clock_ += Below(60 - clock_ % 60);
    } else if (kind < 9) {
      clock_ -= 60 + Below(2 * 3600);
    } else {
      clock_ += kDay + Below(kDay);
    }
    SetClock(clock_);
  }

  void Tap() {
    MoveClock();
    Alerts().answers[FCC("hFut")] = int32_t(Below(2));
    const std::string before = LogBytes();
    const TimeSecs logged = LOG_ChangeActivity(int32_t(Below(4)) - 1, true);
    if (logged == 0) {
      EXPECT_TRUE(SameBytes(before, LogBytes())) << "a tap that logs nothing changes nothing";
      return;
    }
    const std::vector<Times> after = TimesOf(LogBytes());
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const Times& t) { return t.start == logged; }))
        << "the time returned is a record's start";
  }

  // A new entry, or an edit of a finished one, as the editor saves it.
  void Save() {
    std::vector<int32_t> finished;
    for (size_t i = 0; i + 1 < records_.size(); ++i) {
      if (records_[i].account != 0) finished.push_back(int32_t(i));
    }
    const TimeSecs start = clock_ - Below(2 * kDay);
    const TimeSecs end = Below(5) == 0 ? start : start + Below(3 * 3600);
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    const bool isNew = finished.empty() || Below(2) == 0;
    const int32_t k = isNew ? 0 : finished[Below(uint32_t(finished.size()))];
    if (isNew) InsertPlaceholder(log, start - start % kDay);
    const std::string before = LogBytes();
    Alerts().answers[FCC("hClp")] = int32_t(Below(3) == 0);
    int32_t newIndex = -1;
    const uint32_t account = ids_[Below(3)];
    const int16_t result = LOG_SaveEntry(log, k, account, start, end, "", &newIndex);
    if (result == 0) {
      TimeSecs savedStart = 0;
      uint32_t savedAccount = 0;
      EXPECT_EQ(LOG_ReadTimes(log, newIndex, &savedStart, &savedAccount), 0);
      EXPECT_EQ(savedAccount, account);
      EXPECT_LE(savedStart / 60 - start / 60, 1u) << "in its minute or, after a :58 or :59, the next";
      DB_Sort(log, LOG_CompareStart, 0);
    } else {
      EXPECT_TRUE(SameBytes(before, LogBytes())) << "a refused save changes nothing";
      if (isNew) DB_DeleteRecords(log, 0, 1, nullptr);
    }
    LOG_Close(&log);
  }

  static void InsertPlaceholder(FileRef* log, TimeSecs day) {
    const LogEntry placeholder{day, 0, 0, LOG_NO_EXPENSE, 0, 0};
    uint8_t bytes[LOG_FIXED_SIZE + 1] = {};
    LOG_PackRecord(&placeholder, "", bytes);
    ASSERT_EQ(DB_InsertRecords(log, 0, sizeof bytes, 1, nullptr), ERR_NONE);
    ASSERT_EQ(DB_WriteRecord(log, 0, 0, sizeof bytes, bytes), ERR_NONE);
  }

  void Delete() {
    if (records_.empty()) return;
    EXPECT_EQ(LOG_DeleteEntry(int32_t(Below(uint32_t(records_.size())))), 0);
  }

  // The intervals of the records, as the walk should give them.
  static std::vector<std::string> IntervalsOf(const std::vector<Times>& records) {
    std::vector<std::string> intervals;
    for (size_t i = 0; i < records.size(); ++i) {
      if (records[i].account == 0) continue;
      const TimeSecs end = i + 1 < records.size() ? records[i + 1].start : 0;
      intervals.push_back(std::to_string(records[i].start) + "-" + std::to_string(end));
    }
    return intervals;
  }

  static void Walked(TimeSecs start, TimeSecs end, uint32_t, const DecimalNumber*, int32_t, FourCharCode,
                     const char*, int32_t, void* intervals) {
    static_cast<std::vector<std::string>*>(intervals)->push_back(std::to_string(start) + "-" + std::to_string(end));
  }

  // Every interval of an account that begins in the period and no later
  // than the day end, in whole minutes.
  static Totals TotalsOf(const std::vector<Times>& records, TimeSecs dayEnd) {
    const TimeSecs dayStart = dayEnd - dayEnd % kDay;
    int16_t weekday = 0, month = 0, year = 0;
    TIME_Split(dayEnd, &weekday, &month, nullptr, &year, nullptr, nullptr, nullptr);
    const TimeSecs weekStart = dayStart - TimeSecs((weekday - APP_Prefs().weekStartDay + 7) % 7) * kDay;
    const TimeSecs monthStart = TIME_Join(month, 1, year, 0, 0, 0);
    Totals totals;
    for (size_t i = 0; i + 1 < records.size(); ++i) {
      const TimeSecs start = records[i].start;
      if (records[i].account == 0 || start > dayEnd) continue;
      const uint32_t length = (records[i + 1].start / 60 - start / 60) * 60;
      if (start >= dayStart) totals.day += length;
      if (start >= weekStart) totals.week += length;
      if (start >= monthStart) totals.month += length;
    }
    return totals;
  }

  void Check(int step) {
    records_ = TimesOf(LogBytes());
    for (size_t i = 1; i < records_.size(); ++i) {
      ASSERT_LE(records_[i - 1].start, records_[i].start) << "step " << step << " at " << i << ": " << LogText();
    }
    if (step % 25 == 0 && !records_.empty()) {
      std::vector<std::string> walked;
      LOG_ForEachInterval(records_.front().start, records_.back().start, Walked, 0, &walked);
      ASSERT_EQ(walked, IntervalsOf(records_)) << "step " << step;
    }
    const TimeSecs days[] = {clock_, records_.empty() ? clock_ : records_[Below(uint32_t(records_.size()))].start};
    for (TimeSecs day : days) {
      const TimeSecs dayEnd = day - day % kDay + kDay - 1;
      Totals totals;
      LOG_Totals(dayEnd, &totals.day, &totals.week, &totals.month);
      ASSERT_EQ(totals, TotalsOf(records_, dayEnd)) << "step " << step << ", day ending " << TimeText(dayEnd);
    }
  }

  std::mt19937 random_{20260310};
  TimeSecs clock_ = 0;
  std::vector<Times> records_;  // the log after the last step
};

TEST_F(LogRandomTest, RandomChangesKeepTheChainSound) {
  clock_ = Time("08:00:00");
  APP_Prefs().weekStartDay = 1;
  int taps = 0;
  for (int step = 0; step < kSteps && !HasFatalFailure(); ++step) {
    const uint32_t kind = Below(20);
    if (kind < 12) {
      Tap();
      ++taps;
    } else if (kind < 16) {
      Save();
    } else if (kind < 19) {
      Delete();
    } else {
      LOG_RestartLast();
    }
    Check(step);
  }
  EXPECT_GT(taps, 2000);
  EXPECT_GT(records_.size(), 100u) << "the run built a log worth checking";
}

}  // namespace
}  // namespace logtest
