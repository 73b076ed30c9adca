// The activity log on temporary folders: a program file with the log's
// alerts, three accounts (Alpha, Bravo, Charlie at indexes 0 to 2), a
// settable clock, an alert presenter that answers by name, and logs written
// and read as files from the documented layout alone, independently of the
// library.
//
// A log is written as a compact text of records "TIME ACCOUNT[/NOTE]"
// separated by commas: TIME is HH:MM:SS of the test day, with "+N " or
// "-N " in front for N days later or earlier; ACCOUNT is A, B or C, '-' for
// a stop marker, X for an ID that names no account.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "accounts.h"
#include "big_endian_bytes.h"
#include "file/alert.h"
#include "file_fixture.h"
#include "growth_limit.h"
#include "history/log.h"
#include "history/logeditor.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "res_stream.h"

namespace logtest {

constexpr uint32_t kUnknownAccount = 12345;
constexpr char kLogFile[] = "Quillometer_History.PDB";

// One record as the file holds it.
struct Record {
  TimeSecs start = 0;
  uint32_t account = 0;
  std::string note;
  uint32_t reserved = 0;
  std::string expense = std::string("\0\0\0\0\xFF\xFE\0\0", 8);  // zero with two decimals
  uint32_t distance = 0;
  uint32_t code = 0;
  bool fixedOnly = false;  // a 28-byte record

  std::string Bytes() const {
    std::string bytes(28, '\0');
    PutBig(bytes, 0, start, 4);
    PutBig(bytes, 4, account, 4);
    PutBig(bytes, 8, reserved, 4);
    bytes.replace(12, 8, expense);
    PutBig(bytes, 20, distance, 4);
    PutBig(bytes, 24, code, 4);
    if (!fixedOnly) bytes += note + std::string(1, '\0');
    return bytes;
  }

  static Record From(const std::string& bytes) {
    Record record;
    if (bytes.size() < 28) return record;
    record.start = GetBig(bytes, 0, 4);
    record.account = GetBig(bytes, 4, 4);
    record.reserved = GetBig(bytes, 8, 4);
    record.expense = bytes.substr(12, 8);
    record.distance = GetBig(bytes, 20, 4);
    record.code = GetBig(bytes, 24, 4);
    record.fixedOnly = bytes.size() == 28;
    record.note = bytes.substr(28, bytes.find('\0', 28) == std::string::npos ? std::string::npos
                                                                             : bytes.find('\0', 28) - 28);
    return record;
  }
};

// A database file as a careful writer of the layout makes it: stamped as
// the program's log, with the backup bit.
inline std::string DatabaseBytes(const std::vector<Record>& records) {
  std::string bytes(78 + 8 * records.size() + 2, '\0');
  bytes.replace(0, 19, "Quillometer_History");
  PutBig(bytes, 32, 0x0008, 2);
  bytes.replace(60, 8, "HistQlmr");
  PutBig(bytes, 76, uint32_t(records.size()), 2);
  for (size_t i = 0; i < records.size(); ++i) {
    PutBig(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    bytes += records[i].Bytes();
  }
  return bytes;
}

inline std::vector<Record> RecordsOf(const std::string& bytes) {
  std::vector<Record> records;
  if (bytes.size() < 78) return records;
  const size_t count = GetBig(bytes, 76, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    const size_t end = i + 1 < count ? GetBig(bytes, 78 + 8 * (i + 1), 4) : bytes.size();
    records.push_back(Record::From(bytes.substr(offset, end - offset)));
  }
  return records;
}

// Byte for byte, and where not, the first difference rather than both.
inline ::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size()
                                       << ", first difference at byte " << at;
}

// Only the start and account of each record, for checks that read the log
// after every step.
struct Times {
  TimeSecs start;
  uint32_t account;
};

inline std::vector<Times> TimesOf(const std::string& bytes) {
  std::vector<Times> times;
  if (bytes.size() < 78) return times;
  const size_t count = GetBig(bytes, 76, 2);
  times.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    times.push_back({GetBig(bytes, offset, 4), GetBig(bytes, offset + 4, 4)});
  }
  return times;
}

// What the presenter saw and how it answers: the first button unless told.
struct AlertBook {
  std::string shown;  // names, blank-separated
  std::map<FourCharCode, int32_t> answers;
};

inline AlertBook& Alerts() {
  static AlertBook book;
  return book;
}

inline FourCharCode CodeOf(const std::string& text) {
  return (FourCharCode(uint8_t(text[0])) << 24) | (FourCharCode(uint8_t(text[1])) << 16) |
         (FourCharCode(uint8_t(text[2])) << 8) | FourCharCode(uint8_t(text[3]));
}

inline std::string CodeText(FourCharCode code) {
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

inline int32_t AnswerAlert(void*, const ResAlert& alert) {
  AlertBook& book = Alerts();
  if (!book.shown.empty()) book.shown += ' ';
  book.shown += CodeText(alert.name);
  const auto answer = book.answers.find(alert.name);
  return answer == book.answers.end() ? 0 : answer->second;
}

inline Bytes ProgramWithAlerts() {
  struct Shape {
    int16_t id;
    const char* name;
    std::vector<const char*> buttons;
  };
  const Shape shapes[] = {{78, "hRes", {"&OK"}},
                          {79, "hBak", {"&OK"}},
                          {82, "hFut", {"&Continue", "C&ancel"}},
                          {83, "hOvr", {"&OK"}},
                          {84, "hClp", {"&Continue", "C&ancel"}},
                          {86, "hFul", {"&OK"}}};
  StreamBuilder stream;
  for (const Shape& shape : shapes) {
    const FourCharCode name = CodeOf(shape.name);
    stream.Add(FCC("ALRT"), uint32_t(shape.id),
               AlertRecord(shape.id, FCC("Conf"), name, "Title", "Message", shape.buttons, 0,
                           uint32_t(shape.buttons.size() - 1)))
        .Name(FCC("ALRT"), name, uint32_t(shape.id));
  }
  return stream.Build();
}

inline PlatCalendar CalendarOf(TimeSecs t) {
  int16_t weekday = 0, month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, &weekday, &month, &day, &year, &hour, &minute, &second);
  return PlatCalendar{uint16_t(year), uint16_t(month), uint16_t(weekday), uint16_t(day),
                      uint16_t(hour), uint16_t(minute), uint16_t(second), 0};
}

class LogTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    if (HasFatalFailure()) return;
    const Bytes program = ProgramWithAlerts();
    SetProgramFile(std::string(program.begin(), program.end()));
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
    APP_PrefsReset(480);
    ACCT_CacheFlush();
    LOG_EditorReset();
    Alerts() = AlertBook{};
    presenter_.emplace(ResAlertPresenter{AnswerAlert, nullptr});
    day_ = TIME_Join(3, 10, 2026, 0, 0, 0);  // a Tuesday
    ASSERT_TRUE(PLAT_ClockIsSettable());
    SetClock(day_ + 8 * 3600);
    for (const char* name : {"Alpha", "Bravo", "Charlie"}) {
      const uint32_t id = ACCT_Add(name, nullptr, nullptr, 0, 0, 0, nullptr, 0);
      ASSERT_NE(id, 0u) << name;
      ids_.push_back(id);
    }
  }

  void TearDown() override {
    presenter_.reset();
    FileTestBase::TearDown();
  }

  static void SetClock(TimeSecs t) { PLAT_ClockSet(CalendarOf(t)); }

  fs::path LogPath(const char* name = kLogFile) const { return ProgramFolder() / name; }

  // "HH:MM:SS" of the test day, "+N HH:MM:SS" or "-N HH:MM:SS" of another.
  TimeSecs Time(const std::string& text) const {
    int days = 0, hour = 0, minute = 0, second = 0;
    if (text[0] == '+' || text[0] == '-') {
      std::sscanf(text.c_str(), "%d %d:%d:%d", &days, &hour, &minute, &second);
    } else {
      std::sscanf(text.c_str(), "%d:%d:%d", &hour, &minute, &second);
    }
    return TimeSecs(int64_t(day_) + int64_t(days) * 86400 + hour * 3600 + minute * 60 + second);
  }

  std::string TimeText(TimeSecs t) const {
    const int64_t offset = int64_t(t) - int64_t(day_);
    const int64_t days = offset >= 0 ? offset / 86400 : -((-offset + 86399) / 86400);
    const int64_t inDay = offset - days * 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60));
    if (days == 0) return text;
    return (days > 0 ? "+" : "") + std::to_string(days) + " " + text;
  }

  uint32_t AccountId(char account) const {
    if (account == '-') return 0;
    if (account == 'X') return kUnknownAccount;
    return ids_.at(size_t(account - 'A'));
  }

  char AccountLetter(uint32_t id) const {
    if (id == 0) return '-';
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == id) return char('A' + i);
    }
    return 'X';
  }

  std::vector<Record> Parse(const std::string& text) const {
    std::vector<Record> records;
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
      item.erase(0, item.find_first_not_of(' '));
      if (item.empty()) continue;
      const size_t blank = item.find(' ', item.find(':'));
      Record record;
      record.start = Time(item.substr(0, blank));
      record.account = AccountId(item[blank + 1]);
      if (item.size() > blank + 2 && item[blank + 2] == '/') record.note = item.substr(blank + 3);
      records.push_back(record);
    }
    return records;
  }

  std::string Describe(const std::vector<Record>& records) const {
    std::string text;
    for (const Record& record : records) {
      if (!text.empty()) text += ", ";
      text += TimeText(record.start) + " " + AccountLetter(record.account);
      if (!record.note.empty()) text += "/" + record.note;
    }
    return text;
  }

  // The compact text in the form Describe gives.
  std::string Normal(const std::string& text) const { return Describe(Parse(text)); }

  void WriteLog(const std::vector<Record>& records, const char* name = kLogFile) const {
    WriteFile(LogPath(name), DatabaseBytes(records));
  }
  void WriteLog(const std::string& text) const { WriteLog(Parse(text)); }

  // In one read: the random run reads the log after every step.
  std::string LogBytes(const char* name = kLogFile) const {
    std::ifstream in(LogPath(name), std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
  }
  std::vector<Record> ReadLog(const char* name = kLogFile) const { return RecordsOf(LogBytes(name)); }
  std::string LogText(const char* name = kLogFile) const { return Describe(ReadLog(name)); }

  TimeSecs day_ = 0;
  std::vector<uint32_t> ids_;
  std::optional<ResAlertPresenterScope> presenter_;
};

}  // namespace logtest
