// Any bytes as a form description: read into a form of type 'FORM' or
// 'ALRT' with every read option, so that the layout engine lays it out,
// then its collisions counted and the fitting search run; and the same
// bytes as a run of layout tokens for the expression machine, against a
// context whose parent, previous control and found controls carry hostile
// values. Nothing may read outside the input, crash, hang or overflow.
//
// The input: a control byte, then the record (or the tokens, big-endian
// words). Control bits: 0x01 the form is an 'ALRT', 0x02 U is 384 (else
// 512), 0x04 the screen is 240 x 320 (else 480 x 640), 0x08 the form is the
// program's first (its title one pixel high), 0x30 which context the
// expression machine gets.
#include <array>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "gui/form/formexpr.h"
#include "gui/form/formread.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formcollide.h"
#include "gui/layout/formfit.h"
#include "machine/bigendian.h"
#include "machine/syswindow.h"

namespace {

enum Control : uint8_t {
  kAlert = 0x01,
  kSmallUnits = 0x02,
  kSmallScreen = 0x04,
  kFirstForm = 0x08,
  kContextShift = 4,
};

// Without the graphics module no window is open, so the screen may change
// size; the layout needs only the text module's measures and the screen's.
constexpr uint32_t kModules = KOBL_DATA | KOBL_TEXT | KOBL_FORMS;

// The fitting search halves its steps; a search that makes more layouts
// than both of its bounded loops and their final layouts has run away.
constexpr int32_t kLayoutsMax = 2 * 40 + 2;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  FuzzStartPlatform();
  PLAT_ProgramFileSet(QLM_PROGRAM_PATH);
  if (GUI_Start(kModules) != ERR_NONE) std::abort();
}

void UseScreen(bool small) {
  static int width = 0;
  const int wanted = small ? 240 : 480;
  if (width == wanted) return;
  width = wanted;
  if (!SYS_ScreenSizeSet(wanted, small ? 320 : 640)) std::abort();
  GUI_ScreenChanged();
}

void ReadAndFit(uint8_t control, const uint8_t* record, size_t size) {
  Form form{};
  form.type = (control & kAlert) ? FCC("ALRT") : FCC("FORM");
  form.resourceId = 1000;
  form.sequence = (control & kFirstForm) ? 1 : 2;
  if (FORM_Read(&form, record, uint32_t(size), FORM_READ_ALL) != ERR_NONE) return;
  if (FORM_CountCollisions(form, false) < 0) std::abort();
  const int32_t layouts = FORM_Fit(&form);
  if (layouts < 0 || layouts > kLayoutsMax) std::abort();
  if (form.scale < 0 || form.scale > FORM_SCALE_MAX) std::abort();
  FORM_CountCollisions(form, true);
}

// Controls the context finds: a code whose first character is an
// upper-case letter names one, with the rectangle its other three bytes
// make, sign-extended and stretched, so that the fuzzer picks extremes.
bool FindByCode(const void*, FourCharCode tag, FormRect* out) {
  const uint8_t first = uint8_t(tag >> 24);
  if (first < 'A' || first > 'Z') return false;
  const auto part = [tag](int shift) { return int32_t(int8_t(tag >> shift)) * 258; };
  *out = FormRect{part(16), part(8), part(0), int32_t(int16_t(tag))};
  return true;
}

constexpr std::array<FormRect, 4> kParents = {{
    {0, 0, 480, 640},
    {0, 0, 240, 320},
    {32767, -32768, 32767, 32767},
    {-32768, -32768, -32768, -32768},
}};

void Evaluate(uint8_t control, const uint8_t* bytes, size_t size) {
  std::vector<uint32_t> tokens(size / 4);
  for (size_t i = 0; i < tokens.size(); ++i) tokens[i] = BE_Read32(bytes + 4 * i);
  const size_t pick = (control >> kContextShift) & 0x3;
  FormExprContext context{};
  context.parent = kParents[pick];
  context.previous = kParents[(pick + 2) % kParents.size()];
  context.unitScale = (control & kSmallUnits) ? GUI_UNITS_SMALL : GUI_UNITS_LARGE;
  context.fontHeight = pick == 3 ? 32767 : 12;
  context.scale = pick * 100 / 2;
  context.geometry = (control & 0x40) == 0;
  context.findControl = (control & 0x80) ? nullptr : FindByCode;
  FormExprResult result;
  FORM_Evaluate(tokens.data(), tokens.size(), context, &result);
  if (result.count > FORM_STACK_MAX) std::abort();
  FORM_EvaluateNumber(tokens.data(), tokens.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  StartOnce();
  const uint8_t control = data[0];
  UseScreen(control & kSmallScreen);
  ReadAndFit(control, data + 1, size - 1);
  Evaluate(control, data + 1, size - 1);
  return 0;
}
