/*
 * Shows a box with a bar, a line of text and an optional button over the screen while long work
 * goes on. Opening reads the options, computes the layout, saves the screen under the box and
 * registers the box in the machine state, which allows one at a time. Each update draws into the
 * box's own canvas, copies that to the screen, lets waiting messages run and then looks for a tap
 * on the button. Closing puts the screen and the pen queue's state back and frees the box, so each
 * successful open needs its close.
 */
#include "gui/dialogs/progress.h"

#include <algorithm>
#include <new>

#include "file/resource.h"
#include "graphics/copy.h"
#include "graphics/drawcontext.h"
#include "graphics/graphics.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/shapes.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/form/formexpr.h"
#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"
#include "gui/form/guistate.h"
#include "machine/debug.h"
#include "machine/state.h"
#include "machine/strings.h"
#include "machine/system.h"

constexpr size_t kLabelSize = 64;
constexpr uint16_t kTextMax = 100;

// The layout's rectangles are in screen coordinates; a point on the canvas is the screen point
// less originX and originY. previousTracking and pensBefore are filled only for a box with a
// button and are meaningless without one.
struct ProgressBox {
  ProgressLayout layout;
  int32_t originX, originY;  // of the canvas and the saved screen: the outer frame's corner
  Surface* canvas;           // the whole box as it is shown
  Surface* saved;            // the screen under it
  char title[kLabelSize];
  char caption[kLabelSize];
  uint32_t textOptions;
  uint32_t titleFont;
  uint32_t back, titleColor, buttonColor, pressedColor, textColor;
  bool previousTracking;     // the pop-up tracking the box found, given back at its close
  size_t pensBefore;         // pens queued for the form before the box opened
};

namespace {

constexpr int32_t kBarBlockUnits = 10;
constexpr uint32_t kBarEdge = 0x0000CA, kBarLight = 0x6666FF, kBarMiddle = 0x6B6BFF, kBarBottom = 0x0000A4;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr int32_t kOverflowLimit = 0x70000000;

// Clamps instead of wrapping, so a coordinate of 40000 becomes 32767 and not a negative number.
int16_t I16(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

void BadOption() {
  DBG_Print(FCC("REPO"), 0, 0, -1, "GUI_DialogProgressOpen: Bad parameters (non-longword aligned tag?)\n");
}

const char* TagText(uintptr_t value) { return reinterpret_cast<const char*>(value); }

void CopyLabel(char* label, const char* text) { STR_CopyN(label, text ? text : "", kLabelSize); }

void LoadLabel(char* label, uintptr_t idOrName) {
  if (RES_GetString(label, uint16_t(kLabelSize), uint32_t(idOrName)) == 0) label[0] = '\0';
}

// Sets the defaults first so that the tags override them. An unknown tag fails the whole list.
bool ReadOptions(ProgressBox* box, const TagArg* tags, size_t count) {
  box->titleFont = 1;
  box->back = GUI_SchemeColor(0);
  box->titleColor = GUI_SchemeColor(1);
  box->buttonColor = GUI_SchemeColor(5);
  box->pressedColor = GUI_SchemeColor(6);
  box->textColor = GUI_SchemeColor(3);
  // Tags come in pairs of name and value; a zero name ends them, and a name at the very end gets
  // the value 0.
  for (size_t i = 0; i < count && tags[i].value != 0; i += 2) {
    const uintptr_t value = i + 1 < count ? tags[i + 1].value : 0;
    switch (tags[i].value) {
      case GUI_PROGRESS_TEXT_OPTIONS: box->textOptions = uint32_t(value); break;
      case GUI_PROGRESS_TITLE: CopyLabel(box->title, TagText(value)); break;
      case GUI_PROGRESS_BUTTON: CopyLabel(box->caption, TagText(value)); break;
      case GUI_PROGRESS_TITLE_STRING: LoadLabel(box->title, value); break;
      case GUI_PROGRESS_BUTTON_STRING: LoadLabel(box->caption, value); break;
      case GUI_PROGRESS_TITLE_FONT: box->titleFont = uint32_t(value); break;
      case GUI_PROGRESS_BACK_COLOR: box->back = uint32_t(value); break;
      case GUI_PROGRESS_TITLE_COLOR: box->titleColor = uint32_t(value); break;
      case GUI_PROGRESS_BUTTON_COLOR: box->buttonColor = uint32_t(value); break;
      case GUI_PROGRESS_PRESSED_COLOR: box->pressedColor = uint32_t(value); break;
      case GUI_PROGRESS_TEXT_COLOR: box->textColor = uint32_t(value); break;
      default: return false;
    }
  }
  return true;
}

uint32_t TextFont(const ProgressBox& box) { return (box.textOptions & GUI_PROGRESS_TEXT_BOLD) ? 1 : 0; }

// Needs the title and caption already read, as both change the layout. A title or button that is
// absent keeps an all-zero rectangle, and the other functions test title.h and button.w to tell.
// Worked through with a margin of 2, a line of 14 and a bar 20 high: the box is 4 + 20 + 14 + 4 =
// 42 high, or 58 with a button; the text then starts at 2, the bar at 16 and the button at 58 - 2
// - 14 - 2 = 40.
ProgressLayout Place(const ProgressBox& box) {
  const int32_t u = GUI_UnitScale();
  const int32_t margin = u / 64;
  const int32_t line = TXT_LineHeight(1);
  const bool button = box.caption[0] != '\0';
  const FormRect screen = GUI_ScreenArea();
  const int32_t screenW = screen.x + screen.w, screenH = screen.y + screen.h;
  ProgressLayout at{};
  at.box.w = std::min(screenW - FORM_Units(10, u), FORM_Units(140, u));
  at.box.h = 2 * margin + FORM_Units(kBarBlockUnits, u) + line + 4 + (button ? line + margin : 0);
  at.box.x = (screenW - at.box.w) / 2;
  at.box.y = (screenH - at.box.h) / 2;
  if (box.title[0] != '\0') at.title = {at.box.x, at.box.y - line, at.box.w, line};
  at.text = {at.box.x, at.box.y + margin, at.box.w, line};
  at.bar = {at.box.x + FORM_Units(10, u), at.text.y + line, at.box.w - FORM_Units(20, u), FORM_Units(kBarBlockUnits, u)};
  if (button) {
    const int32_t captionWidth = TXT_TextWidth(nullptr, box.caption, 0, DC_TAG_FONT, 1);
    const int32_t w = captionWidth + FORM_Units(10, u);
    at.button = {at.box.x + (at.box.w - w) / 2, at.box.y + at.box.h - margin - line - 2, w, line};
  }
  return at;
}

// The canvas covers the outer frame ring, the title bar and the box.
int32_t CanvasWidth(const ProgressLayout& at) { return at.box.w + 2; }
int32_t CanvasHeight(const ProgressLayout& at) { return at.title.h + at.box.h + 2; }

// Turns the layout's screen coordinates into canvas coordinates.
struct Local {
  const ProgressBox& box;
  int16_t X(int32_t screenX) const { return I16(screenX - box.originX); }
  int16_t Y(int32_t screenY) const { return I16(screenY - box.originY); }
};

void Fill(const ProgressBox& box, const ProgressRect& r, uint32_t color) {
  // Empty rectangles are normal here: a bar at zero progress has bands of no width.
  if (r.w <= 0 || r.h <= 0) return;
  const Local at{box};
  GFX_FillRect(box.canvas, nullptr, at.X(r.x), at.Y(r.y), I16(r.w), I16(r.h), color, 0);
}

void DrawLabel(const ProgressBox& box, const char* text, int32_t x, int32_t y, uint32_t font, uint32_t color,
               uint32_t flags, int32_t room) {
  DrawContext context;
  DC_Reset(&context);
  context.font = font;
  DC_SetForeColor(&context, color);
  context.flags |= flags;
  const Local at{box};
  TXT_DrawText(box.canvas, &context, text, 0, at.X(x), at.Y(y), DC_TAG_LINE_WIDTH, std::max(room, int32_t(1)));
}

void DrawButton(const ProgressBox& box, bool pressed) {
  const ProgressRect& r = box.layout.button;
  if (r.w <= 0) return;
  const Local at{box};
  GFX_FillRound(box.canvas, nullptr, at.X(r.x), at.Y(r.y), I16(r.w), I16(r.h), 4, pressed ? box.pressedColor : box.back,
                0);
  GFX_FrameRound(box.canvas, nullptr, at.X(r.x), at.Y(r.y), I16(r.w), I16(r.h), 4, box.buttonColor, 0);
  // The caption starts 5 units in, half of the 10 that Place added to its width, which centres it
  // without a flag.
  DrawLabel(box, box.caption, r.x + FORM_Units(5, GUI_UnitScale()), r.y, 1, pressed ? kWhite : box.textColor, 0, r.w);
}

void DrawFrame(const ProgressBox& box) {
  const ProgressLayout& l = box.layout;
  const Local at{box};
  const int32_t top = l.box.y - l.title.h;
  const int32_t height = l.box.h + l.title.h;
  GFX_FillRect(box.canvas, nullptr, 0, 0, I16(CanvasWidth(l)), I16(CanvasHeight(l)), box.back, 0);
  if (l.title.h > 0) {
    // The title's fill reaches 6 rows into the box so that its rounded lower corners fall there;
    // the next fill paints those rows over and leaves a straight edge. The frames come last, or
    // the fills would cover them.
    GFX_FillRound(box.canvas, nullptr, at.X(l.box.x), at.Y(top), I16(l.box.w), I16(l.title.h + 6), 5, box.titleColor, 0);
    Fill(box, {l.box.x, l.box.y, l.box.w, 6}, box.back);
    DrawLabel(box, box.title, l.title.x + l.title.w / 2, l.title.y, box.titleFont, kWhite,
              TXT_FLAG_CENTER | TXT_FLAG_ELLIPSIS, l.title.w - 4);
  }
  GFX_FrameRound(box.canvas, nullptr, at.X(l.box.x), at.Y(top), I16(l.box.w), I16(height), 5, box.titleColor, 0);
  GFX_FrameRound(box.canvas, nullptr, at.X(l.box.x - 1), at.Y(top - 1), I16(l.box.w + 2), I16(height + 2), 6,
                 box.titleColor, 0);
  DrawButton(box, false);
}

// The filled part in its bands, top to bottom; a box too narrow for its bar
// draws none.
void DrawBar(const ProgressBox& box, int32_t total, int32_t current) {
  const ProgressRect& bar = box.layout.bar;
  const int32_t fill = GUI_DialogProgressFill(bar.w, total, current);
  if (fill < 0 || bar.h < 4) return;
  // The fill can exceed the bar when current is greater than total: a bar 105 wide at 300 of 200
  // gives 150, cut to the 101 columns inside the two frames.
  const int32_t filled = std::min(fill, bar.w - 4);
  const Local at{box};
  GFX_FrameRect(box.canvas, nullptr, at.X(bar.x), at.Y(bar.y), I16(bar.w), I16(bar.h), kBlack, 0);
  GFX_FrameRect(box.canvas, nullptr, at.X(bar.x + 1), at.Y(bar.y + 1), I16(bar.w - 2), I16(bar.h - 2), kWhite, 0);
  const int32_t inner = bar.h - 4;
  const int32_t left = bar.x + 2, top = bar.y + 2;
  const int32_t light = inner / 5, middle = inner / 10;
  // The bands add up to the inner height: for 20 rows they are 1, 4, 2, 12 and 1. When there are
  // too few rows, band cuts each to what is left.
  const int32_t rest = std::max(inner - 2 - light - middle, int32_t(0));
  int32_t y = top;
  const auto band = [&](int32_t rows, uint32_t color) {
    rows = std::min(rows, top + inner - y);
    Fill(box, {left, y, filled, rows}, color);
    y += std::max(rows, int32_t(0));
  };
  band(1, kBarEdge);
  band(light, kBarLight);
  band(middle, kBarMiddle);
  band(rest, kBarEdge);
  band(1, kBarBottom);
  // Clears the part right of the fill, so the bar can also move backwards.
  Fill(box, {left + filled, top, bar.w - 4 - filled, inner}, box.back);
}

void DrawText(const ProgressBox& box, const char* text) {
  const ProgressLayout& l = box.layout;
  // Wipes the old text but stays one pixel inside the box, so its frame lines survive. A null or
  // empty text ends after this, which is how a text is erased.
  Fill(box, {l.box.x + 1, l.text.y, l.box.w - 2, l.text.h}, box.back);
  if (!text || text[0] == '\0') return;
  const bool centred = box.textOptions & GUI_PROGRESS_TEXT_CENTRED;
  const int32_t x = centred ? l.bar.x + l.bar.w / 2 : l.bar.x;
  DrawLabel(box, text, x, l.bar.y - l.text.h, TextFont(box), box.textColor,
            TXT_FLAG_ELLIPSIS | (centred ? uint32_t(TXT_FLAG_CENTER) : 0u), l.bar.w);
}

void Show(const ProgressBox& box) {
  Surface* screen = nullptr;
  if (SURF_Screen(&screen) != ERR_NONE || !screen) return;
  SURF_Copy(screen, nullptr, I16(box.originX), I16(box.originY), 0, 0, I16(CanvasWidth(box.layout)),
            I16(CanvasHeight(box.layout)), box.canvas, 0, 0);
  SURF_Free(&screen);
}

bool Inside(const ProgressRect& r, int32_t x, int32_t y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Takes the oldest pen queued since the box opened; false when none.
bool TakePen(GuiState* state, size_t from, GuiPenEvent* pen) {
  // Pens below from belong to the form and stay untouched. With from 2 and five pens queued, the
  // third is taken, the last two move down one place and four remain.
  if (state->penCount <= from) return false;
  *pen = state->pens[from];
  std::move(state->pens.begin() + from + 1, state->pens.begin() + state->penCount, state->pens.begin() + from);
  --state->penCount;
  return true;
}

// The window's messages run; a repaint of the forms under the box covers
// it, so it is shown again after them.
void LetMessagesThrough(const ProgressBox& box) {
  SYS_DispatchWaiting();
  Show(box);
}

void WaitForPenUp(ProgressBox* box, GuiState* state) {
  GuiPenEvent pen{};
  for (;;) {
    while (TakePen(state, box->pensBefore, &pen)) {
      if (pen.kind == SYS_MSG_PEN_UP) return;
    }
    // The queue is empty at this point, so a pen no longer down means no lift is still to come;
    // waiting on would never end.
    if (state->quit || !state->penDown) return;
    SYS_Yield();
    Show(*box);
  }
}

// Pens the box was shown for: one put down on the button aborts, the rest
// are dropped, as taps during long work are.
bool ButtonTaken(ProgressBox* box) {
  GuiState* state = GUI_State();
  // Without a button pensBefore was not set and is 0, so reading on would take the form's own
  // pens.
  if (!state || box->layout.button.w <= 0) return false;
  GuiPenEvent pen{};
  while (TakePen(state, box->pensBefore, &pen)) {
    if (pen.kind != SYS_MSG_PEN_DOWN || !Inside(box->layout.button, pen.x, pen.y)) continue;
    DrawButton(*box, true);
    Show(*box);
    // The press already decides the abort; the wait only keeps the button drawn pressed until the
    // pen is lifted, wherever that happens.
    WaitForPenUp(box, state);
    DrawButton(*box, false);
    Show(*box);
    return true;
  }
  return false;
}

}  // namespace

ProgressLayout GUI_DialogProgressLayout(const ProgressBox* box) { return box ? box->layout : ProgressLayout{}; }

// Gives the filled columns of a bar, or -1 when there is nothing sensible to draw; the result is
// not limited to the bar's width. For a width of 105, 50 of 200 gives 100 * 50 / 200 = 25.
int32_t GUI_DialogProgressFill(int32_t barWidth, int32_t total, int32_t current) {
  const int32_t w = barWidth - 5;
  if (w <= 0 || total <= 0 || current < 0) return -1;
  // Large totals are scaled down together with current, which keeps their ratio: at w = 100 the
  // limit is 18790481, so 50000000 of 200000000 becomes 500000 of 2000000, still 25 columns. With
  // a very wide bar the division can bring total to 0, hence the second test before dividing by
  // it.
  if (total >= kOverflowLimit / w) {
    total /= w;
    current /= w;
  }
  if (total <= 0) return -1;
  return int32_t(int64_t(w) * current / total);
}

ProgressBox* GUI_DialogProgressCurrent() {
  ProgressBox** held = SYS_StateFind<ProgressBox*>(GUI_PROGRESS_STATE_KEY);
  return held ? *held : nullptr;
}

ErrCode GUI_DialogProgressOpenArgs(ProgressBox** out, const TagArg* tags, size_t count) {
  if (!out) return ERR_GUI_PROGRESS_BAD_OPTION;
  *out = nullptr;
  if (GUI_DialogProgressCurrent()) return ERR_GUI_PROGRESS_BUSY;
  ProgressBox* box = new (std::nothrow) ProgressBox{};
  if (!box) return ERR_GUI_PROGRESS_NO_MEMORY;
  if (!ReadOptions(box, tags, count)) {
    delete box;
    BadOption();
    return ERR_GUI_PROGRESS_BAD_OPTION;
  }
  box->layout = Place(*box);
  box->originX = box->layout.box.x - 1;
  box->originY = box->layout.box.y - box->layout.title.h - 1;
  ProgressBox** held = nullptr;
  const GfxRect area{I16(box->originX), I16(box->originY), I16(CanvasWidth(box->layout)), I16(CanvasHeight(box->layout))};
  // Stops at the first failure. The screen is captured before the box is first shown, or the copy
  // would contain the box. The state entry comes last, so a failed surface leaves no entry
  // pointing to a deleted box.
  if (SURF_New(&box->canvas, area.width, area.height, 16, GFX_DENSITY_STANDARD, false, SURF_FLAG_NATIVE_ORDER) !=
          ERR_NONE ||
      SURF_Capture(&box->saved, &area) != ERR_NONE ||
      SYS_StateNew(&held, GUI_PROGRESS_STATE_KEY, sizeof(ProgressBox*)) != ERR_NONE) {
    SURF_Free(&box->canvas);
    SURF_Free(&box->saved);
    delete box;
    return ERR_GUI_PROGRESS_NO_MEMORY;
  }
  *held = box;
  if (GuiState* state = GUI_State(); state && box->layout.button.w > 0) {
    // Only a loop that tracks the pen gets the window's pens queued; the
    // box reads those queued after the form's own.
    box->previousTracking = state->popupTracking;
    // Marks where the form's own pens end; TakePen reads from here on and closing cuts the queue
    // back to it.
    box->pensBefore = state->penCount;
    state->popupTracking = true;
    state->penTaken = false;
  }
  DrawFrame(*box);
  DrawText(*box, nullptr);
  Show(*box);
  *out = box;
  return ERR_NONE;
}

int32_t GUI_DialogProgressSetArgs(ProgressBox* box, int32_t total, int32_t current, const char* format,
                                  const StrArg* args, size_t count) {
  if (!box) return 0;
  DrawBar(*box, total, current);
  if (format) {
    char text[kTextMax + 1] = "";
    STR_FormatArgs(text, kTextMax, format, args, count);
    // Without a format the previous text is wiped unless the option to keep it is set.
    DrawText(*box, text);
  } else if (!(box->textOptions & GUI_PROGRESS_TEXT_KEEP)) {
    DrawText(*box, nullptr);
  }
  Show(*box);
  // Messages run before the pens are read, so a tap they queue is answered in this same call. An
  // abort is only reported: the box stays open until the caller closes it.
  LetMessagesThrough(*box);
  return ButtonTaken(box) ? GUI_PROGRESS_ABORT : 0;
}

void GUI_DialogProgressClose(ProgressBox** var) {
  if (!var || !*var) return;
  ProgressBox* box = *var;
  // The same test as at opening, so only what was changed there is put back. The minimum keeps
  // penCount from growing if the queue has shrunk meanwhile.
  if (GuiState* state = GUI_State(); state && box->layout.button.w > 0) {
    state->penCount = std::min(state->penCount, box->pensBefore);
    state->popupTracking = box->previousTracking;
  }
  if (box->saved) SURF_Restore(&box->saved, I16(std::max(box->originX, int32_t(0))), I16(std::max(box->originY, int32_t(0))));
  SURF_Free(&box->canvas);
  // The entry goes before the box is deleted, so GUI_DialogProgressCurrent cannot return a
  // dangling pointer.
  if (GUI_DialogProgressCurrent() == box) SYS_StateDelete(GUI_PROGRESS_STATE_KEY);
  delete box;
  *var = nullptr;
}
