/*
 * Runs the library on a synthetic program file of alert records and checks how those alerts are
 * found, read, formatted and answered. Before each test the fixture builds the stream, starts the
 * library on it and empties g_shown. A ResAlertPresenterScope then installs a callback for as long
 * as it lives, and AnswerByName copies what it is given into g_shown, which the tests inspect
 * after the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/alert.h"
#include "res_stream.h"

namespace {

constexpr FourCharCode kAlert = FCC("ALRT");

// What the presenter saw, for the checks.
std::vector<ResAlert> g_shown;

// The answer depends on the name alone, so an alert raised by number must still arrive with its
// name. 256 does not fit in one byte, which shows that the answer comes back whole. Another name
// is answered with 0.
int32_t AnswerByName(void*, const ResAlert& alert) {
  g_shown.push_back(alert);
  if (alert.name == FCC("aRem")) return 1;
  if (alert.name == FCC("hPro")) return 256;
  return 0;
}

class ResAlertTest : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    g_shown.clear();
    StreamBuilder stream;
    // Records 72, 58 and 85 are readable and have names in the name table. Record 90 lies about
    // its title's length, and 91 is filed as an alert although its body says 'FORM'; both serve
    // the failure test.
    stream.Add(kAlert, 72, AlertRecord(72, FCC("Conf"), FCC("aRem"), "Confirmation", "Delete account '%s'?",
                                       {"&Delete", "&Cancel"}, 0, 1))
        .Add(kAlert, 58, AlertRecord(58, FCC("Info"), FCC("mSav"), "Backup Complete",
                                     "Backed up %hd log entries, %hd Accounts", {"&OK"}, 0, 0))
        .Add(kAlert, 85, AlertRecord(85, FCC("Errr"), FCC("hPro"), "Activity in Progress", "Stop first.",
                                     {"&Stop", "&Cancel"}, 0, 1))
        .Add(kAlert, 90, LyingAlert())
        .Add(kAlert, 91, Elements().Flag(FCC("Warn")).Record(FCC("FORM")))
        .Name(kAlert, FCC("aRem"), 72)
        .Name(kAlert, FCC("mSav"), 58)
        .Name(kAlert, FCC("hPro"), 85)
        .Name(kAlert, FCC("bad!"), 90);
    Start(stream.Build());
  }

  // A title block whose length runs past the record.
  static Bytes LyingAlert() {
    Bytes record = AlertRecord(90, FCC("Errr"), FCC("bad!"), "Title", "Message", {"&OK"}, 0, 0);
    // The record header, 'Iden', the kind, three codes, 'FBeg', the 'TITL' tag.
    const size_t titleLengthAt = 8 + 8 + 4 + 3 * 8 + 4 + 4;
    // The sum above is 52, where the title block's length stands. It was 12 ('Text', "Title" and
    // three zero bytes) and becomes 4096. Changing the element order in AlertRecord moves this
    // place.
    SetBe32(record, titleLengthAt, 0x1000);
    return record;
  }
};

TEST_F(ResAlertTest, WithoutAPresenterAlertsReturnMinusOne) {
  EXPECT_EQ(RES_Alert(FCC("aRem")), -1);
  EXPECT_EQ(RES_AlertArgs(FCC("aRem"), "Travel"), -1);
}

TEST_F(ResAlertTest, ThePresenterAnswersByName) {
  {
    // The inner block ends the scope before the last two checks, which expect -1 again and no
    // fourth entry in g_shown.
    const ResAlertPresenterScope presenter({AnswerByName, nullptr});
    EXPECT_EQ(RES_Alert(FCC("aRem")), 1);
    // Raised by number, this alert still reaches the presenter as 'mSav', a name for which
    // AnswerByName returns 0.
    EXPECT_EQ(RES_Alert(58), 0);
    EXPECT_EQ(RES_Alert(FCC("hPro")), 256);
    ASSERT_EQ(g_shown.size(), 3u);
    EXPECT_EQ(g_shown[1].name, FCC("mSav"));
  }
  EXPECT_EQ(RES_Alert(FCC("aRem")), -1);
  EXPECT_EQ(g_shown.size(), 3u);
}

// A tool's answers inside a session's: the inner scope's context answers,
// and its end gives the alerts back to the outer presenter.
TEST_F(ResAlertTest, AScopedPresenterAnswersWithItsContextAndGivesWayAtItsEnd) {
  // The lambda captures nothing, as it must to convert to a plain function pointer, so its answer
  // can come only through the context.
  const auto fixed = [](void* context, const ResAlert&) { return *static_cast<int32_t*>(context); };
  int32_t outerAnswer = 3, innerAnswer = 7;
  const ResAlertPresenterScope outer({fixed, &outerAnswer});
  {
    const ResAlertPresenterScope inner({fixed, &innerAnswer});
    EXPECT_EQ(RES_Alert(FCC("aRem")), 7);
    // Changed after the scope was made: the new answer shows that the context is read at each
    // call.
    innerAnswer = 8;
    EXPECT_EQ(RES_Alert(FCC("aRem")), 8);
  }
  EXPECT_EQ(RES_Alert(FCC("aRem")), 3);
}

TEST_F(ResAlertTest, TheRecordGivesKindTitleMessageAndButtons) {
  const ResAlertPresenterScope presenter({AnswerByName, nullptr});
  RES_Alert(FCC("aRem"));
  // Stops the test here if nothing was shown, since g_shown[0] would then be out of bounds.
  ASSERT_EQ(g_shown.size(), 1u);
  const ResAlert& alert = g_shown[0];
  EXPECT_EQ(alert.id, 72u);
  EXPECT_EQ(alert.kind, FCC("Conf"));
  EXPECT_STREQ(alert.title, "Confirmation");
  EXPECT_STREQ(alert.message, "Delete account '%s'?");  // shown as it stands
  ASSERT_EQ(alert.buttonCount, 2);
  EXPECT_STREQ(alert.buttons[0], "&Delete");
  EXPECT_STREQ(alert.buttons[1], "&Cancel");
  EXPECT_EQ(alert.defaultButton, 0u);
  EXPECT_EQ(alert.escapeButton, 1u);
}

TEST_F(ResAlertTest, AlertArgsFormatsTheMessage) {
  const ResAlertPresenterScope presenter({AnswerByName, nullptr});
  EXPECT_EQ(RES_AlertArgs(FCC("aRem"), "Travel"), 1);
  EXPECT_EQ(RES_AlertArgs(FCC("mSav"), 120, int16_t(7)), 0);
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_STREQ(g_shown[0].message, "Delete account 'Travel'?");
  EXPECT_STREQ(g_shown[1].message, "Backed up 120 log entries, 7 Accounts");
}

TEST_F(ResAlertTest, AlertsThatCannotBeReadAreNotShown) {
  const ResAlertPresenterScope presenter({AnswerByName, nullptr});
  // In order: the title length past the record, the body of type 'FORM', a number without a record
  // and a name without an entry.
  for (uint32_t alert : {FCC("bad!"), uint32_t(91), uint32_t(4), FCC("gone")}) {
    EXPECT_EQ(RES_Alert(alert), -1) << alert;
    ResAlert read;
    EXPECT_EQ(RES_AlertRead(alert, false, nullptr, 0, &read), ERR_FAILED) << alert;
  }
  EXPECT_TRUE(g_shown.empty());
  // Record 72 is readable, so only the null result pointer can cause this failure.
  EXPECT_EQ(RES_AlertRead(72, false, nullptr, 0, nullptr), ERR_FAILED);
}

TEST_F(ResAlertTest, ReadingCutsLongTextsToTheirFields) {
  // SetUp has already started the library on the shared stream, so it is stopped before Start runs
  // on another one.
  Stop();
  const std::string title(200, 'T'), message(3000, 'm'), caption(100, 'b');
  // All twelve pointers share the buffer of caption, which must stay unchanged until AlertRecord
  // has copied it.
  std::vector<const char*> buttons(12, caption.c_str());
  StreamBuilder stream;
  stream.Add(kAlert, 7, AlertRecord(7, FCC("Info"), FCC("long"), title.c_str(), message.c_str(), buttons, 0, 0));
  Start(stream.Build());

  ResAlert alert;
  ASSERT_EQ(RES_AlertRead(7, true, nullptr, 0, &alert), ERR_NONE);
  // One byte of the field is kept for the closing NUL, hence the size less one here and below.
  EXPECT_EQ(std::string(alert.title), title.substr(0, RES_ALERT_TITLE_SIZE - 1));
  EXPECT_EQ(std::string(alert.message), message.substr(0, RES_ALERT_MESSAGE_SIZE - 1));
  // The record holds twelve buttons; the count stops at the limit, which must be at least 10 for
  // the check of buttons[9].
  EXPECT_EQ(alert.buttonCount, RES_ALERT_BUTTONS_MAX);
  EXPECT_EQ(std::string(alert.buttons[9]), caption.substr(0, RES_ALERT_BUTTON_SIZE - 1));
  // No name table: the name is the one the record carries.
  EXPECT_EQ(alert.name, FCC("long"));
}

}  // namespace
