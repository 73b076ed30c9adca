// The comma-separated data: one line of ten quoted fields per interval,
// durations without indent, and quotation marks inside a field doubled so
// that readers of the format get every field back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace reporttest {
namespace {

// The fields of comma-separated text as its usual readers split it: quoted
// fields, "" inside them for one quotation mark, line feeds kept.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starting with one empty row keeps rows.back() valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        // A mark followed by another one stands for one mark of the text; the extra step past the
        // second keeps it from being taken as the closing one.
        field += '"';
        ++at;
      } else {
        // A lone mark only ends the quoting. The field is stored later, at the comma or line feed
        // that follows.
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  // The line feed that ends the last line has already opened another row, which is dropped here,
  // so n lines give n rows and empty text gives none.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class ReportCsvTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so the accounts are not
    // added on a half-made fixture.
    if (HasFatalFailure()) return;
    alpha_ = AddAccount({"Alpha", Money(60, 0), {}, 0, 15, 0, 1});
    bravo_ = AddAccount({"Bravo", {}, {}, 30, 0, 0, 0});
  }

  uint32_t alpha_ = 0, bravo_ = 0;
};

TEST_F(ReportCsvTest, OneLineOfTenFieldsPerInterval) {
  // Alpha's 70 minutes stay 1:10, as rounding to 15 does not touch single lines, while Bravo's 10
  // minutes rise to the 30 of its minimum per task. The expense 12.345 is cut to 12.34. The stop
  // marker gives no line, and the last activity, still running, has empty Hours and End fields.
  WriteLog({{At(9, 0), alpha_, "Design", Money(12345, -3), 0, Code("DSGN")},
            {At(10, 10), bravo_, "Call\n"},
            {At(10, 20), alpha_, "", LOG_NO_EXPENSE, 30, Code("AB\0\0")},
            {At(11, 0), LOG_STOP},
            {At(11, 57), bravo_}});
  const std::string expected =
      CsvHeader() + "\"Mar 10, 2026\",\"Alpha\",\"Category A\",\"1:10\",\"" + Time(9, 0) + "\",\"" + Time(10, 10) +
      "\",\"12.34\",\"0\",\"DSGN\",\"Design\"\n" + "\"Mar 10, 2026\",\"Bravo\",\"Unfiled\",\"0:30\",\"" +
      Time(10, 10) + "\",\"" + Time(10, 20) + "\",\"0\",\"0\",\"\",\"Call\n\"\n" +
      "\"Mar 10, 2026\",\"Alpha\",\"Category A\",\"0:40\",\"" + Time(10, 20) + "\",\"" + Time(11, 0) +
      "\",\"0\",\"30\",\"AB\",\"\"\n" + "\"Mar 10, 2026\",\"Bravo\",\"Unfiled\",\"\",\"" + Time(11, 57) +
      "\",\"\",\"0\",\"0\",\"\",\"\"\n";
  EXPECT_TRUE(SameText(expected, Generate(REPORT_CSV)));
}

TEST_F(ReportCsvTest, TenthsWithoutIndent) {
  // The lengths are 116, 117, 62, 63 and 1442 minutes, on both sides of the rounding step: 1.93
  // gives 1.9, 1.95 gives 2.0, 1.03 gives 1.0, 1.05 gives 1.1 and 24.03 gives 24.0.
  WriteLog({{At(0, 0), alpha_}, {At(1, 56), bravo_}, {At(3, 53), alpha_},
            {At(4, 55), bravo_}, {At(5, 58), alpha_}, {At(6, 0, 1), LOG_STOP}});
  const std::vector<std::vector<std::string>> rows = ReadCsv(Generate(REPORT_CSV_TENTHS, 0, 1));
  // The header and five intervals. This must be an ASSERT, because the loop below indexes the five
  // expected texts by row.
  ASSERT_EQ(rows.size(), 6u);
  const char* const hours[] = {"1.9", "2.0", "1.0", "1.1", "24.0"};
  for (size_t row = 1; row < rows.size(); ++row) EXPECT_EQ(rows[row].at(3), hours[row - 1]) << row;
}

// Notes and names holding the characters that end fields and lines.
TEST_F(ReportCsvTest, QuotationMarksAreDoubledAndEveryFieldReadsBack) {
  const uint32_t quoted = AddAccount({"\"Q\", Ltd", {}, {}, 0, 0, 0, 2});
  const std::string note = "He said \"hi\", then\nleft \"\"twice\"\"\n";
  WriteLog({{At(9, 0), quoted, note, Money(125, -2, true), 7}, {At(9, 45), LOG_STOP}});
  const std::string csv = Generate(REPORT_CSV);
  // Checked in the raw bytes first: the two marks on each side of "twice" become four, and the
  // line feeds stay inside the field.
  EXPECT_NE(csv.find("\"He said \"\"hi\"\", then\nleft \"\"\"\"twice\"\"\"\"\n\"\n"), std::string::npos);
  const std::vector<std::vector<std::string>> rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Date", "Account", "Category", "Hours", "Start", "End", "Expense",
                                               "Distance", "Code", "Note"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Mar 10, 2026", "\"Q\", Ltd", "Category B", "0:45", Time(9, 0),
                                               Time(9, 45), "-1.25", "7", "", note}));
}

TEST_F(ReportCsvTest, FiltersApplyAndNothingFollowsTheLines) {
  WriteLog({{At(9, 0), alpha_, "one"}, {At(10, 0), bravo_, "two"}, {At(11, 0), LOG_STOP}});
  // Category 1 is Alpha's; Bravo is in 0 and drops out. Two rows, the header and one line, also
  // show that no totals follow.
  APP_Prefs().reportCategory = 1;
  const std::vector<std::vector<std::string>> rows = ReadCsv(Generate(REPORT_CSV));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].at(1), "Alpha");
  EXPECT_EQ(rows[1].at(9), "one");
}

}  // namespace
}  // namespace reporttest
