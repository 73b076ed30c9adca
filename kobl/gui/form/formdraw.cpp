// A form's drawing: its surface, its frame (the body, the title bar or
// tab, the rings of a modal form), its controls and the saved screen under
// a modal form.
#include <algorithm>

#include "graphics/bitmap.h"
#include "graphics/graphics.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/form/formexpr.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"

namespace {

// Counts the rings FORM_DrawRings paints and is also the margin FORM_SaveBackground captures
// around the form, so the saved area covers the rings. The ring colour table has to hold the same
// number of colours.
constexpr int32_t kRing = 4;
constexpr uint32_t kOuterRing = 0x404050;
constexpr int32_t kWideFormUnits = 320;
constexpr int32_t kTabGapUnits = 5;
constexpr int32_t kTabRadiusUnits = 5;
constexpr int32_t kGradientSteps = 128;
constexpr uint32_t kSelectionRing = 0x3070C0;
constexpr int32_t kAlertIconLeftUnits = 5;
constexpr int32_t kAlertIconTopUnits = 15;
constexpr int32_t kAlertIconTallTopUnits = 21;
constexpr int32_t kAlertTallMessageUnits = 20;
// The layout gives an alert's message this much room above its text.
constexpr int32_t kAlertMessageTopUnits = 3;

// The graphics calls take 16-bit coordinates. Clamping keeps an oversized value at 32767, where a
// plain cast could turn it into a negative position.
int16_t I16(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

int32_t Width(const Form& form) { return form.geometry.value[FORM_W]; }
int32_t Height(const Form& form) { return form.geometry.value[FORM_H]; }
bool IsModal(const Form& form) { return form.options & (FORM_OPTION_MODAL | FORM_OPTION_ALERT); }

// Mixes each 8-bit channel on its own, with a signed difference so a channel can fall as well as
// rise. From 0x00 to 0xFF at step 64 of 128 gives 255 * 64 / 128 = 127. steps must not be 0, and
// the top byte of the result is 0.
uint32_t Blend(uint32_t from, uint32_t to, int32_t step, int32_t steps) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t a = int32_t((from >> shift) & 0xFF);
    const int32_t b = int32_t((to >> shift) & 0xFF);
    out |= uint32_t(a + (b - a) * step / steps) << shift;
  }
  return out;
}

void DrawTitleText(const Form& form, int32_t x, bool centred) {
  if (form.title.empty()) return;
  DrawContext context;
  DC_Reset(&context);
  context.font = 1;
  context.foreColor = GUI_SchemeColor(23);
  context.flags |= TXT_FLAG_ELLIPSIS | (centred ? uint32_t(TXT_FLAG_CENTER) : 0u);
  const int32_t lineHeight = TXT_LineHeight(1);
  // A bar of 20 with a line of 13 puts the text at (20 - 13) / 2 = 3. A line taller than the bar
  // starts at 0 instead of above the surface.
  const int32_t y = std::max((form.titleHeight - lineHeight) / 2, int32_t(0));
  // Centred text gets the form's width less 4 pixels. Otherwise the room runs from x to 2 pixels
  // short of the right edge.
  const int32_t room = centred ? Width(form) - 4 : Width(form) - x - 2;
  TXT_DrawText(form.surface, &context, form.title.c_str(), 0, I16(x), I16(y), DC_TAG_LINE_WIDTH, room);
}

// The first control in the title row right of the title text: a wide
// form's tab ends short of it.
int32_t TitleRowObstacle(const Form& form, int32_t textRight) {
  // With nothing in the way the tab may run to the form's right edge. Hidden and unusable controls
  // do not count, nor do those starting left of the text's end.
  int32_t nearest = Width(form);
  for (const FormControl& control : form.controls) {
    if (control.kind == FCC("TITL") || (control.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE))) continue;
    const FormGeometry& g = control.geometry;
    if (g.value[FORM_Y] < form.titleHeight && g.value[FORM_X] >= textRight) nearest = std::min(nearest, g.value[FORM_X]);
  }
  return nearest;
}

void DrawModalTitle(const Form& form, uint32_t title) {
  GFX_FillRect(form.surface, nullptr, 0, 0, I16(Width(form)), I16(form.titleHeight), title, 0);
  DrawTitleText(form, Width(form) / 2, true);
}

// Gives a non-modal form its title in one of two shapes: a bar fading into the body colour on a
// wide form, a rounded tab on a narrow one. The row is first cleared to the body colour, and an
// untitled form keeps just that, without the line below.
void DrawTitleTab(const Form& form, uint32_t title, uint32_t body) {
  const int32_t units = GUI_UnitScale();
  const int32_t textWidth = form.title.empty() ? 0 : TXT_TextWidth(nullptr, form.title.c_str(), 0, DC_TAG_FONT, 1);
  // The extra titleHeight is the padding, half on each side. A text of 60 in a bar of 16 gives a
  // tab of 76 with the text starting at 8.
  const int32_t tab = form.title.empty() ? 0 : textWidth + form.titleHeight;
  GFX_FillRect(form.surface, nullptr, 0, 0, I16(Width(form)), I16(form.titleHeight), body, 0);
  if (tab == 0) return;
  if (Width(form) > FORM_Units(kWideFormUnits, units)) {
    const int32_t textRight = 5 + textWidth;
    // A control close behind the text would put the end before the text, so the fade never ends
    // left of textRight.
    const int32_t end = std::max(TitleRowObstacle(form, textRight) - FORM_Units(kTabGapUnits, units), textRight);
    GFX_FillRect(form.surface, nullptr, 0, 0, I16(textRight), I16(form.titleHeight), title, 0);
    const int32_t span = std::max(end - textRight, int32_t(1));
    for (int32_t step = 0; step < kGradientSteps; ++step) {
      // Multiplying before dividing makes each strip start where the last one ended. A span of 200
      // gives strips 0 to 1, 1 to 3 and so on, without gaps; a span under 128 leaves some strips
      // empty, and those are skipped.
      const int32_t left = textRight + span * step / kGradientSteps;
      const int32_t right = textRight + span * (step + 1) / kGradientSteps;
      if (right > left) {
        GFX_FillRect(form.surface, nullptr, I16(left), 0, I16(right - left), I16(form.titleHeight),
                     Blend(title, body, step, kGradientSteps), 0);
      }
    }
    DrawTitleText(form, 5, false);
  } else {
    // The shape is made one radius taller than the title row so that its lower round corners fall
    // below the row. The next fill covers that excess with the body colour, leaving only the upper
    // corners round.
    GFX_FillRound(form.surface, nullptr, 0, 0, I16(tab), I16(form.titleHeight + FORM_Units(kTabRadiusUnits, units)),
                  I16(FORM_Units(kTabRadiusUnits, units)), title, 0);
    GFX_FillRect(form.surface, nullptr, 0, I16(form.titleHeight), I16(tab), I16(FORM_Units(kTabRadiusUnits, units)),
                 body, 0);
    DrawTitleText(form, form.titleHeight / 2, false);
  }
  GFX_FillRect(form.surface, nullptr, 0, I16(form.titleHeight - 2), I16(Width(form)), 2, title, 0);
}

// The library's icon of each alert kind.
uint32_t AlertIcon(uint32_t options) {
  // The first kind found wins when several bits are set, and 0 tells DrawAlertIcon to draw
  // nothing.
  if (options & FORM_OPTION_INFORMATION) return 10004;
  if (options & FORM_OPTION_CONFIRMATION) return 10005;
  if (options & FORM_OPTION_WARNING) return 10006;
  if (options & FORM_OPTION_ERROR) return 10007;
  return 0;
}

// Beside the message, level with its first line; a message taller than one
// line (its text more than the 20 units the layout gives it at least) has it
// lower, towards the middle of the text.
void DrawAlertIcon(const Form& form) {
  const uint32_t icon = AlertIcon(form.options);
  if (form.type != FCC("ALRT") || icon == 0) return;
  const int32_t units = GUI_UnitScale();
  int32_t messageHeight = 0;
  for (const FormControl& control : form.controls) {
    if (control.kind != FCC("MESS")) continue;
    // With several messages the tallest decides. Without one the height stays 0 and the icon takes
    // the upper place.
    messageHeight = std::max(messageHeight, control.geometry.value[FORM_H] - FORM_Units(kAlertMessageTopUnits, units));
  }
  const bool tall = messageHeight > FORM_Units(kAlertTallMessageUnits, units);
  const int32_t top = FORM_Units(tall ? kAlertIconTallTopUnits : kAlertIconTopUnits, units);
  BMP_Draw(form.surface, nullptr, icon, I16(FORM_Units(kAlertIconLeftUnits, units)), I16(top),
           BMP_DRAW_SYSTEM_DENSITY);
}

// Paints everything that lies under the controls, so it has to run before they are painted.
void DrawFrame(const Form& form) {
  const uint32_t body = GUI_FormColor(form, FORM_COLOR_BODY);
  const uint32_t title = GUI_FormColor(form, FORM_COLOR_TITLE);
  GFX_FillRect(form.surface, nullptr, 0, I16(form.titleHeight), I16(Width(form)), I16(Height(form) - form.titleHeight),
               body, 0);
  // The modal test comes first, so a modal form with nothing below it still gets its title bar.
  // Any other bottom form has its title row filled with the body colour.
  if (IsModal(form)) DrawModalTitle(form, title);
  else if (!form.below) GFX_FillRect(form.surface, nullptr, 0, 0, I16(Width(form)), I16(form.titleHeight), body, 0);
  else DrawTitleTab(form, title, body);
  // The icon comes after the fills, which would otherwise paint over it.
  DrawAlertIcon(form);
}

// Marks the control the keyboard acts on with a dotted frame one pixel outside it: a control at
// 10, 20 of 50 by 12 gets a frame at 9, 19 of 52 by 14. Text fields get none, and an index of -1
// or past the last control draws nothing.
void DrawSelection(Form* form) {
  if (form->selected < 0 || size_t(form->selected) >= form->controls.size()) return;
  const FormControl& control = form->controls[size_t(form->selected)];
  if (control.kind == FCC("FELD") || (control.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE))) return;
  const FormGeometry& g = control.geometry;
  GFX_DottedFrameRect(form->surface, nullptr, I16(g.value[FORM_X] - 1), I16(g.value[FORM_Y] - 1),
                      I16(g.value[FORM_W] + 2), I16(g.value[FORM_H] + 2), kSelectionRing, 0);
}

}  // namespace

// The old surface is released first and nothing is carried over, so the form must be drawn again
// afterwards. An empty form still gets a surface of 1 by 1.
bool FORM_SurfaceMake(Form* form) {
  SURF_Free(&form->surface);
  const int32_t width = std::max(Width(*form), int32_t(1));
  const int32_t height = std::max(Height(*form), int32_t(1));
  // In the screen's own byte order a copy to the screen moves whole rows.
  return SURF_New(&form->surface, I16(width), I16(height), 16, GFX_DENSITY_STANDARD, false, SURF_FLAG_NATIVE_ORDER) ==
         ERR_NONE;
}

// The rings lie outside the form's rectangle and so go straight to the screen, not to the form's
// surface. Whoever shows the form again after the screen was overwritten has to call this too.
void FORM_DrawRings(const Form& form) {
  if (!IsModal(form)) return;
  Surface* screen = nullptr;
  if (SURF_Screen(&screen) != ERR_NONE) return;
  const uint32_t colors[kRing] = {kOuterRing, 0x000000, GUI_FormColor(form, FORM_COLOR_TITLE),
                                  GUI_FormColor(form, FORM_COLOR_BODY)};
  const int32_t x = form.geometry.value[FORM_X], y = form.geometry.value[FORM_Y];
  for (int32_t ring = 0; ring < kRing; ++ring) {
    // Ring 0 is the outermost. For a form at 100, 50 that is 200 wide it starts at 96, 46 and is
    // 208 wide, while the last ring touches the form's edge.
    const int32_t out = kRing - ring;
    GFX_FrameRect(screen, nullptr, I16(x - out), I16(y - out), I16(Width(form) + 2 * out), I16(Height(form) + 2 * out),
                  colors[ring], 0);
  }
  SURF_Free(&screen);
}

void FORM_SaveBackground(Form* form) {
  // The first capture is kept. A later full draw would otherwise save the form's own picture as
  // the background.
  if (!IsModal(*form) || form->savedBackground) return;
  form->savedX = form->geometry.value[FORM_X] - kRing;
  form->savedY = form->geometry.value[FORM_Y] - kRing;
  const GfxRect area{I16(form->savedX), I16(form->savedY), I16(Width(*form) + 2 * kRing), I16(Height(*form) + 2 * kRing)};
  SURF_Capture(&form->savedBackground, &area);
}

void FORM_RestoreBackground(Form* form) {
  if (!form->savedBackground) return;
  // A form at 0 has a saved position of -4, and the background then goes back at 0.
  SURF_Restore(&form->savedBackground, I16(std::max(form->savedX, int32_t(0))), I16(std::max(form->savedY, int32_t(0))));
}

// Draws the form into its surface and then shows it whole. Without full, the frame, rings and
// saved background stay as they are and just the controls and selection are drawn. If no surface
// can be made it returns early and redrawPending keeps its value.
void FORM_Draw(Form* form, bool full) {
  if (!form->surface && !FORM_SurfaceMake(form)) return;
  if (full) {
    // Must come before the rings are drawn, or they would be part of the saved screen.
    FORM_SaveBackground(form);
    DrawFrame(*form);
    FORM_DrawRings(*form);
  }
  for (FormControl& control : form->controls) CTL_Paint(form, &control);
  DrawSelection(form);
  GUI_FormShowArea(form, 0, 0, Width(*form), Height(*form));
  form->redrawPending = 0;
}

// Puts the existing surfaces back on the screen without painting any control again.
void FORM_RepaintAll() {
  GuiState* state = GUI_State();
  if (!state) return;
  std::vector<Form*> stack;
  for (Form* form = state->top; form; form = form->below) stack.push_back(form);
  // The list was gathered from the top form down, so it is walked backwards: lower forms go first
  // and those above cover them.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    FORM_DrawRings(**it);
    GUI_FormShowArea(*it, 0, 0, Width(**it), Height(**it));
  }
}
