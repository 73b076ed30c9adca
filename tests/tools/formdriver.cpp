// A program that runs the test forms, for the end-to-end tests of the form
// runtime: the form named by QLM_TEST_FORM (tMai without it), with a
// handler that writes the events it sees to standard output, one a line,
// and opens the dialog tDlg from the button Dial and runs a test job on the
// progress box from the key F5. The alert screen
// tAlr raises the alert named by each button's tag (aFmt with its
// arguments) and prints the answer, and its button Chai runs the forms
// tCh1 and tCh2 by name, and Tips shows the tip tTip once, with bit 4 of a
// mask the driver keeps for its run. For the screens' pictures
// QLM_TEST_PROGRAM names another program file whose forms to show,
// QLM_TEST_KIND ALRT shows an alert, QLM_TEST_BELOW names a form drawn
// below it (a form alone on the screen is drawn as the program's first,
// without a title bar), QLM_TEST_TEXT_SIZE sets the text size and
// QLM_TEST_FACE blue the light blue faces, and QLM_TEST_MENU names the
// menu bar the form carries instead of its own. The library's colour picker
// (form 10001) opens as the program opens it, on QLM_TEST_COLOR (six
// hexadecimal digits, orange without it), and prints its answer and colour.
// QLM_TEST_PICKER runs a picker instead of a form: "date" the date picker
// on QLM_TEST_DATE (M/D/Y, 1/1/2000 without it) under QLM_TEST_TITLE,
// printing "date picked M/D/Y" or "date kept M/D/Y"; "time HH:MM" the
// library's time picker on that time, printing "time ANSWER HH:MM".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file/alert.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/dialogs/alert.h"
#include "gui/dialogs/colorpicker.h"
#include "gui/dialogs/datepicker.h"
#include "gui/dialogs/formchain.h"
#include "gui/dialogs/progress.h"
#include "gui/dialogs/timepicker.h"
#include "gui/dialogs/tip.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "machine/start.h"
#include "machine/system.h"

namespace {

std::string CodeText(uint32_t code) {
  if (code < 0x1000) return std::to_string(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += char(code >> shift);
  return text;
}

// A four-character name, or a number for a form without one.
FourCharCode CodeOf(const char* text) {
  if (*text && std::strspn(text, "0123456789") == std::strlen(text)) return FourCharCode(std::atoi(text));
  FourCharCode code = 0;
  for (size_t i = 0; i < 4; ++i) code = (code << 8) | uint8_t(i < std::strlen(text) ? text[i] : ' ');
  return code;
}

int32_t Handler(FourCharCode name, Form*, uintptr_t, uint32_t*, int32_t event, const intptr_t* args, int32_t count);

constexpr FourCharCode kColorPicker = 10001;

void RunColorPicker() {
  const char* start = std::getenv("QLM_TEST_COLOR");
  uint32_t rgb = start ? uint32_t(std::strtoul(start, nullptr, 16)) : 0xFF9900;
  const int32_t answer = GUI_DialogColor(&rgb, nullptr);
  std::printf("color %d %06X\n", answer, rgb);
}

void RunDialog() {
  Form* dialog = nullptr;
  if (GUI_FormLoad(&dialog, FCC("tDlg"), 0) != ERR_NONE) return;
  const uint32_t result = GUI_FormRun(dialog, GUI_RUN_HANDLER, Handler);
  const char* number = CTL_GetText(CTL_Find(dialog, FCC("Digi")), 0);
  std::printf("dialog %s Digi=\"%s\"\n", CodeText(result).c_str(), number ? number : "");
  GUI_FormFree(&dialog);
}

// Steps that each let the script's next lines in, as a user's tap comes
// while the work goes on; the button's centre is written first, for the
// tap that aborts it.
void RunProgressJob() {
  constexpr int32_t kSteps = 30;
  ProgressBox* box = nullptr;
  if (GUI_DialogProgressOpen(&box, GUI_PROGRESS_TITLE, "Test job", GUI_PROGRESS_BUTTON, "Stop") != ERR_NONE) {
    std::printf("progress not shown\n");
    return;
  }
  const ProgressRect button = GUI_DialogProgressLayout(box).button;
  std::printf("progress button %d %d\n", button.x + button.w / 2, button.y + button.h / 2);
  int32_t step = 0;
  for (; step <= kSteps; ++step) {
    if (GUI_DialogProgressSet(box, kSteps, step, "Step %ld of %ld", step, kSteps) == GUI_PROGRESS_ABORT) break;
    SYS_Yield();
  }
  GUI_DialogProgressClose(&box);
  if (step <= kSteps) std::printf("progress aborted at %d\n", step);
  else std::printf("progress done\n");
}

// The alert screen's buttons; false for any other control.
bool RaiseFromButton(FourCharCode tag) {
  static uint32_t tipsHidden = 0;
  int32_t answer = 0;
  switch (tag) {
    case FCC("Tips"): {
      const uint32_t result = GUI_ShowTip(FCC("tTip"), &tipsHidden, 4);
      std::printf("tip %s mask=%u\n", CodeText(result).c_str(), tipsHidden);
      return true;
    }
    case FCC("aFmt"): answer = RES_AlertArgs(tag, int16_t(5), "week.txt"); break;
    case FCC("aTwo"):
    case FCC("aThr"):
    case FCC("aErr"): answer = RES_Alert(tag); break;
    case FCC("Chai"):
      std::printf("chain %s\n", CodeText(GUI_FormRunByName(FCC("tCh1"), GUI_RUN_HANDLER, Handler)).c_str());
      return true;
    default: return false;
  }
  std::printf("alert %s answer %d\n", CodeText(tag).c_str(), answer);
  return true;
}

int32_t Handler(FourCharCode name, Form*, uintptr_t, uint32_t*, int32_t event, const intptr_t* args, int32_t count) {
  if (event == GUI_EVENT_TICK || event == GUI_EVENT_PEN_MOVE || event == GUI_EVENT_REDRAWN) return 0;
  std::printf("%s event %d", CodeText(name).c_str(), event);
  if (event == GUI_EVENT_CONTROL || event == GUI_EVENT_DRAG) {
    const FormControl* control = reinterpret_cast<const FormControl*>(args[1]);
    std::printf(" %s value=%d", CodeText(uint32_t(args[0])).c_str(), CTL_GetValue(control));
  } else if (event == GUI_EVENT_KEY || event == GUI_EVENT_MENU) {
    std::printf(" %s", CodeText(uint32_t(args[0])).c_str());
  } else {
    for (int32_t i = 0; i < count; ++i) std::printf(" %ld", long(args[i]));
  }
  std::printf("\n");
  std::fflush(stdout);
  if (event == GUI_EVENT_CONTROL && uint32_t(args[0]) == FCC("Dial")) {
    RunDialog();
    return 1;
  }
  if (event == GUI_EVENT_KEY && uint32_t(args[0]) == FCC("APP5")) {
    RunProgressJob();
    return 1;
  }
  return event == GUI_EVENT_CONTROL && RaiseFromButton(FourCharCode(args[0])) ? 1 : 0;
}

void RunDatePicker() {
  int16_t month = 1, day = 1, year = 2000;
  if (const char* date = std::getenv("QLM_TEST_DATE")) std::sscanf(date, "%hd/%hd/%hd", &month, &day, &year);
  const int32_t answer = GUI_DialogDate(&month, &day, &year, std::getenv("QLM_TEST_TITLE"));
  std::printf("date %s %d/%d/%d\n", answer == 0 ? "picked" : "kept", month, day, year);
}

void RunTimePicker(int hour, int minute) {
  int16_t h = int16_t(hour), m = int16_t(minute);
  const int32_t answer = GUI_DialogTime(&h, &m, nullptr);
  std::printf("time %d %02d:%02d\n", answer, h, m);
}

// QLM_TEST_PICKER's picker; false when it names none.
bool RunPicker(const char* picker) {
  int hour = 0, minute = 0;
  if (!picker) return false;
  if (std::strcmp(picker, "date") == 0) {
    RunDatePicker();
    return true;
  }
  if (std::sscanf(picker, "time %d:%d", &hour, &minute) != 2) return false;
  RunTimePicker(hour, minute);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Every line reaches the test as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int status = SYS_PlatformStart(argc, argv);
  if (status >= 0) return status;
  SYS_AppCreatorSet(FCC("Qlmt"));
  if (const char* program = std::getenv("QLM_TEST_PROGRAM")) SYS_ProgramFileSet(program);
  if (GUI_Start(KOBL_DATA | KOBL_GRAPHICS | KOBL_TEXT | KOBL_FORMS | KOBL_INPUT) != ERR_NONE) {
    std::fprintf(stderr, "formdriver: cannot start the library\n");
    return SYS_PlatformStop() == 0 ? 1 : 1;
  }
  RES_AlertPresenterInstall(GUI_AlertPresenter());
  if (const char* percent = std::getenv("QLM_TEST_TEXT_SIZE")) TXT_SetOption(TXT_OPTION_SIZE_PERCENT, std::atoi(percent));
  if (const char* face = std::getenv("QLM_TEST_FACE"); face && std::strcmp(face, "blue") == 0) CTL_FaceStyleSet(CTL_FACE_BLUE);
  const char* name = std::getenv("QLM_TEST_FORM");
  const char* kind = std::getenv("QLM_TEST_KIND");
  const uint32_t options = kind && std::strcmp(kind, "ALRT") == 0 ? uint32_t(GUI_LOAD_ALERT) : 0u;
  Form* below = nullptr;
  const char* belowName = std::getenv("QLM_TEST_BELOW");
  if (belowName && *belowName && GUI_FormLoad(&below, CodeOf(belowName), 0) == ERR_NONE) FORM_Draw(below, true);
  Form* form = nullptr;
  if (RunPicker(std::getenv("QLM_TEST_PICKER"))) {
    GUI_FormFree(&below);
  } else if (CodeOf(name ? name : "tMai") == kColorPicker) {
    RunColorPicker();
    GUI_FormFree(&below);
  } else if (GUI_FormLoad(&form, CodeOf(name ? name : "tMai"), options) == ERR_NONE) {
    if (const char* bar = std::getenv("QLM_TEST_MENU")) form->menuTag = CodeOf(bar);
    const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, Handler);
    std::printf("result %s\n", CodeText(result).c_str());
    GUI_FormFree(&form);
    GUI_FormFree(&below);
  } else {
    std::fprintf(stderr, "formdriver: no form %s\n", name ? name : "tMai");
  }
  RES_AlertPresenterInstall({});
  KOBL_StopAll();
  return SYS_PlatformStop();
}
