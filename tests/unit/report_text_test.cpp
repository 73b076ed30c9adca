// The full and summary text reports, whole and byte for byte: the listing,
// the account blocks with their billing, the percentages written into
// their placeholders, the category and activity-code breakdowns and the
// billable totals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/platform.h"
#include "report_fixture.h"

namespace reporttest {
namespace {

// Full reports put this heading between the listing and the account blocks. Summary reports go
// straight from the date heading to the blocks, so their expected texts leave it out.
const std::string kSummaryHeading = "\nBILLING SUMMARY:\n";
const std::string kCategoryHeading = "\n\tCATEGORY BREAKDOWN:";
// The leading line feed only ends the line before it. The blank line above the totals comes from
// one more "\n" that the expected texts add themselves.
const std::string kTotalsHeading = "\n\tBILLABLE TOTALS:";

// Two accounts and four records of the test day:
//   Alpha 09:00-10:10 (70 min) code DSGN, expense 12.345, note "Design"
//   Bravo 10:10-10:20 (10 min, minimum per task 30), note ending in a line feed
//   Alpha 10:20-11:00 (40 min) code DSGN, 30 miles, no note
// Alpha bills at 60 an hour and 0.50 a mile, rounded to 15 minutes.
class ReportFullTest : public ReportTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked again here
  // before accounts and records are added to a fixture that is not ready.
  void SetUp() override {
    ReportTest::SetUp();
    if (HasFatalFailure()) return;
    // The arguments after the name are hourly rate, distance rate, minimum per task, rounding,
    // minimum per bill and category. Money(50, -2) is 0.50. Category 1 prints as "Category A" and
    // 0 as "Unfiled".
    alpha_ = AddAccount({"Alpha", Money(60, 0), Money(50, -2), 0, 15, 0, 1});
    bravo_ = AddAccount({"Bravo", {}, {}, 30, 0, 0, 0});
    // A record holds only its start, and an activity lasts until the next record begins. The stop
    // marker at 11:00 is what gives the last Alpha record its 40 minutes; without it that activity
    // would still be running.
    WriteLog({{At(9, 0), alpha_, "Design", Money(12345, -3), 0, Code("DSGN")},
              {At(10, 10), bravo_, "Call\n"},
              {At(10, 20), alpha_, "", LOG_NO_EXPENSE, 30, Code("DSGN")},
              {At(11, 0), LOG_STOP}});
  }

  // The listing shows time after the minimum per task but before rounding: Bravo's 10 minutes read
  // 0:30 beside the true times, while Alpha's 70 stay 1:10. The expense 12.345 is cut to 12.34.
  // The line feed that ends Bravo's note adds no empty line, and the Alpha record without a note
  // still gets its indented, empty note line.
  static std::string Listing() {
    return "Mar 10, 2026:\n"
           "\tAlpha [ Category A ]\n\t\t" + kTwoNbsp + "1:10" + Times(9, 0, 10, 10) +
           "\n\t\t\tExpense:\t$12.34\n\t\t\tCode:\t\tDSGN\n\t\t\tDesign\n"
           "\tBravo [ Unfiled ]\n\t\t" + kTwoNbsp + "0:30" + Times(10, 10, 10, 20) + "\n\t\t\tCall\n"
           "\tAlpha [ Category A ]\n\t\t" + kTwoNbsp + "0:40" + Times(10, 20, 11, 0) +
           "\n\t\t\tMiles:\t\t30\n\t\t\tCode:\t\tDSGN\n\t\t\t\n";
  }

  // Alpha: 110 minutes rounded to 105; Bravo: 30. All: 135.
  static std::string Accounts() {
    // Shares are of the 135 billed minutes: 105/135 is 77.8, shown as 78%, and 30/135 is 22.2,
    // shown as 22%. The blanks after the percentage fill up the wider placeholder it overwrites,
    // seven characters in all. Money follows the rounded time: 105 minutes at 60 an hour is
    // $105.00, and 30 miles at 0.50 are $15.00. Here 12.345 is rounded to 12.35, not cut as in the
    // listing.
    return "\n\tAlpha - 78%    \n\t\tHours:\t" + kTwoNbsp + "1:45 ($105.00)\n\t\tExpense:\t$12.35"
           "\n\t\tMiles:\t\t30 ($15.00)\n"
           "\n\tBravo - 22%    \n\t\tHours:\t" + kTwoNbsp + "0:30 \n";
  }

  // Unfiled comes first although Alpha's record is the earlier one. The percentages carry no
  // filling blanks here, unlike those of the account blocks. The blank after a duration is there
  // even when no amount follows, hence "0:30 " for Bravo, who has no rate.
  static std::string Categories() {
    return kCategoryHeading + "\n\n\tUnfiled - 22%\n\t\tHours:\t" + kTwoNbsp + "0:30 " +
           "\n\n\tCategory A - 78%\n\t\tHours:\t" + kTwoNbsp + "1:45 ($105.00)\n\t\tExpense:\t$12.35"
           "\n\t\tMiles:\t\t30 ($15.00)";
  }

  // Rows last met first: no code (10 raw minutes), then DSGN (110).
  static std::string Codes() {
    // These rows set raw minutes against the billed total, so they need not add up to 100%: 10/135
    // is 7.4, shown as 7%, and 110/135 is 81.5, shown as 81%. Bravo's minimum of 30 and Alpha's
    // rounding to 105 do not reach them.
    return "\n\n\tACTIVITY CODE BREAKDOWN:"
           "\n\t\tHours:\n\t\t\tOther:\t" + kTwoNbsp + "0:10  - 7%\n\t\t\tDSGN:\xA0\t" + kTwoNbsp + "1:50  - 81%"
           "\n\t\tExpense:\n\t\t\tDSGN:\xA0\t\t$12.35"
           "\n\t\tMiles:\t\t\n\t\t\tDSGN:\xA0\t\t30";
  }

  // The billed minutes 105 and 30 make 135, or 2:15. The amount beside them is Alpha's alone,
  // since Bravo has no rate.
  static std::string Totals() {
    return "\n" + kTotalsHeading + "\n\t\tHours:\t" + kTwoNbsp + "2:15 ($105.00)\n\t\tExpense:\t$12.35" +
           "\n\t\tMiles:\t\t30 ($15.00)\n";
  }

  // Set by SetUp from ACCT_Add, which the fixture expects to return a nonzero id. In a report's
  // account filter 0 stands for all accounts.
  uint32_t alpha_ = 0, bravo_ = 0;
};

// Compares the whole file, so the order of the parts and the line feeds between them are fixed
// along with the figures. A change to one part's text belongs in the helper that builds it.
TEST_F(ReportFullTest, FullReportHasEveryPart) {
  EXPECT_TRUE(SameText(Heading(10, 10) + Listing() + kSummaryHeading + Accounts() + Categories() + Codes() + Totals(),
                       Generate(REPORT_FULL)));
}

TEST_F(ReportFullTest, PassesHandleWaitingMessagesWithoutWaiting) {
  // The clock here moves only while the program waits.
  const uint32_t before = PLAT_Ticks();
  // The text is not needed here; only the ticks spent making it count.
  Generate(REPORT_FULL);
  EXPECT_LT(PLAT_Ticks() - before, 100u) << "a report of four passes waited between them";
}

TEST_F(ReportFullTest, SummaryOnlyHasNeitherListingNorCodes) {
  EXPECT_TRUE(SameText(Heading(10, 10) + Accounts() + Categories() + Totals(), Generate(REPORT_SUMMARY)));
}

// Durations are rounded to tenths with halves going up: 70 minutes are 1.17 and show 1.2, 105 are
// 1.75 and show 1.8, 135 are 2.25 and show 2.3. Amounts and shares still come from the minutes:
// Alpha stays at $105.00, where 1.8 hours at 60 would make $108.00.
TEST_F(ReportFullTest, TenthsStyleRoundsEveryDuration) {
  const std::string expected =
      Heading(10, 10) +
      "Mar 10, 2026:\n"
      "\tAlpha [ Category A ]\n\t\t" + kTwoNbsp + "1.2" + Times(9, 0, 10, 10) +
      "\n\t\t\tExpense:\t$12.34\n\t\t\tCode:\t\tDSGN\n\t\t\tDesign\n"
      "\tBravo [ Unfiled ]\n\t\t" + kTwoNbsp + "0.5" + Times(10, 10, 10, 20) + "\n\t\t\tCall\n"
      "\tAlpha [ Category A ]\n\t\t" + kTwoNbsp + "0.7" + Times(10, 20, 11, 0) +
      "\n\t\t\tMiles:\t\t30\n\t\t\tCode:\t\tDSGN\n\t\t\t\n" + kSummaryHeading +
      "\n\tAlpha - 78%    \n\t\tHours:\t" + kTwoNbsp + "1.8 ($105.00)\n\t\tExpense:\t$12.35"
      "\n\t\tMiles:\t\t30 ($15.00)\n"
      "\n\tBravo - 22%    \n\t\tHours:\t" + kTwoNbsp + "0.5 \n" + kCategoryHeading +
      "\n\n\tUnfiled - 22%\n\t\tHours:\t" + kTwoNbsp + "0.5 " +
      "\n\n\tCategory A - 78%\n\t\tHours:\t" + kTwoNbsp + "1.8 ($105.00)\n\t\tExpense:\t$12.35"
      "\n\t\tMiles:\t\t30 ($15.00)"
      "\n\n\tACTIVITY CODE BREAKDOWN:"
      "\n\t\tHours:\n\t\t\tOther:\t" + kTwoNbsp + "0.2  - 7%\n\t\t\tDSGN:\xA0\t" + kTwoNbsp + "1.8  - 81%"
      "\n\t\tExpense:\n\t\t\tDSGN:\xA0\t\t$12.35"
      "\n\t\tMiles:\t\t\n\t\t\tDSGN:\xA0\t\t30" +
      "\n" + kTotalsHeading + "\n\t\tHours:\t" + kTwoNbsp + "2.3 ($105.00)\n\t\tExpense:\t$12.35" +
      "\n\t\tMiles:\t\t30 ($15.00)\n";
  EXPECT_TRUE(SameText(expected, Generate(REPORT_FULL_TENTHS)));
}

// The filter applies before the total is formed, so Bravo's 30 minutes are measured against 30 and
// not 135.
TEST_F(ReportFullTest, AccountFilterGivesItAllTheMinutes) {
  APP_Prefs().reportAccount = bravo_;
  EXPECT_TRUE(SameText(Heading(10, 10) + "\n\tBravo - 100%   \n\t\tHours:\t" + kTwoNbsp + "0:30 \n" +
                           kCategoryHeading + "\n\n\tUnfiled - 100%\n\t\tHours:\t" + kTwoNbsp + "0:30 " + "\n" +
                           kTotalsHeading + "\n\t\tHours:\t" + kTwoNbsp + "0:30 \n",
                       Generate(REPORT_SUMMARY)));
}

// Category 0 is Unfiled, which is a real filter value and not "no filter"; that is
// APP_ALL_CATEGORIES. Only Bravo's account is in it.
TEST_F(ReportFullTest, CategoryFilterLeavesTheOtherCategoriesOut) {
  APP_Prefs().reportCategory = 0;
  const std::string report = Generate(REPORT_FULL);
  EXPECT_EQ(report.find("Alpha"), std::string::npos);
  EXPECT_NE(report.find("\n\tBravo - 100%   "), std::string::npos);
  // Only the code-less interval was met, so there is no code breakdown.
  EXPECT_EQ(report.find("ACTIVITY CODE"), std::string::npos);
}

// A request's filters are the report's; the saved ones are not looked at.
TEST_F(ReportFullTest, ARequestFiltersByItsOwnFiltersNotTheSavedOnes) {
  // Taken while no filter is saved, as the text to compare the unfiltered request with at the end.
  const std::string everyAccount = Generate(REPORT_SUMMARY);
  APP_Prefs().reportCategory = 0;
  ASSERT_EQ(REPORT_GenerateRequest({REPORT_SUMMARY, At(0, 0), At(12, 0), APP_ALL_CATEGORIES, bravo_}), 0);
  // Read at once, because the next report overwrites the same work file.
  const std::string requested = ReadFile(ProgramFolder() / REPORT_WORK_FILE);
  APP_Prefs().reportCategory = APP_ALL_CATEGORIES;
  APP_Prefs().reportAccount = bravo_;
  EXPECT_TRUE(SameText(Generate(REPORT_SUMMARY), requested));
  EXPECT_FALSE(SameText(everyAccount, requested));
  // The saved account filter still names Bravo here. Account 0 in the request must mean all
  // accounts; falling back to the saved filter would lose Alpha.
  ASSERT_EQ(REPORT_GenerateRequest({REPORT_SUMMARY, At(0, 0), At(12, 0), APP_ALL_CATEGORIES, 0}), 0);
  EXPECT_TRUE(SameText(everyAccount, ReadFile(ProgramFolder() / REPORT_WORK_FILE)));
}

// A symbol made of letters is set off from the number by a blank in the listing, in the expense
// lines and inside the brackets after the hours.
TEST_F(ReportFullTest, LetterSymbolTakesABlankAndOthersNone) {
  STR_CopyN(APP_Prefs().currencySymbol, "USD", sizeof APP_Prefs().currencySymbol);
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("\n\t\t\tExpense:\tUSD 12.34"), std::string::npos);
  EXPECT_NE(report.find("\n\t\tExpense:\tUSD 12.35"), std::string::npos);
  EXPECT_NE(report.find("1:45 (USD 105.00)"), std::string::npos);
  STR_CopyN(APP_Prefs().currencySymbol, "\x80", sizeof APP_Prefs().currencySymbol);
  // The literal is split because a hex escape takes in all hex digits that follow, so "\x80105"
  // would be read as one character too large for a byte.
  EXPECT_NE(Generate(REPORT_FULL).find("1:45 (\x80" "105.00)"), std::string::npos);
}

// Only the label changes. The distance stays 30, as it was logged, with no conversion from miles.
TEST_F(ReportFullTest, MetricUnitsLabelKilometres) {
  APP_Prefs().metricUnits = 1;
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("\n\t\t\tKilom:\t\t30"), std::string::npos);
  EXPECT_EQ(report.find("Miles"), std::string::npos);
}

// The installed progress display sees the box open, every account's step
// and the box close, in that order.
TEST_F(ReportFullTest, TheProgressDisplaySeesEveryStep) {
  // Declared before the scope that holds its address, so it is destroyed after the display is
  // removed.
  std::vector<std::string> steps;
  // The lambda captures nothing and reaches the list through the context pointer. Each call
  // becomes "position/total", with the text added when there is one, or "closed" once the box is
  // no longer open.
  const auto display = [](void* context, const ReportProgress& progress) {
    std::string step = progress.open ? std::to_string(progress.position) + "/" + std::to_string(progress.total)
                                     : std::string("closed");
    if (progress.open && progress.text[0]) step += std::string(" ") + progress.text;
    static_cast<std::vector<std::string>*>(context)->push_back(step);
  };
  const ReportProgressScope installed({display, &steps});
  Generate(REPORT_FULL);
  // Stops the test before the index size() - 2 below could wrap round on a short list.
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), "0/0");
  EXPECT_EQ(steps[steps.size() - 2], "5/5 Bravo");
  EXPECT_EQ(steps.back(), "closed");
}

// Closing clears only the open flag. The position, total and text of the last step stay in the
// shared report context, where they can still be read.
TEST_F(ReportFullTest, ProgressEndsOnTheLastAccountAndCloses) {
  Generate(REPORT_FULL);
  const ReportProgress& progress = REPORT_Context()->progress;
  EXPECT_FALSE(progress.open);
  EXPECT_EQ(progress.total, 5);
  EXPECT_EQ(progress.position, 5);
  EXPECT_STREQ(progress.text, "Bravo");
}

// ---------------------------------------------------------------------------
// Empty ranges and single accounts

TEST_F(ReportTest, EmptyRangeKeepsOnlyTheHeadings) {
  // The account has no activity, so it gets no block and no category line. The code breakdown goes
  // without even its heading, unlike the categories and totals, and the CSV file is left with its
  // header row.
  AddAccount({"Alpha", Money(60, 0)});
  EXPECT_TRUE(SameText(Heading(10, 10) + kSummaryHeading + kCategoryHeading + "\n" + kTotalsHeading,
                       Generate(REPORT_FULL)));
  EXPECT_TRUE(SameText(Heading(10, 10) + kCategoryHeading + "\n" + kTotalsHeading, Generate(REPORT_SUMMARY)));
  EXPECT_TRUE(SameText(CsvHeader(), Generate(REPORT_CSV)));
}

// The billed minutes of one account with a single interval.
struct BillingCase {
  // Length of the interval, before rounding and the minimum per bill are applied.
  int32_t minutes;
  int16_t rounding;
  int16_t minBill;
  const char* billed;  // the Hours line's duration; null: the account is left out
};

// The parameter cases build on the plain report fixture, so each one starts with no accounts or
// records and adds its own.
class ReportBillingTest : public ReportTest, public ::testing::WithParamInterface<BillingCase> {};

TEST_P(ReportBillingTest, RoundingThenMinimumPerBill) {
  const BillingCase& billing = GetParam();
  // There are no rates, so no amounts follow the hours, and the minimum per task is 0, so it
  // cannot change the result.
  const uint32_t id = AddAccount({"Alpha", {}, {}, 0, billing.rounding, billing.minBill, 0});
  WriteLog({{At(9, 0), id}, {At(9, 0) + TimeSecs(billing.minutes) * 60, LOG_STOP}});
  const std::string report = Generate(REPORT_SUMMARY);
  if (!billing.billed) {
    // Time rounded to nothing leaves the same text as an empty range: no block, no category and no
    // total.
    EXPECT_TRUE(SameText(Heading(10, 10) + kCategoryHeading + "\n" + kTotalsHeading, report));
    return;
  }
  // With one account the same Hours line serves its block, its category and the totals.
  const std::string hours = "\n\t\tHours:\t" + kTwoNbsp + billing.billed + " ";
  EXPECT_TRUE(SameText(Heading(10, 10) + "\n\tAlpha - 100%   " + hours + "\n" + kCategoryHeading +
                           "\n\n\tUnfiled - 100%" + hours + "\n" + kTotalsHeading + hours + "\n",
                       report));
}

// Rounding goes to the nearest multiple: with 15, 7 minutes become 0 and 8 become 15, 22 become 15
// and 23 become 30. A minimum per bill then lifts the result, even from 0, so 7 is billed as 15 in
// the first case and 50, rounded to 45, as 60. It leaves larger values alone: 70 becomes 75.
// Rounding by 1 or by 0 keeps the minutes as they are.
INSTANTIATE_TEST_SUITE_P(Minutes, ReportBillingTest,
                         ::testing::Values(BillingCase{7, 15, 15, "0:15"}, BillingCase{7, 15, 0, nullptr},
                                           BillingCase{8, 15, 0, "0:15"}, BillingCase{22, 15, 0, "0:15"},
                                           BillingCase{23, 15, 0, "0:30"}, BillingCase{7, 1, 0, "0:07"},
                                           BillingCase{7, 0, 0, "0:07"}, BillingCase{50, 15, 60, "1:00"},
                                           BillingCase{70, 15, 60, "1:15"}));

// The 10 minutes are raised to 30, which makes $30.00 at 60 an hour. The code row keeps the raw
// 10, and its share is 10/30, or 33%.
TEST_F(ReportTest, MinimumPerTaskBillsButLeavesTheCodeRowRaw) {
  const uint32_t id = AddAccount({"Alpha", Money(60, 0), {}, 30, 0, 0, 0});
  WriteLog({{At(9, 0), id, "", LOG_NO_EXPENSE, 0, Code("MEET")}, {At(9, 10), LOG_STOP}});
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("\n\t\t" + kTwoNbsp + "0:30" + Times(9, 0, 9, 10)), std::string::npos);
  EXPECT_NE(report.find("\n\t\tHours:\t" + kTwoNbsp + "0:30 ($30.00)"), std::string::npos);
  EXPECT_NE(report.find("\n\t\t\tMEET:\xA0\t" + kTwoNbsp + "0:10  - 33%"), std::string::npos);
}

// Time that rounds to nothing still shows in the code breakdown, whose
// share of no billed minutes is 0%.
TEST_F(ReportTest, CodeShareOfNoBilledMinutesIsZero) {
  // Seven minutes rounded to 15 give 0 and there is no minimum, so the billed total that the code
  // row would be divided by is 0.
  const uint32_t id = AddAccount({"Alpha", {}, {}, 0, 15, 0, 0});
  WriteLog({{At(9, 0), id, "", LOG_NO_EXPENSE, 0, Code("MEET")}, {At(9, 7), LOG_STOP}});
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("\n\t\t\tMEET:\xA0\t" + kTwoNbsp + "0:07  - 0%"), std::string::npos);
  // Nothing follows the totals heading, as no billed time, expense or distance is left to show.
  EXPECT_TRUE(report.ends_with(kTotalsHeading));
}

// Each share is rounded by itself: 60/180 is 33%, and the missing 1% is not handed to any account
// or category.
TEST_F(ReportTest, ThreeEqualAccountsShowAThirdEach) {
  const uint32_t a = AddAccount({"A", {}, {}, 0, 0, 0, 1});
  const uint32_t b = AddAccount({"B", {}, {}, 0, 0, 0, 2});
  const uint32_t c = AddAccount({"C", {}, {}, 0, 0, 0, 3});
  WriteLog({{At(9, 0), a}, {At(10, 0), b}, {At(11, 0), c}, {At(12, 0), LOG_STOP}});
  const std::string block = "    \n\t\tHours:\t" + kTwoNbsp + "1:00 \n";
  const std::string hours = "\n\t\tHours:\t" + kTwoNbsp + "1:00 ";
  EXPECT_TRUE(SameText(Heading(10, 10) + "\n\tA - 33%" + block + "\n\tB - 33%" + block + "\n\tC - 33%" + block +
                           kCategoryHeading + "\n\n\tCategory A - 33%" + hours + "\n\n\tCategory B - 33%" + hours +
                           "\n\n\tCategory C - 33%" + hours + "\n" + kTotalsHeading + "\n\t\tHours:\t" + kTwoNbsp +
                           "3:00 \n",
                       Generate(REPORT_SUMMARY)));
}

// An account name that looks like a placeholder is not one.
TEST_F(ReportTest, NameLikeAPlaceholderIsLeftAlone) {
  // The digits in the name equal this account's own 60 minutes, so a replacement that searched the
  // text would find the name first. The shares are 60/240 and 180/240.
  const uint32_t a = AddAccount({"A - ##00060"});
  const uint32_t b = AddAccount({"B"});
  WriteLog({{At(9, 0), a}, {At(10, 0), b}, {At(13, 0), LOG_STOP}});
  const std::string report = Generate(REPORT_SUMMARY);
  EXPECT_NE(report.find("\n\tA - ##00060 - 25%    \n"), std::string::npos);
  EXPECT_NE(report.find("\n\tB - 75%    \n"), std::string::npos);
}

// More than 99999 minutes take a sixth digit; the share overwrites all of
// them.
TEST_F(ReportTest, SixDigitMinutesAreOverwrittenWhole) {
  const uint32_t id = AddAccount({"Alpha"});
  // Eighty days are 115200 minutes, or 1920 hours. The extra digit makes the placeholder one
  // longer, so four blanks follow "100%" instead of the usual three.
  WriteLog({{At(0, 0, -80), id}, {At(0, 0), LOG_STOP}});
  const std::string report = Generate(REPORT_SUMMARY, -80, 0);
  EXPECT_NE(report.find("\n\tAlpha - 100%    \n\t\tHours:\t1920:00 \n"), std::string::npos);
}

// With no later record the activity has no end and no duration. The block therefore has neither a
// share after the name nor an Hours line, while 12 miles at 1.00 still bill $12.00.
TEST_F(ReportTest, RunningActivityCountsItsExpenseAndDistanceOnly) {
  const uint32_t id = AddAccount({"Alpha", Money(60, 0), Money(1, 0)});
  WriteLog({{At(9, 0), id, "On the road", Money(250, -2), 12}});
  const std::string expected =
      Heading(10, 10) + "Mar 10, 2026:\n\tAlpha [ Unfiled ]\n\t\t\xA0In progress (" + Time(9, 0) + " - ?)" +
      "\n\t\t\tExpense:\t$2.50\n\t\t\tMiles:\t\t12\n\t\t\tOn the road\n" + kSummaryHeading +
      "\n\tAlpha\n\t\tExpense:\t$2.50\n\t\tMiles:\t\t12 ($12.00)\n" + kCategoryHeading +
      "\n\n\tUnfiled\n\t\tExpense:\t$2.50\n\t\tMiles:\t\t12 ($12.00)" + "\n" + kTotalsHeading +
      "\n\t\tExpense:\t$2.50\n\t\tMiles:\t\t12 ($12.00)\n";
  EXPECT_TRUE(SameText(expected, Generate(REPORT_FULL)));
}

// An interval across midnight belongs to the day it began, whole; so does
// one that began the evening before the range and ran past its first
// midnight. One that ended before that midnight is not in the report.
TEST_F(ReportTest, IntervalsAcrossMidnightKeepTheirDayAndLength) {
  // The range starts at midnight on March 10. The 22:00 record starts before it but ends at 01:00,
  // so it is listed whole under March 9, though the heading still begins at the 10th. It adds 3:00
  // to the 3:30 of the late one, making 6:30. The 18:00 record ended at 19:00 and is left out.
  const uint32_t id = AddAccount({"Alpha"});
  WriteLog({{At(18, 0, -1), id, "ended before"},
            {At(19, 0, -1), LOG_STOP},
            {At(22, 0, -1), id, "evening before"},
            {At(1, 0), LOG_STOP},
            {At(23, 0), id, "late"},
            {At(2, 30, 1), LOG_STOP}});
  const std::string report = Generate(REPORT_FULL, 0, 1);
  const std::string expected =
      Heading(10, 11) + "Mar 9, 2026:\n\tAlpha [ Unfiled ]\n\t\t" + kTwoNbsp + "3:00" + Times(22, 0, 1, 0) +
      "\n\t\t\tevening before\n" + "Mar 10, 2026:\n\tAlpha [ Unfiled ]\n\t\t" + kTwoNbsp + "3:30" +
      Times(23, 0, 2, 30) + "\n\t\t\tlate\n" + kSummaryHeading + "\n\tAlpha - 100%   \n\t\tHours:\t" + kTwoNbsp +
      "6:30 \n" + kCategoryHeading + "\n\n\tUnfiled - 100%\n\t\tHours:\t" + kTwoNbsp + "6:30 " + "\n" +
      kTotalsHeading + "\n\t\tHours:\t" + kTwoNbsp + "6:30 \n";
  EXPECT_TRUE(SameText(expected, report));
}

// Hours are lined up with non-breaking spaces: two before one digit, one before two digits and
// none before three. A runs from midnight on March 5 to noon on March 9, which is 108 hours, and B
// from noon to 22:30.
TEST_F(ReportTest, HundredHoursTakeNoIndentAndTenHoursOne) {
  const uint32_t a = AddAccount({"A"});
  const uint32_t b = AddAccount({"B"});
  WriteLog({{At(0, 0, -5), a}, {At(12, 0, -1), b}, {At(22, 30, -1), LOG_STOP}});
  const std::string report = Generate(REPORT_SUMMARY, -5, 0);
  EXPECT_NE(report.find("\n\t\tHours:\t108:00 \n"), std::string::npos);
  EXPECT_NE(report.find("\n\t\tHours:\t\xA0" "10:30 \n"), std::string::npos);
}

// The id belongs to no account. The listing still shows the interval with an empty name under
// Unfiled, but blocks and totals are built from known accounts, so its half hour appears in
// neither.
TEST_F(ReportTest, UnknownAccountIsListedUnnamedButNotBilled) {
  AddAccount({"Alpha"});
  WriteLog({{At(9, 0), 12345, "lost"}, {At(9, 30), LOG_STOP}});
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("Mar 10, 2026:\n\t [ Unfiled ]\n\t\t" + kTwoNbsp + "0:30"), std::string::npos);
  EXPECT_TRUE(report.ends_with(kTotalsHeading));
}

// Summary money is rounded half away from zero and the totals add the
// rounded amounts; listing money is cut.
TEST_F(ReportTest, SummaryRoundsAndListingCuts) {
  // The three expenses add up to 24.685, which the summary shows as 24.69, or as 25 with no
  // decimals. In the listing 12.345 is cut to 12.34, and -0.005 is cut to a bare 0 without sign or
  // decimals.
  const uint32_t id = AddAccount({"Alpha"});
  WriteLog({{At(9, 0), id, "", Money(12345, -3)},
            {At(9, 30), id, "", Money(12345, -3)},
            {At(10, 0), id, "", Money(5, -3, true)},
            {At(10, 30), LOG_STOP}});
  const std::string report = Generate(REPORT_FULL);
  EXPECT_NE(report.find("\n\t\t\tExpense:\t$12.34\n"), std::string::npos);
  EXPECT_NE(report.find("\n\t\t\tExpense:\t$0\n"), std::string::npos);
  EXPECT_NE(report.find("\n\tAlpha - 100%   \n\t\tHours:\t" + kTwoNbsp + "1:30 \n\t\tExpense:\t$24.69\n"),
            std::string::npos);
  APP_Prefs().currencyDigits = 0;
  EXPECT_NE(Generate(REPORT_FULL).find("\n\t\tExpense:\t$25\n"), std::string::npos);
}

// The amount is 5 followed by 40 zeros. The listing prints OVR in place of the digits and keeps
// the currency symbol in front.
TEST_F(ReportTest, MoneyTooLongForItsPieceIsOverflow) {
  const uint32_t id = AddAccount({"Alpha"});
  WriteLog({{At(9, 0), id, "", Money(5, 40)}, {At(9, 30), LOG_STOP}});
  EXPECT_NE(Generate(REPORT_FULL).find("\n\t\t\tExpense:\t$OVR\n"), std::string::npos);
}

}  // namespace
}  // namespace reporttest
