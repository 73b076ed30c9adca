/*
 * Lists, lays out and checks the FORM and ALRT resources of a program file without showing them.
 * Each command opens a FormSession on the file, finds its entries in the resource directory and
 * loads them as Form objects, whose rectangles and texts are then printed or tested. Screen size
 * and text size are library-wide state, so SizeApply has to come before the Load it is meant to
 * affect. Forms are held in FormPtr locals declared after the session, so they are freed before
 * the library stops.
 */
#include "form_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app.h"
#include "data_session.h"
#include "exit_status.h"
#include "file/resource.h"
#include "graphics/drawcontext.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "gui/form/form.h"
#include "gui/form/formload.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formcollide.h"
#include "machine/system.h"
#include "machine/syswindow.h"
#include "session.h"

namespace {

constexpr FourCharCode kFormType = FCC("FORM");
constexpr FourCharCode kAlertType = FCC("ALRT");
// The order matters: Find searches in it and takes the first hit, which puts FORM before ALRT.
constexpr std::array kFormTypes = {kFormType, kAlertType};
// Both limits are allowed values of --text-size; the parser refuses others before the command
// runs.
constexpr int32_t kTextSizeMin = 1, kTextSizeMax = 1000, kTextSizeStandard = 100;

struct ScreenSize {
  int width, height;
};

// A size a form is laid out at: the screen and the text size percent.
struct FormSize {
  ScreenSize screen;
  int32_t textPercent;
};

// The screens the program runs on, upright and turned, and the text sizes
// its preferences offer.
constexpr std::array<ScreenSize, 4> kCheckedScreens = {{{240, 320}, {320, 480}, {480, 640}, {640, 480}}};
// Combined with the four screens, these give the 16 sizes of the check command.
constexpr std::array<int32_t, 4> kCheckedTextSizes = {75, 100, 125, 140};

// Shared by the three subcommands, of which a command line picks exactly one. list reads only
// program, check adds everyFault, and layout uses the remaining fields.
struct FormArguments {
  std::string program;
  std::string name;
  int32_t textSize = kTextSizeStandard;
  bool noCache = false;
  bool everyFault = false;
};

// Identifies a resource without loading it. The id is the numeric one, also when the user gave a
// name.
struct FormEntry {
  FourCharCode type;
  uint32_t id;
};

// FORM_Free wants the address of a pointer; it gets that of the by-value parameter. unique_ptr
// does not call the deleter for null, so a failed load needs no special case.
struct FormFree {
  void operator()(Form* form) const { FORM_Free(&form); }
};
using FormPtr = std::unique_ptr<Form, FormFree>;

// The library on the program file with text and forms, so that forms lay
// out as the program lays them out. Graphics stays down: its screen would
// count as a window, whose size SYS_ScreenSizeSet leaves alone. The creator
// code is the program's, so the forms cache is the program's own.
class FormSession {
 public:
  explicit FormSession(const std::string& program) : data_(program) {
    // GUI_Start is reached only when the library itself has started. forms_ is true only if both
    // succeeded, and the destructor relies on that to stop just what was started.
    forms_ = data_.started() && GUI_Start(KOBL_TEXT | KOBL_FORMS) == ERR_NONE;
    // The program's first form is its main screen, drawn without a title
    // bar; the forms a tool lays out are shown over it.
    if (forms_) GUI_FormSequenceNext();
  }
  ~FormSession() {
    // The destructor body runs before data_ is destroyed, so text and forms stop while the library
    // session they were started on still exists.
    if (forms_) KOBL_Stop(KOBL_FORMS | KOBL_TEXT);
  }
  // A copy would stop the same modules a second time.
  FormSession(const FormSession&) = delete;
  FormSession& operator=(const FormSession&) = delete;

  bool started() const { return forms_; }

 private:
  QlmSession data_;
  bool forms_ = false;
};

// Returns a session even on failure, so callers decide by *status and not by the pointer. They
// must keep the result for the whole command, since its destructor stops the forms and the
// library. The resource directory is asked only once the library runs.
std::unique_ptr<FormSession> Open(const std::string& program, int* status) {
  SYS_AppCreatorSet(kAppCreator);
  auto session = std::make_unique<FormSession>(program);
  *status = QLM_EXIT_OK;
  if (!session->started()) *status = QlmFail(QLM_EXIT_FAILED, "cannot start the library");
  else if (RES_DirectoryCount() == 0) *status = QlmFail(QLM_EXIT_USAGE, program + " holds no resource stream");
  return session;
}

// Keeps the directory's order. Entries that cannot be read and resources of other types are left
// out, so the totals of list and check count forms and alerts alone.
std::vector<FormEntry> FormEntries() {
  std::vector<FormEntry> entries;
  for (uint32_t index = 0; index < RES_DirectoryCount(); ++index) {
    FormEntry entry{};
    if (!RES_DirectoryEntry(index, &entry.type, &entry.id, nullptr)) continue;
    if (entry.type == kFormType || entry.type == kAlertType) entries.push_back(entry);
  }
  return entries;
}

// Changes global state for each later Load. The GUI is told of the new screen before the text size
// is set, and a negative result of TXT_SetOption means refusal. After false, the screen size may
// already have changed.
bool SizeApply(const FormSize& size) {
  if (!SYS_ScreenSizeSet(size.screen.width, size.screen.height)) return false;
  GUI_ScreenChanged();
  return TXT_SetOption(TXT_OPTION_SIZE_PERCENT, size.textPercent) >= 0;
}

// The result of FORM_Load is not looked at: form starts as null, and a null FormPtr is how callers
// recognise a form that could not be read.
FormPtr Load(const FormEntry& entry, uint32_t options, FormLayoutReport* report = nullptr) {
  Form* form = nullptr;
  FORM_Load(&form, entry.type, entry.id, options, nullptr, report);
  return FormPtr(form);
}

std::string CodeOrDash(FourCharCode code) { return code ? QlmCodeText(code) : "-"; }

// The name the stream's name table gives the resource, "-" for none.
std::string NameText(const FormEntry& entry) {
  // For a resource without a name RES_NameOf gives the id itself: id 1000 comes back as 1000, and
  // "-" is shown.
  const uint32_t name = RES_NameOf(entry.type, entry.id);
  return name == entry.id ? "-" : QlmCodeText(name);
}

// Control characters and bytes beyond ASCII as escapes, so that a line
// stays one line whatever the text holds.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: byte 0xE9 would be negative there and print as a
        // longer number. As uint8_t it becomes \xE9, four characters that fit the buffer with room
        // to spare.
        if (uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F) {
          out += c;
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", uint8_t(c));
          out += hex;
        }
    }
  }
  return out + "\"";
}

FormRect RectOf(const FormGeometry& geometry) {
  return FormRect{geometry.value[FORM_X], geometry.value[FORM_Y], geometry.value[FORM_W], geometry.value[FORM_H]};
}

std::string RectText(const FormRect& rect) {
  return std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.w) + " " +
         std::to_string(rect.h);
}

std::string SizeText(const FormSize& size) {
  return std::to_string(size.screen.width) + "x" + std::to_string(size.screen.height) + " at " +
         std::to_string(size.textPercent) + " %";
}

// A damaged entry gets its own line and the listing goes on; status remembers it, so the exit
// status is 1 even if the later forms are fine. The cache is bypassed for each form.
int ListCommand(const FormArguments& args) {
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  const std::vector<FormEntry> entries = FormEntries();
  std::printf("type  id     name  controls  title\n");
  for (const FormEntry& entry : entries) {
    const FormPtr form = Load(entry, FORM_LOAD_NO_CACHE);
    const std::string type = QlmCodeText(entry.type);
    const std::string name = NameText(entry);
    if (!form) {
      std::printf("%-4s  %-6u %-4s  damaged\n", type.c_str(), entry.id, name.c_str());
      status = QLM_EXIT_DAMAGED;
      continue;
    }
    std::printf("%-4s  %-6u %-4s  %-8zu  %s\n", type.c_str(), entry.id, name.c_str(), form->controls.size(), Quoted(form->title).c_str());
  }
  std::printf("total %zu\n", entries.size());
  if (status != QLM_EXIT_OK) QlmFail(status, "a form or alert cannot be read (the reason with --verbose)");
  return status;
}

// The whole text must be the number: "12a" and an empty text fail, as do a leading space or plus
// sign. A minus sign is accepted.
bool ParseInt(const std::string& text, int* out) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, *out);
  return !text.empty() && error == std::errc() && end == last;
}

// "WxH"; the platform has refused any other value before the command runs.
bool ParseScreen(const std::string& text, ScreenSize* out) {
  // Splits at the first x, so "480x640" gives 480 and 640, while "480x640x2" fails because "640x2"
  // is not a whole number. A bad height leaves the width already stored in *out.
  const size_t x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), &out->width) &&
         ParseInt(text.substr(x + 1), &out->height);
}

// A number (decimal or 0x hexadecimal) is an id, four characters a name.
bool ParseIdOrName(const std::string& text, uint32_t* out) {
  // "0x3E8" and "1000" both give 1000. Text that is not a number to its end, such as "12ab", is
  // tried as a name; a bare "0x" is too short to count as hexadecimal and goes the same way. Four
  // digits are always an id, never a name.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, *out, hex ? 16 : 10);
  if (first != last && error == std::errc() && end == last) return true;
  return QlmCodeParse(text, out);
}

// Fetches the resource only to see whether it is there, and releases the reference before
// returning.
bool Exists(FourCharCode type, uint32_t idOrName) {
  ResRef ref = nullptr;
  const bool found = RES_Get(&ref, type, idOrName) != nullptr;
  RES_Release(&ref);
  return found;
}

// The form or alert the name stands for: a FORM before an ALRT when both
// have it (said on standard error).
std::optional<FormEntry> Find(uint32_t idOrName, const std::string& text) {
  std::vector<FormEntry> found;
  for (const FourCharCode type : kFormTypes) {
    // RES_FindByName turns a name into the numeric id, so the entry can be used like one from the
    // directory. There is at most one hit per type, so two hits mean one FORM and one ALRT.
    if (Exists(type, idOrName)) found.push_back(FormEntry{type, RES_FindByName(type, idOrName)});
  }
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) std::fprintf(stderr, "qlm: both a FORM and an ALRT are '%s'; the FORM is laid out\n", text.c_str());
  return found.front();
}

// The texts come last because their number varies; quoting keeps each control on one line.
void PrintControl(const FormControl& control) {
  std::printf("%-4s  %-4s  %-6d %-4d  %-15s  %3d %3d  0x%08X ", QlmCodeText(control.kind).c_str(),
              CodeOrDash(control.tag).c_str(), control.id, control.item, RectText(RectOf(control.geometry)).c_str(),
              control.mx, control.my, control.flags);
  for (const std::string& text : control.texts) std::printf(" %s", Quoted(text).c_str());
  std::printf("\n");
}

// size is what SizeApply was given and report is what Load filled in for this same form; the three
// have to belong together for the printed lines to agree.
void PrintLayout(const Form& form, const FormSize& size, const FormLayoutReport& report) {
  std::printf("type: %s\nid: %u\nname: %s\ntitle: %s\n", QlmCodeText(form.type).c_str(), form.resourceId,
              CodeOrDash(form.name).c_str(), Quoted(form.title).c_str());
  std::printf("screen: %dx%d\ntext size: %d %%\nrect: %s\noptions: 0x%08X\nscale: %d\n", size.screen.width,
              size.screen.height, size.textPercent, RectText(RectOf(form.geometry)).c_str(), form.options,
              form.scale);
  if (report.fromCache) std::printf("layout: from the cache\n");
  else std::printf("layout: fitted in %d layouts\n", report.layouts);
  std::printf("collisions: %d\n", FORM_CountCollisions(form, false));
  std::printf("kind  tag   id     item  x y w h            mx  my  flags       texts\n");
  for (const FormControl& control : form.controls) PrintControl(control);
}

// The name is parsed before the library starts, so a malformed one costs no start. The size must
// be applied before the form is loaded, because loading is what fits the layout.
int LayoutCommand(const FormArguments& args, const std::string& screenOption) {
  uint32_t idOrName = 0;
  if (!ParseIdOrName(args.name, &idOrName)) {
    return QlmFail(QLM_EXIT_USAGE, "not a number or four-character name: '" + args.name + "'");
  }
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  // Starts from the library's current screen size; --screen replaces it. The size is applied even
  // without that option, because the text size has to be set as well.
  FormSize size{{SYS_ScreenWidth(), SYS_ScreenHeight()}, args.textSize};
  if (!screenOption.empty() && !ParseScreen(screenOption, &size.screen)) {
    return QlmFail(QLM_EXIT_USAGE, "--screen takes WxH, not '" + screenOption + "'");
  }
  if (!SizeApply(size)) return QlmFail(QLM_EXIT_USAGE, "the forms cannot be laid out at " + SizeText(size));
  const std::optional<FormEntry> entry = Find(idOrName, args.name);
  if (!entry) return QlmFail(QLM_EXIT_USAGE, "no FORM or ALRT resource '" + args.name + "'");
  FormLayoutReport report{};
  // Without --no-cache a stored layout may be used; report then says so, and PrintLayout shows
  // that instead of the number of layouts tried.
  const FormPtr form = Load(*entry, args.noCache ? uint32_t(FORM_LOAD_NO_CACHE) : 0u, &report);
  if (!form) {
    return QlmFail(QLM_EXIT_DAMAGED, QlmCodeText(entry->type) + " '" + args.name +
                                         "' cannot be read (the reason with --verbose)");
  }
  PrintLayout(*form, size, report);
  return QLM_EXIT_OK;
}

bool Is(FourCharCode kind, std::initializer_list<FourCharCode> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool Hidden(const FormControl& control) { return control.flags & CTL_FLAG_HIDDEN; }

// Lists and strings that only carry data and are never drawn.
bool DataOnly(const FormControl& control) { return Is(control.kind, {FCC("FSTR"), FCC("PLST")}); }

// Shared edges count as inside: in a width of 240, x 200 with w 40 ends at 240 and passes, while w
// 41 ends at 241 and fails.
bool Inside(const FormRect& inner, const FormRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// The control's id appears only when it has neither tag nor item: a BUTN with item 2 is "BUTN item
// 2", and one with neither is "BUTN #7" for id 7.
std::string ControlName(const FormControl& control) {
  std::string name = QlmCodeText(control.kind);
  if (control.tag) name += " '" + QlmCodeText(control.tag) + "'";
  if (control.item) name += " item " + std::to_string(control.item);
  if (!control.tag && !control.item) name += " #" + std::to_string(control.id);
  return name;
}

// The text faults of one control that is shown: a caption wider than its
// button or trigger, or a text taller than its label, message or check box.
std::optional<std::string> TextCut(const FormControl& control, const FormRect& rect) {
  // Captions are measured as a single line, blocks as text wrapped at the control's width. Kinds
  // in neither list are not measured. The first fault found is returned, so a control reports one
  // cut at most, and for a caption a short width is found before a short height.
  const bool caption = Is(control.kind, {FCC("BUTN"), FCC("BTNS"), FCC("PUSH"), FCC("PTRG"), FCC("STRG")});
  const bool block = Is(control.kind, {FCC("LABL"), FCC("MESS"), FCC("CHEK")});
  for (const std::string& text : control.texts) {
    if (text.empty()) continue;
    const int32_t length = int32_t(text.size());
    if (caption) {
      const int32_t width = TXT_TextWidth(nullptr, text.c_str(), length, DC_TAG_FONT, control.font);
      if (rect.w < width) {
        return "width " + std::to_string(rect.w) + " below its caption's " + std::to_string(width) + ": " + Quoted(text);
      }
      const int32_t line = TXT_LineHeight(uint32_t(control.font));
      if (rect.h < line) return "height " + std::to_string(rect.h) + " below the line height " + std::to_string(line);
    }
    if (block) {
      // The wrap width is kept at 1 or more, so a control of zero or negative width still gives
      // the measurement a positive one.
      const int32_t height = TXT_TextHeight(nullptr, text.c_str(), length, DC_TAG_FONT, control.font,
                                            DC_TAG_WRAP_WIDTH, std::max(rect.w, int32_t(1)));
      if (rect.h < height) {
        return "height " + std::to_string(rect.h) + " below its text's " + std::to_string(height) + " at width " +
               std::to_string(rect.w) + ": " + Quoted(text);
      }
    }
  }
  return std::nullopt;
}

// A control's faults as "WHERE: WHAT": a button out of reach, a shown
// control outside its form (frame, on the screen area), a cut text.
void ControlFaults(const FormControl& control, const FormRect& frame, const FormRect& area,
                   std::vector<std::string>* faults) {
  // This rectangle is relative to the form, while frame and area are in screen coordinates; the
  // two tests below each convert to the system they need.
  const FormRect rect = RectOf(control.geometry);
  const std::string where = ControlName(control) + ": ";
  // Buttons are tested before the return for hidden controls, so a hidden one is reported and its
  // position is still checked.
  if (Is(control.kind, {FCC("BUTN"), FCC("BTNS")})) {
    if (Hidden(control)) faults->push_back(where + "a button that is hidden");
    // Adding the form's origin gives screen coordinates: a button at 20 30 in a form at 10 40 lies
    // at 30 70.
    const FormRect onScreen{frame.x + rect.x, frame.y + rect.y, rect.w, rect.h};
    if (!Inside(onScreen, area)) faults->push_back(where + "a button outside the screen, at " + RectText(onScreen));
  }
  if (Hidden(control) || DataOnly(control)) return;
  // The form's own origin is 0 0 in control coordinates, so only its width and height matter here.
  // A button can fail this test and the one above, which gives two faults.
  if (!Inside(rect, FormRect{0, 0, frame.w, frame.h})) {
    faults->push_back(where + "rectangle " + RectText(rect) + " outside the form's " + std::to_string(frame.w) + "x" +
                      std::to_string(frame.h));
  }
  if (const auto cut = TextCut(control, rect)) faults->push_back(where + *cut);
}

// Each fault as "WHERE: WHAT", the form's own first, then the controls' in
// their order.
std::vector<std::string> FormFaults(const Form& form) {
  // The order is more than cosmetic: without --all, CheckOne keeps only the first fault, so a
  // collision or a form off the screen hides those of single controls. The screen area is that of
  // the last SizeApply.
  std::vector<std::string> faults;
  const int32_t collisions = FORM_CountCollisions(form, false);
  if (collisions > 0) faults.push_back("form: " + std::to_string(collisions) + " collisions");
  const FormRect area = GUI_ScreenArea();
  const FormRect frame = RectOf(form.geometry);
  if (!Inside(frame, area)) {
    faults.push_back("form: rectangle " + RectText(frame) + " outside the screen area " + RectText(area));
  }
  for (const FormControl& control : form.controls) ControlFaults(control, frame, area, &faults);
  return faults;
}

std::string FormName(const FormEntry& entry) {
  return QlmCodeText(entry.type) + " " + NameText(entry) + " " + std::to_string(entry.id);
}

// The screens form the outer loop, so checking starts with 240x320 at 75 % and goes through its
// four text sizes before the next screen.
std::vector<FormSize> CheckedSizes() {
  std::vector<FormSize> sizes;
  for (const ScreenSize& screen : kCheckedScreens) {
    for (const int32_t percent : kCheckedTextSizes) sizes.push_back(FormSize{screen, percent});
  }
  return sizes;
}

// Prints the faults of one form at one size, "fault: FORM: WHERE: SIZE:
// WHAT"; how many it printed (at most one unless every fault is wanted).
int32_t CheckOne(const FormEntry& entry, const FormSize& size, bool everyFault) {
  // Loaded without the cache, so each size is judged on a layout fitted for it. A form that cannot
  // be read counts as a fault at that size and goes through the same printing.
  const FormPtr form = Load(entry, FORM_LOAD_NO_CACHE);
  std::vector<std::string> faults;
  if (form) faults = FormFaults(*form);
  else faults.push_back("form: cannot be read (the reason with --verbose)");
  if (!everyFault && faults.size() > 1) faults.resize(1);
  for (const std::string& fault : faults) {
    // The first ": " separates WHERE from WHAT so that the size can go between them; later ones
    // stay in WHAT. "BUTN #7: a button that is hidden" prints BUTN #7, then 240x320 at 75 %, then
    // the rest.
    const size_t colon = fault.find(": ");
    std::printf("fault: %s: %s: %s: %s\n", FormName(entry).c_str(), fault.substr(0, colon).c_str(),
                SizeText(size).c_str(), fault.substr(colon + 2).c_str());
  }
  return int32_t(faults.size());
}

int CheckCommand(const FormArguments& args) {
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  const std::vector<FormEntry> entries = FormEntries();
  const std::vector<FormSize> sizes = CheckedSizes();
  int32_t faults = 0;
  // Sizes are the outer loop, so the global size is set once for each of them and not once for
  // each form.
  for (const FormSize& size : sizes) {
    // A failure status, where layout reports a usage error for the same refusal: these sizes are
    // built in and do not come from the command line.
    if (!SizeApply(size)) return QlmFail(QLM_EXIT_FAILED, "the forms cannot be laid out at " + SizeText(size));
    for (const FormEntry& entry : entries) {
      faults += CheckOne(entry, size, args.everyFault);
      // Without --all the first fault ends the run with no summary line, so the total below is
      // printed only when every fault was asked for. That total counts a fault again at each size
      // where it shows.
      if (faults > 0 && !args.everyFault) return QLM_EXIT_DAMAGED;
    }
  }
  if (faults > 0) {
    std::printf("%d faults in %zu forms and alerts at %zu sizes\n", faults, entries.size(), sizes.size());
    return QLM_EXIT_DAMAGED;
  }
  std::printf("%zu forms and alerts at %zu sizes: no faults\n", entries.size(), sizes.size());
  return QLM_EXIT_OK;
}

}  // namespace

// As parsing only stores the work in *run, the closures keep args alive through a shared_ptr. run
// and screen are borrowed and must stay valid until the work is done.
void QlmFormCommandAdd(CLI::App& app, std::function<int()>* run, const std::string* screen) {
  auto args = std::make_shared<FormArguments>();
  CLI::App* form = app.add_subcommand("form", "The forms and alerts of a program file, laid out as the program lays "
                                              "them out");
  // Exactly one subcommand is required, which is why all three can bind PROGRAM to the same
  // args->program.
  form->require_subcommand(1);

  CLI::App* list = form->add_subcommand("list", "Every FORM and ALRT: type, id, name, count of controls and title");
  list->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  list->callback([run, args] { *run = [args] { return ListCommand(*args); }; });

  CLI::App* layout = form->add_subcommand("layout", "One form or alert laid out for the screen (--screen, 480x640 "
                                                    "without it) and a text size; its controls' rectangles");
  layout->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  layout->add_option("NAME-OR-ID", args->name, "The four-character name or the number")->required();
  layout->add_option("--text-size", args->textSize, "The text size in percent")
      ->default_val(kTextSizeStandard)
      ->check(CLI::Range(kTextSizeMin, kTextSizeMax));
  layout->add_flag("--no-cache", args->noCache, "Fit the layout anew and leave the forms cache of --data alone");
  // *screen is read when the work runs, after parsing; an empty string there means that --screen
  // was not given, and LayoutCommand keeps the current size.
  layout->callback([run, args, screen] { *run = [args, screen] { return LayoutCommand(*args, *screen); }; });

  CLI::App* check = form->add_subcommand("check", "Every FORM and ALRT at four screens and four text sizes: "
                                                  "collisions, controls outside, cut texts, buttons out of reach");
  check->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  check->add_flag("--all", args->everyFault, "Every fault, one per line, instead of the first");
  // A fault gives the damaged status with or without --all; the flag changes only how many are
  // printed.
  check->callback([run, args] { *run = [args] { return CheckCommand(*args); }; });
}
