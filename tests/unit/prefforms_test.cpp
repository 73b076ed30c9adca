// The preferences forms as the user drives them: keys and taps posted to the
// running form, alerts answered by a presenter of the test, and the
// preferences record looked at when the form has closed. Also the load's
// checks of numbers a damaged or hostile file holds.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "accounts.h"
#include "file/alert.h"
#include "form_fixture.h"
#include "form_probe.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "machine/timesecs.h"
#include "prefforms.h"
#include "prefs.h"

namespace {

using formprobe::Control;
using formprobe::Press;
using formprobe::Tap;
using formprobe::Type;

constexpr uint32_t kEnter = 13, kEscape = 27, kTab = 9;

std::string TextOf(const Form& form, FourCharCode tag) {
  const char* text = CTL_GetText(&Control(form, tag), 0);
  return text ? text : "";
}
int32_t ValueOf(const Form& form, FourCharCode tag) { return CTL_GetValue(&Control(form, tag)); }
FourCharCode TagAt(const Form& form, int32_t index) {
  return index >= 0 && size_t(index) < form.controls.size() ? form.controls[size_t(index)].tag : 0;
}
FourCharCode SelectedTag(const Form& form) { return TagAt(form, form.selected); }
FourCharCode FocusedTag(const Form& form) { return TagAt(form, form.focused); }

std::vector<uint8_t> RecordBytes() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&APP_Prefs());
  return std::vector<uint8_t>(bytes, bytes + APP_PREFS_SAVED_SIZE);
}

// Answers every alert with the index the test chose and keeps their names.
struct AlertAnswers {
  int32_t answer = 0;
  std::vector<FourCharCode> shown;
  static int32_t Answer(void* context, const ResAlert& alert) {
    auto* answers = static_cast<AlertAnswers*>(context);
    answers->shown.push_back(alert.name);
    return answers->answer;
  }
};

class PrefFormsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The small handheld's screen, set before the window opens, which then keeps it.
    ASSERT_TRUE(SYS_ScreenSizeSet(240, 320));
    Start({ReadText(ResourcesFolder() / "prefforms.res"), ReadText(ResourcesFolder() / "menus.res"),
           ReadText(ResourcesFolder() / "tips.res"), ReadText(ResourcesFolder() / "timepickers.res"),
           ReadText(ResourcesFolder() / "datepicker.res")},
          true, KOBL_GRAPHICS | KOBL_INPUT);
    APP_PrefsReset(240);
    for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
      std::snprintf(APP_Prefs().identityNames[identity], APP_IDENTITY_NAME_SIZE, "Person %d", identity + 1);
    }
    for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
      std::snprintf(APP_Prefs().categoryNames[category], APP_CATEGORY_NAME_SIZE, "Group %d", category);
    }
    probes_.emplace();
    presenter_.emplace(ResAlertPresenter{AlertAnswers::Answer, &alerts_});
  }
  void TearDown() override {
    presenter_.reset();
    probes_.reset();
    FormTest::TearDown();
  }

  // Probes in a row: each runs on the top form once the one before has
  // posted its keys and they were taken.
  void Then(formprobe::Probes::Check check) { probes_->Probe(std::move(check)); }

  std::optional<formprobe::Probes> probes_;
  AlertAnswers alerts_;
  std::optional<ResAlertPresenterScope> presenter_;
};

// Display: the custom size is shown as it stands and clamped on OK; the
// size and the click are applied at once.
TEST_F(PrefFormsTest, CustomTextSizeOpensAsItStandsAndIsClampedOnOk) {
  const struct {
    const char* typed;
    int16_t stored;
  } cases[] = {{"20", 50}, {"300", 200}, {"150", 150}, {"", 50}};
  for (const auto& c : cases) {
    APP_Prefs().textSizePercent = 90;
    APP_Prefs().clickVolume = 100;
    Then([&](const Form& form) {
      EXPECT_EQ(form.name, FCC("DPrf"));
      EXPECT_EQ(ValueOf(form, FCC("SizC")), 1) << "90 is no size of the buttons";
      EXPECT_EQ(TextOf(form, FCC("SizN")), "90");
      for (FourCharCode preset : {FCC("SizT"), FCC("SizS"), FCC("SizL"), FCC("SizH")}) {
        EXPECT_EQ(ValueOf(form, preset), 0);
      }
      Tap(form, FCC("SizN"));
      Press(8);  // the tap selected all: Backspace empties the field
      Type(c.typed);
      Tap(form, FCC("Snd0"));
      Press(kEnter);
    });
    EXPECT_EQ(APP_PreferencesRun(FCC("DPrf")), FCC("OKAY"));
    EXPECT_EQ(APP_Prefs().textSizePercent, c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(TXT_GetOption(TXT_OPTION_SIZE_PERCENT), c.stored) << "applied at once";
    EXPECT_EQ(APP_Prefs().clickVolume, 0);
    EXPECT_TRUE(GUI_ClickMuted());
  }
}

TEST_F(PrefFormsTest, APresetSizeChosenOverCustomIsTheSizeStored) {
  APP_Prefs().textSizePercent = 90;
  Then([](const Form& form) {
    Tap(form, FCC("SizL"));
    Press(kEnter);
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("DPrf")), FCC("OKAY"));
  EXPECT_EQ(APP_Prefs().textSizePercent, 125);
  EXPECT_EQ(TXT_GetOption(TXT_OPTION_SIZE_PERCENT), 125);
}

TEST_F(PrefFormsTest, DefaultTimeBoxesStoreTheirInvertedFlagsReducedToBitZero) {
  const struct {
    uint8_t before;
    bool tap;
    uint8_t after;
  } cases[] = {{1, true, 0}, {0, true, 1}, {2, false, 0}, {3, false, 1}, {0xFE, true, 1}};
  for (const auto& c : cases) {
    APP_Prefs().noDefaultStart = c.before;
    Then([&](const Form& form) {
      EXPECT_EQ(ValueOf(form, FCC("Def1")), (c.before & 1) ? 0 : 1) << "ticked: the default time is used";
      if (c.tap) Tap(form, FCC("Def1"));
      Press(kEnter);
    });
    EXPECT_EQ(APP_PreferencesRun(FCC("Pref")), FCC("OKAY"));
    EXPECT_EQ(APP_Prefs().noDefaultStart, c.after) << int(c.before);
  }
}

TEST_F(PrefFormsTest, PreferencesShowAndStoreTheirFields) {
  AppPrefs& prefs = APP_Prefs();
  prefs.newEntryStart = 8 * 3600 + 30 * 60;
  prefs.weekStartDay = 1;
  std::strcpy(prefs.currencySymbol, "EUR");
  Then([this](const Form& form) {
    EXPECT_EQ(TextOf(form, FCC("TDay")), "Monday");
    EXPECT_EQ(TextOf(form, FCC("MonS")), "EUR");
    EXPECT_EQ(TextOf(form, FCC("PayW")), "2");
    Tap(form, FCC("PayW"));
    Type("4");
    // A tap is taken before the characters typed ahead of it.
    Then([this](const Form& form) {
      Tap(form, FCC("MonS"));
      Type("CHF12");  // the field takes four
      Then([](const Form& form) {
        Tap(form, FCC("Metr"));
        Press(kEnter);
      });
    });
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("Pref")), FCC("OKAY"));
  EXPECT_EQ(prefs.payPeriodWeeks, 4);
  EXPECT_EQ(std::string(prefs.currencySymbol), "CHF1");
  EXPECT_EQ(prefs.metricUnits, 1);
  EXPECT_EQ(prefs.weekStartDay, 1);
  EXPECT_EQ(prefs.newEntryStart, 8u * 3600 + 30 * 60) << "seconds after midnight come back as they were";
}

// The start of new entries is a time of day: picked on its box, it comes
// back as seconds after midnight.
TEST_F(PrefFormsTest, APickedDefaultStartStaysATimeOfDay) {
  APP_Prefs().newEntryStart = 9 * 3600;
  Then([this](const Form& form) {
    Tap(form, FCC("Tim1"));
    Then([this](const Form& picker) {
      EXPECT_NE(picker.name, FCC("Pref")) << "the box opens the time picker";
      Type("0745");
      Press(kEnter);
      Then([](const Form& back) {
        EXPECT_EQ(back.name, FCC("Pref"));
        Press(kEnter);
      });
    });
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("Pref")), FCC("OKAY"));
  EXPECT_EQ(APP_Prefs().newEntryStart, 7u * 3600 + 45 * 60);
}

// A number out of its range is refused with its alert and the form stays
// open on the field; a good one then closes it.
TEST_F(PrefFormsTest, NumbersOutOfRangeKeepTheFormOpen) {
  const struct {
    FourCharCode field;
    const char* refused;
    FourCharCode alert;
    const char* accepted;
    int16_t AppPrefs::*stored;
    int16_t value;
  } cases[] = {
      {FCC("PayW"), "53", FCC("pWks"), "0", &AppPrefs::payPeriodWeeks, 0},
      {FCC("PayW"), "-1", FCC("pWks"), "52", &AppPrefs::payPeriodWeeks, 52},
      {FCC("MonD"), "5", FCC("pDig"), "3", &AppPrefs::currencyDigits, 3},
      {FCC("MonD"), "-", FCC("pDig"), "0", &AppPrefs::currencyDigits, 0},
  };
  for (const auto& c : cases) {
    alerts_.shown.clear();
    Then([&](const Form& form) {
      Tap(form, c.field);
      Type(c.refused);
      Press(kEnter);
      Then([&](const Form& still) {
        EXPECT_EQ(still.name, FCC("Pref")) << c.refused << " keeps the form open";
        EXPECT_EQ(alerts_.shown, std::vector<FourCharCode>{c.alert});
        EXPECT_EQ(FocusedTag(still), c.field) << "the field has the focus";
        Tap(still, c.field);
        Type(c.accepted);
        Press(kEnter);
      });
    });
    EXPECT_EQ(APP_PreferencesRun(FCC("Pref")), FCC("OKAY"));
    EXPECT_EQ(APP_Prefs().*c.stored, c.value) << c.accepted;
  }
}

TEST_F(PrefFormsTest, CancelChangesNothingWhateverWasEdited) {
  const FourCharCode forms[] = {FCC("Pref"), FCC("DPrf"), FCC("IPrf")};
  const FourCharCode edited[][3] = {
      {FCC("Def1"), FCC("Metr"), FCC("PayW")},
      {FCC("SizH"), FCC("Snd0"), FCC("Quik")},
      {FCC("Nam0"), FCC("Nam1"), FCC("Nam3")},
  };
  APP_Prefs().noDefaultStart = 2;
  APP_Prefs().textSizePercent = 100;
  ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, 100), 0);
  for (size_t f = 0; f < std::size(forms); ++f) {
    const std::vector<uint8_t> before = RecordBytes();
    Then([&](const Form& form) {
      for (FourCharCode tag : edited[f]) {
        Tap(form, tag);
        Type("7");
      }
      Press(kEscape);
    });
    EXPECT_EQ(APP_PreferencesRun(forms[f]), FCC("CANC"));
    EXPECT_EQ(RecordBytes(), before) << forms[f];
  }
  EXPECT_EQ(TXT_GetOption(TXT_OPTION_SIZE_PERCENT), 100) << "nothing applied";
}

TEST_F(PrefFormsTest, UnhideTipsClearsTheTipsOnlyWhenConfirmed) {
  const struct {
    int32_t answer;
    uint32_t tipsAfter;
  } cases[] = {{0, 0}, {1, 0xFF}};
  for (const auto& c : cases) {
    APP_Prefs().tipsShown = 0xFF;
    alerts_.answer = c.answer;
    alerts_.shown.clear();
    Then([](const Form& form) { Tap(form, FCC("RSet")); });
    EXPECT_EQ(APP_PreferencesRun(FCC("Pref")), FCC("RSet"));
    EXPECT_EQ(alerts_.shown, std::vector<FourCharCode>{FCC("Res?")});
    EXPECT_EQ(APP_Prefs().tipsShown, c.tipsAfter) << "answer " << c.answer;
  }
}

// Iden: the buttons carry the names, the one in use is selected, a tap
// switches; the accounts then come from that identity's database.
TEST_F(PrefFormsTest, ChoosingTheSecondIdentityUsesItsDatabases) {
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("Iden"));
    EXPECT_EQ(TextOf(form, FCC("Idn0")), "Person 1");
    EXPECT_EQ(TextOf(form, FCC("Idn3")), "Person 4");
    EXPECT_EQ(SelectedTag(form), FCC("Idn0"));
    Tap(form, FCC("Idn1"));
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("Iden")), FCC("Idn1"));
  EXPECT_EQ(APP_Prefs().currentIdentity, 1);

  FileRef* accounts = nullptr;
  ASSERT_EQ(ACCT_Open(&accounts), 0);
  FILE_Close(&accounts);
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "Quillometer_B_Accounts.PDB"));
  EXPECT_FALSE(std::filesystem::exists(ProgramFolder() / "Quillometer_Accounts.PDB"));

  Then([](const Form& form) {
    EXPECT_EQ(SelectedTag(form), FCC("Idn1")) << "the identity in use";
    Press(kEscape);
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("Iden")), FCC("CANC"));
  EXPECT_EQ(APP_Prefs().currentIdentity, 1);
}

// The whole of IPrf without the pen: the first name has the focus, each
// field selects its text as it takes the focus.
TEST_F(PrefFormsTest, IdentityNamesAreEditedWithKeysAlone) {
  Then([](const Form& form) {
    EXPECT_EQ(FocusedTag(form), FCC("Nam0"));
    Type("Home");
    Press(kTab);
    Type("Work");
    Press(kEnter);
  });
  EXPECT_EQ(APP_PreferencesRun(FCC("IPrf")), FCC("OKAY"));
  EXPECT_EQ(std::string(APP_Prefs().identityNames[0]), "Home");
  EXPECT_EQ(std::string(APP_Prefs().identityNames[1]), "Work");
  EXPECT_EQ(std::string(APP_Prefs().identityNames[2]), "Person 3");
}

TEST_F(PrefFormsTest, AFormThatCannotLoadChangesNothing) {
  const std::vector<uint8_t> before = RecordBytes();
  EXPECT_EQ(APP_PreferencesRun(FCC("none")), FCC("CANC"));
  EXPECT_EQ(RecordBytes(), before);
}

// ECat: the tip first, once; hiding the category shown resets the filter.
TEST_F(PrefFormsTest, HidingTheCategoryShownResetsTheFilter) {
  const struct {
    int16_t shown;
    FourCharCode untick;
    int16_t shownAfter;
    uint32_t hiddenAfter;
  } cases[] = {
      {3, FCC("Act4"), APP_ALL_CATEGORIES, 0x8008},
      {3, FCC("Act5"), 3, 0x8010},
      {APP_ALL_CATEGORIES, FCC("Act1"), APP_ALL_CATEGORIES, 0x8001},
  };
  APP_Prefs().tipsShown = APP_TIP_CATEGORY_EDITOR;
  for (const auto& c : cases) {
    APP_Prefs().hiddenCategories = APP_INACTIVE_CATEGORY_BIT;
    APP_Prefs().currentCategory = c.shown;
    Then([&](const Form& form) {
      EXPECT_EQ(form.name, FCC("ECat"));
      EXPECT_EQ(ValueOf(form, FCC("ActG")), 0) << "Inactive is hidden";
      EXPECT_EQ(ValueOf(form, FCC("Act1")), 1);
      EXPECT_EQ(TextOf(form, FCC("CatG")), "Group 15");
      Tap(form, c.untick);
      Press(kEnter);
    });
    APP_CategoriesEdit();
    EXPECT_EQ(APP_Prefs().currentCategory, c.shownAfter);
    EXPECT_EQ(APP_Prefs().hiddenCategories, c.hiddenAfter);
  }
}

TEST_F(PrefFormsTest, CategoryEditorShowsItsTipUntilHiddenAndRenames) {
  APP_Prefs().tipsShown = 0;
  Then([this](const Form& tip) {
    EXPECT_EQ(tip.name, FCC("tCat"));
    Tap(tip, FCC("HIDE"));
    Press(kEnter);
    Then([](const Form& form) {
      EXPECT_EQ(form.name, FCC("ECat"));
      Tap(form, FCC("Cat2"));
      Press(8);
      Type("Clients");
      Press(kEnter);
    });
  });
  APP_CategoriesEdit();
  EXPECT_EQ(APP_Prefs().tipsShown, APP_TIP_CATEGORY_EDITOR);
  EXPECT_EQ(std::string(APP_Prefs().categoryNames[1]), "Clients");

  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("ECat")) << "no tip the second time";
    Press(kEscape);
  });
  APP_CategoriesEdit();
}

// A file that says anything in the numbers that index tables: each number
// outside its range takes its default, one inside stays.
TEST_F(PrefFormsTest, LoadedNumbersOutOfRangeTakeTheirDefaults) {
  const struct {
    const char* field;
    int16_t AppPrefs::*member;
    int16_t hostile;
    bool kept;
  } cases[] = {
      {"currentCategory", &AppPrefs::currentCategory, 16, false},
      {"currentCategory", &AppPrefs::currentCategory, -2, false},
      {"currentCategory", &AppPrefs::currentCategory, 15, true},
      {"reportCategory", &AppPrefs::reportCategory, INT16_MAX, false},
      {"currentIdentity", &AppPrefs::currentIdentity, 10, false},
      {"currentIdentity", &AppPrefs::currentIdentity, -1, false},
      {"currentIdentity", &AppPrefs::currentIdentity, 9, true},
      {"textSizePercent", &AppPrefs::textSizePercent, 49, false},
      {"textSizePercent", &AppPrefs::textSizePercent, 201, false},
      {"textSizePercent", &AppPrefs::textSizePercent, -100, false},
      {"textSizePercent", &AppPrefs::textSizePercent, 0, true},
      {"textSizePercent", &AppPrefs::textSizePercent, 50, true},
      {"weekStartDay", &AppPrefs::weekStartDay, 2, false},
      {"weekStartDay", &AppPrefs::weekStartDay, -1, false},
      {"weekStartDay", &AppPrefs::weekStartDay, 1, true},
      {"reportType", &AppPrefs::reportType, 26, false},
      {"reportType", &AppPrefs::reportType, INT16_MIN, false},
      {"reportType", &AppPrefs::reportType, 25, true},
      {"payPeriodWeeks", &AppPrefs::payPeriodWeeks, 53, false},
      {"payPeriodWeeks", &AppPrefs::payPeriodWeeks, -3, false},
      {"payPeriodWeeks", &AppPrefs::payPeriodWeeks, 0, true},
      {"currencyDigits", &AppPrefs::currencyDigits, 5, false},
      {"currencyDigits", &AppPrefs::currencyDigits, -1, false},
      {"currencyDigits", &AppPrefs::currencyDigits, 4, true},
  };
  APP_PrefsReset(240);
  const AppPrefs defaults = APP_Prefs();
  for (const auto& c : cases) {
    APP_PrefsReset(240);
    APP_Prefs().*c.member = c.hostile;
    APP_PrefsSave();
    APP_PrefsReset(240);
    ASSERT_EQ(APP_PrefsLoad(), ERR_NONE);
    EXPECT_EQ(APP_Prefs().*c.member, c.kept ? c.hostile : defaults.*c.member) << c.field << " " << c.hostile;
  }
}

}  // namespace
