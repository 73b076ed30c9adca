/*
 * Runs the preference dialogs and the category editor. A dialog is driven by a flat list of
 * bindings that tie controls to variables, so most choices reach the preferences without further
 * code; the handler only marks the identity in use, unticks Custom and refuses numbers out of
 * range. APP_PreferencesRun then does what a binding cannot: it applies the text size and sound,
 * switches the identity and resets the tips. The lists hold addresses, so the variables behind
 * them must outlive the popup.
 */
#include "prefforms.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "accounts.h"
#include "app.h"
#include "file/alert.h"
#include "gui/controls/control.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/dialogs/tip.h"
#include "gui/form/formrun.h"
#include "machine/strings.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kCancel = FCC("CANC");
constexpr FourCharCode kDisplayForm = FCC("DPrf");
constexpr FourCharCode kFirstIdentityButton = FCC("Idn0");
constexpr FourCharCode kUnhideTips = FCC("RSet");
constexpr int16_t kIdentitiesOnForms = 4;
constexpr uint16_t kCurrencySymbolSize = 5;  // the form takes at most 4 characters
constexpr std::array<int16_t, 4> kPresetSizes = {75, 100, 125, 140};
constexpr std::array<FourCharCode, 4> kPresetSizeButtons = {FCC("SizT"), FCC("SizS"), FCC("SizL"), FCC("SizH")};
constexpr char kTagDigits[] = "123456789ABCDEFG";
static_assert(sizeof kTagDigits - 1 == APP_CATEGORY_COUNT);

// The DPrf custom size as the form edits it; written to textSizePercent
// only when the box is left ticked.
struct CustomSize {
  uint8_t on;
  int16_t percent;
};

// A tag whose last character counts: Nam0 + 2 is Nam2.
constexpr FourCharCode Nth(FourCharCode first, int32_t n) { return first + FourCharCode(n); }
FourCharCode CategoryTag(FourCharCode family, int16_t category) {
  // Keeps the first three characters and swaps the last: Cat_ becomes Cat1 for category 0 and CatA
  // for category 9. The category must lie between 0 and APP_CATEGORY_COUNT - 1, as it indexes the
  // row of digits.
  return (family & 0xFFFFFF00u) | uint8_t(kTagDigits[category]);
}

bool IsPresetSize(int16_t percent) {
  return std::find(kPresetSizes.begin(), kPresetSizes.end(), percent) != kPresetSizes.end();
}

// The text reads as the binding will read it (an empty field is 0) and is
// a whole number within the range; "1.5" and "-" are not.
bool WholeNumberWithin(const char* text, int32_t lowest, int32_t highest) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length == 0) return lowest <= 0 && highest >= 0;
  // One sign is allowed, so "+5" passes the digit test.
  const size_t digitsFrom = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digitsFrom == length) return false;
  for (size_t at = digitsFrom; at < length; ++at) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) return false;
  }
  const int32_t value = STR_ToLong(text);
  return value >= lowest && value <= highest;
}

struct NumberRule {
  FourCharCode field;
  int32_t lowest, highest;
  FourCharCode alert;
};
constexpr std::array<NumberRule, 2> kNumberRules = {{
    {FCC("PayW"), 0, APP_PAY_PERIOD_WEEKS_MAX, FCC("pWks")},
    {FCC("MonD"), 0, APP_CURRENCY_DIGITS_MAX, FCC("pDig")},
}};

// The first field that holds no number of its range is refused with its
// alert and takes the focus, so the form can stay open on it.
bool NumbersRefused(Form* form) {
  for (const NumberRule& rule : kNumberRules) {
    const FormControl* field = CTL_Find(form, rule.field);
    // The rules serve several forms, so a field that is not on this one counts as passed.
    if (!field || WholeNumberWithin(CTL_GetText(field, 0), rule.lowest, rule.highest)) continue;
    RES_Alert(rule.alert);
    GUI_FormSetFocus(form, 1, rule.field);
    return true;
  }
  return false;
}

// Iden opens on the identity in use: its button selected and framed bold.
void MarkCurrentIdentity(Form* form) {
  const int16_t identity = APP_Prefs().currentIdentity;
  // An identity beyond the four buttons has none to mark, and the form opens without a selection
  // made here.
  if (identity < 0 || identity >= kIdentitiesOnForms) return;
  const FourCharCode tag = Nth(kFirstIdentityButton, identity);
  FormControl* button = CTL_Find(form, tag);
  if (!button) return;
  CTL_SetFlags(button, CTL_FLAG_BOLD_FRAME, 1);
  GUI_FormSetFocus(form, 0, tag);
}

// A size button chosen while Custom is ticked means that size: Custom
// would otherwise win on OK.
void UntickCustom(Form* form) {
  FormControl* custom = CTL_Find(form, FCC("SizC"));
  if (!custom || CTL_GetValue(custom) == 0) return;
  CTL_SetValue(custom, 0);
  CTL_Draw(custom);
}

bool ClosesWithWriteBack(FourCharCode id, FourCharCode kind) { return kind == FCC("BUTN") && id != kCancel; }

int32_t PreferencesHandler(FourCharCode, Form* form, uintptr_t, uint32_t*, int32_t event, const intptr_t* args,
                           int32_t count) {
  if (event == GUI_EVENT_OPEN) {
    MarkCurrentIdentity(form);
    return 0;
  }
  if (event != GUI_EVENT_CONTROL || count < 3) return 0;
  const auto id = FourCharCode(args[0]);
  const auto kind = FourCharCode(args[2]);
  if (std::find(kPresetSizeButtons.begin(), kPresetSizeButtons.end(), id) != kPresetSizeButtons.end()) {
    UntickCustom(form);
    return 0;
  }
  // The 1 keeps the button from closing the form, so it stays open while a number is out of range.
  // Cancel is never held up, and neither is a control that is no button.
  return ClosesWithWriteBack(id, kind) && NumbersRefused(form) ? 1 : 0;
}

// Bindings differ in length, so their values lie one after another in a single flat list;
// GUI_BIND_END closes it.
void Bind(std::vector<intptr_t>& list, std::initializer_list<intptr_t> binding) {
  for (const intptr_t value : binding) list.push_back(value);
}
template <typename T>
intptr_t Address(T* variable) {
  return reinterpret_cast<intptr_t>(variable);
}

// One list for Pref, DPrf, IPrf and Iden: a binding whose control is not
// on the form is skipped.
std::vector<intptr_t> PreferenceBindings(AppPrefs& prefs, CustomSize& custom) {
  std::vector<intptr_t> list;
  Bind(list, {GUI_BIND_TIME, FCC("Tim1"), Address(&prefs.newEntryStart)});
  Bind(list, {GUI_BIND_TIME, FCC("Tim2"), Address(&prefs.newEntryEnd)});
  // Inverted: the box stands ticked while bit 0 is clear, since the preference records that there
  // is no default.
  Bind(list, {GUI_BIND_NOT_MASK_8, FCC("Def1"), Address(&prefs.noDefaultStart), 1});
  Bind(list, {GUI_BIND_NOT_MASK_8, FCC("Def2"), Address(&prefs.noDefaultEnd), 1});
  Bind(list, {GUI_BIND_NUMBER_16, FCC("PayW"), Address(&prefs.payPeriodWeeks)});
  Bind(list, {GUI_BIND_DATE, FCC("PayD"), Address(&prefs.payPeriodStart)});
  Bind(list, {GUI_BIND_LIST_16, FCC("LDay"), FCC("TDay"), Address(&prefs.weekStartDay)});
  Bind(list, {GUI_BIND_TEXT, FCC("MonS"), Address(prefs.currencySymbol), kCurrencySymbolSize});
  Bind(list, {GUI_BIND_NUMBER_16, FCC("MonD"), Address(&prefs.currencyDigits)});
  Bind(list, {GUI_BIND_VALUE_8, FCC("Metr"), Address(&prefs.metricUnits)});
  for (size_t size = 0; size < kPresetSizes.size(); ++size) {
    // The four buttons share textSizePercent, each standing for one value: with 125 stored, SizL
    // is the chosen one.
    Bind(list, {GUI_BIND_EQUALS_16, kPresetSizeButtons[size], Address(&prefs.textSizePercent), kPresetSizes[size]});
  }
  Bind(list, {GUI_BIND_VALUE_8, FCC("SizC"), Address(&custom.on)});
  Bind(list, {GUI_BIND_NUMBER_16, FCC("SizN"), Address(&custom.percent)});
  Bind(list, {GUI_BIND_EQUALS_16, FCC("Snd0"), Address(&prefs.clickVolume), 0});
  Bind(list, {GUI_BIND_EQUALS_16, FCC("Snd1"), Address(&prefs.clickVolume), 100});
  Bind(list, {GUI_BIND_VALUE_8, FCC("RCat"), Address(&prefs.rememberCategory)});
  Bind(list, {GUI_BIND_NOT_MASK_8, FCC("Clos"), Address(&prefs.keepForgottenOpen), 1});
  Bind(list, {GUI_BIND_VALUE_8, FCC("Quik"), Address(&prefs.quickChange)});
  for (int16_t identity = 0; identity < kIdentitiesOnForms; ++identity) {
    char* name = prefs.identityNames[identity];
    Bind(list, {GUI_BIND_TEXT, intptr_t(Nth(FCC("Nam0"), identity)), Address(name), APP_IDENTITY_NAME_SIZE});
    // The same name is a text field under the Nam0 tags and only the label of the button under the
    // Idn0 tags.
    Bind(list, {GUI_BIND_SET_TEXT, intptr_t(Nth(kFirstIdentityButton, identity)), Address(name)});
  }
  Bind(list, {GUI_BIND_HANDLER, Address(PreferencesHandler)});
  list.push_back(GUI_BIND_END);
  return list;
}

// A size of 0 leaves the text module's own size, which is Standard.
CustomSize CustomSizeOf(int16_t percent) {
  // A size of 0 gives an unticked box with 100, 125 an unticked box with 125, and 110 a ticked box
  // with 110, so SizN has a number to show in each case.
  if (percent == 0 || IsPresetSize(percent)) return CustomSize{0, percent == 0 ? int16_t(100) : percent};
  return CustomSize{1, percent};
}

void ApplyDisplay(AppPrefs& prefs, const CustomSize& custom) {
  // Left unticked, textSizePercent keeps what the size buttons gave it. Ticked, the number is
  // brought within the limits here, since SizN has no rule in kNumberRules.
  if (custom.on) prefs.textSizePercent = std::clamp(custom.percent, APP_TEXT_SIZE_MIN, APP_TEXT_SIZE_MAX);
  AppApplyTextPreferences();
  GUI_ClickMuteSet(prefs.clickVolume == 0);
  // Comes after the text size is applied, so that the forms are laid out with the new size.
  GUI_FormRelayoutAll();
}

void SwitchIdentity(AppPrefs& prefs, uint32_t result) {
  // The result is compared as a tag: Idn2 gives identity 2, while a result outside the run of
  // identity tags changes nothing.
  if (result < kFirstIdentityButton || result >= kFirstIdentityButton + uint32_t(APP_IDENTITY_COUNT)) return;
  const auto identity = int16_t(result - kFirstIdentityButton);
  if (identity == prefs.currentIdentity) return;
  prefs.currentIdentity = identity;
  // Flushed only after a real switch, so that accounts cached under the former identity are not
  // used for the new one.
  ACCT_CacheFlush();
}

// The flags' other bits mean nothing; the bindings only turn bit 0.
void ReduceFlags(AppPrefs& prefs) {
  prefs.keepForgottenOpen &= 1;
  prefs.noDefaultStart &= 1;
  prefs.noDefaultEnd &= 1;
}

}  // namespace

uint32_t APP_PreferencesRun(FourCharCode formName) {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, formName, 0) != ERR_NONE) return kCancel;
  AppPrefs& prefs = APP_Prefs();
  // Must live until the popup returns, as the bindings hold the addresses of its two fields.
  CustomSize custom = CustomSizeOf(prefs.textSizePercent);
  const std::vector<intptr_t> bindings = PreferenceBindings(prefs, custom);
  const uint32_t result = GUI_DialogPopupArgs(form, bindings.data(), bindings.size());
  GUI_FormFree(&form);
  if (result == kCancel) return result;
  if (result == kUnhideTips && RES_Alert(FCC("Res?")) == 0) prefs.tipsShown = 0;
  // Done for DPrf alone: after another form, a custom size read at the start would be written back
  // and the forms laid out again for nothing.
  if (formName == kDisplayForm) ApplyDisplay(prefs, custom);
  SwitchIdentity(prefs, result);
  ReduceFlags(prefs);
  return result;
}

void APP_CategoriesEdit() {
  AppPrefs& prefs = APP_Prefs();
  // Answering the tip with STOP gives up before the editor is loaded.
  if (GUI_ShowTip(FCC("tCat"), &prefs.tipsShown, APP_TIP_CATEGORY_EDITOR) == FCC("STOP")) return;
  Form* form = nullptr;
  if (GUI_FormLoad(&form, FCC("ECat"), 0) != ERR_NONE) return;
  std::vector<intptr_t> list;
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    Bind(list, {GUI_BIND_TEXT, intptr_t(CategoryTag(FCC("Cat_"), category)), Address(prefs.categoryNames[category]),
                APP_CATEGORY_NAME_SIZE});
    // One bit for each category, inverted: category 3 has the mask 8, and its box is ticked while
    // that bit is clear.
    Bind(list, {GUI_BIND_NOT_MASK_32, intptr_t(CategoryTag(FCC("Act_"), category)), Address(&prefs.hiddenCategories),
                intptr_t(1) << category});
  }
  list.push_back(GUI_BIND_END);
  const uint32_t result = GUI_DialogPopupArgs(form, list.data(), list.size());
  GUI_FormFree(&form);
  if (result == kCancel) return;
  const int16_t shown = prefs.currentCategory;
  // The category on display may just have been hidden and then gives way to all categories. The
  // range is tested before the shift, because a value outside it has no bit in the mask.
  if (shown >= 0 && shown < APP_CATEGORY_COUNT && (prefs.hiddenCategories & (1u << shown))) {
    prefs.currentCategory = APP_ALL_CATEGORIES;
  }
}
