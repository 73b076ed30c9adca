// The field's drawing: its background, the selection, the text in one
// scrolled line or in wrapped lines, the underlines and the caret.
#include <algorithm>
#include <utility>

#include "graphics/drawcontext.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/field_internal.h"
#include "gui/form/formrun.h"

namespace {

// Both slot numbers are looked up through GUI_SchemeColor at paint time, while text and background
// colours come from the form.
constexpr int32_t kUnderlineSlot = 18;
constexpr int32_t kSelectionSlot = 21;
constexpr uint32_t kTextColor = 0x000000;
// The mask is a single byte, so replacing characters with it leaves every position in the shown
// text equal to the position in the real one.
constexpr char kBullet = char(0x95);

// FIELD_ViewOf measures with this context and FIELD_Paint draws with it, so the caret and
// selection edges computed from widths meet the drawn characters. A setting added for drawing
// alone would break that.
DrawContext ContextOf(const FormControl& field) {
  DrawContext context;
  DC_Reset(&context);
  DC_Set(&context, DC_TAG_FONT, uint32_t(field.font));
  return context;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and put
// a far-off piece on the wrong side of the field.
int16_t Clamp16(int32_t value) { return int16_t(std::clamp(value, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

uint32_t Background(const Form& form) {
  if (form.colorsGiven & (1u << FORM_COLOR_FILL)) return form.colors[FORM_COLOR_FILL];
  return GUI_FormColor(form, FORM_COLOR_BODY);
}

uint32_t TextColor(const Form& form) {
  return (form.colorsGiven & (1u << FORM_COLOR_TEXT)) ? form.colors[FORM_COLOR_TEXT] : kTextColor;
}

// One line of the field as it is drawn: its characters without the line
// break, and where it sits.
struct DrawnLine {
  int32_t first, last;  // [first, last) drawn
  bool hardBreak;       // an LF follows last
  int32_t x, y;         // the top left of its first character
};

DrawnLine LineAt(const FieldView& view, const FieldBox& box, const CtlFieldState& state, bool multiLine,
                 int32_t line) {
  const int32_t count = int32_t(view.lines.starts.size());
  const int32_t first = view.lines.starts[size_t(line)];
  int32_t last = line + 1 < count ? view.lines.starts[size_t(line + 1)] : int32_t(view.shown.size());
  const bool hardBreak = last > first && view.shown[size_t(last - 1)] == '\n';
  if (hardBreak) --last;
  const int32_t x = box.textX - (multiLine ? 0 : state.scroll);
  const int32_t y = box.y + (multiLine ? (line - state.scroll) * box.lineHeight : 0);
  return DrawnLine{first, last, hardBreak, x, y};
}

int32_t WidthOf(const FieldView& view, int32_t first, int32_t at) {
  return at > first ? view.measure(std::string_view(view.shown).substr(size_t(first), size_t(at - first))) : 0;
}

void PaintSelection(Surface* surface, const FieldView& view, const FieldBox& box, const DrawnLine& line,
                    const CtlFieldState& state) {
  const int32_t from = std::max(state.start, line.first);
  const int32_t to = std::min(state.end, line.last);
  // The LF sits at position last, so it is selected when the selection starts at or before last
  // and ends behind it.
  const bool breakSelected = line.hardBreak && state.start <= line.last && state.end > line.last;
  if (to <= from && !breakSelected) return;
  const int32_t left = line.x + WidthOf(view, line.first, std::min(from, line.last));
  int32_t right = line.x + WidthOf(view, line.first, std::max(to, from));
  // A line break has no width of its own; one space stands for it, so that an empty line inside a
  // selection still shows as selected.
  if (breakSelected) right += view.measure(" ");
  GFX_FillRect(surface, nullptr, Clamp16(left), Clamp16(line.y), Clamp16(right - left),
               Clamp16(box.lineHeight), GUI_SchemeColor(kSelectionSlot), 0);
}

}  // namespace

// Compares addresses, so field must be an element of the form's own controls; a copy gives -1, as
// do null pointers and other kinds.
int32_t FIELD_IndexIn(const Form* form, const FormControl* field) {
  if (!form || !field || field->kind != FCC("FELD")) return -1;
  for (size_t at = 0; at < form->controls.size(); ++at) {
    if (&form->controls[at] == field) return int32_t(at);
  }
  return -1;
}

// Keeps one pixel free on either side of the text. The lower bounds matter to the callers:
// lineHeight is a divisor, and rows of at least 1 keeps the scroll limits meaningful. A field 100
// wide and 40 high with 12-pixel lines gets textW 98 and rows 3.
FieldBox FIELD_BoxOf(const FormControl& field) {
  FieldBox box{};
  box.x = field.geometry.value[FORM_X];
  box.y = field.geometry.value[FORM_Y];
  box.w = std::max(field.geometry.value[FORM_W], int32_t(0));
  box.h = std::max(field.geometry.value[FORM_H], int32_t(0));
  box.textX = box.x + 1;
  box.textW = std::max(box.w - 2, int32_t(1));
  box.lineHeight = std::max(int32_t(TXT_LineHeight(uint32_t(field.font))), int32_t(1));
  box.rows = std::max(box.h / box.lineHeight, int32_t(1));
  return box;
}

const std::string& FIELD_TextOf(const FormControl& field) {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string kNone;
  return field.texts.empty() ? kNone : field.texts[0];
}

FieldView FIELD_ViewOf(const FormControl& field, const FieldBox& box) {
  const bool multiLine = (field.flags & CTL_FLAG_MULTI_LINE) != 0;
  std::string shown = FIELD_TextOf(field);
  for (char& c : shown) {
    // Masking keeps the LF of a multi-line field, since wrapping looks for it. A one-line field
    // turns breaks into bullets or spaces, one for one, so the length stays the same.
    if (field.flags & CTL_FLAG_MASKED) c = (multiLine && c == '\n') ? c : kBullet;
    else if (!multiLine && (c == '\n' || c == '\r')) c = ' ';
  }
  const DrawContext context = ContextOf(field);
  // The context is captured by value because the measure travels inside the returned view and is
  // called after this function has ended.
  FieldMeasure measure = [context](std::string_view piece) {
    return piece.empty() ? 0 : TXT_TextWidth(&context, piece.data(), int32_t(piece.size()));
  };
  // One pixel stays free at the right for the caret behind the last character.
  return FEDIT_View(std::move(shown), multiLine, box.textW - 1, std::move(measure));
}

// Scrolls just far enough to show the caret, then limits the scroll again, because the text may
// have become shorter since it was set.
void FIELD_Reveal(CtlFieldState* state, const FieldView& view, const FieldBox& box, bool multiLine) {
  if (multiLine) {
    const int32_t line = FEDIT_LineOf(view.lines, state->caret);
    const int32_t lines = int32_t(view.lines.starts.size());
    if (line < state->scroll) state->scroll = line;
    if (line >= state->scroll + box.rows) state->scroll = line - box.rows + 1;
    state->scroll = std::clamp(state->scroll, int32_t(0), std::max(lines - box.rows, int32_t(0)));
    return;
  }
  const int32_t caretX = FEDIT_XOf(view.shown, view.lines, state->caret, view.measure);
  const int32_t total = view.measure(view.shown);
  // Puts the caret on the last text pixel: with textW 98 and caretX 150, scroll becomes 53 and the
  // caret lands at 97.
  if (caretX - state->scroll > box.textW - 1) state->scroll = caretX - box.textW + 1;
  if (caretX < state->scroll) state->scroll = caretX;
  // The extra pixel in total + 1 is the caret's place behind the last character; without it this
  // limit would undo the step above at the end of the text.
  state->scroll = std::clamp(state->scroll, int32_t(0), std::max(total + 1 - box.textW, int32_t(0)));
}

int32_t FIELD_PositionAt(const CtlFieldState& state, const FieldView& view, const FieldBox& box, bool multiLine,
                         int32_t x, int32_t y) {
  int32_t line = 0;
  if (multiLine) {
    // Division truncates towards zero, so a point just above the box would count as row 0. Row -1
    // instead leads to the line before the first one shown, which lets a drag above the field
    // reach earlier text.
    const int32_t row = y < box.y ? -1 : (y - box.y) / box.lineHeight;
    line = std::clamp(state.scroll + row, int32_t(0), int32_t(view.lines.starts.size()) - 1);
  }
  const int32_t px = x - box.textX + (multiLine ? 0 : state.scroll);
  return FEDIT_PositionAt(view.shown, view.lines, line, px, view.measure);
}

void FIELD_Paint(Form* form, FormControl* field) {
  const int32_t index = FIELD_IndexIn(form, field);
  // The index test comes first because it also covers a null form, which the surface test would
  // dereference.
  if (index < 0 || !form->surface) return;
  if (field->flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)) return;
  const FieldBox box = FIELD_BoxOf(*field);
  if (box.w <= 0 || box.h <= 0) return;
  const FieldView view = FIELD_ViewOf(*field, box);
  const bool multiLine = (field->flags & CTL_FLAG_MULTI_LINE) != 0;
  // A field without state is drawn from a default one, so the code below needs no null checks.
  const CtlFieldState unfocused{};
  const CtlFieldState& state = field->field ? *field->field : unfocused;

  Surface* surface = form->surface;
  GfxRect savedClip;
  // The clip is saved here and put back at the end; a return added in between would have to
  // restore it too.
  SURF_GetClip(surface, &savedClip);
  const GfxRect fieldClip{Clamp16(box.x), Clamp16(box.y), Clamp16(box.w), Clamp16(box.h)};
  SURF_SetClip(surface, &fieldClip);
  GFX_FillRect(surface, nullptr, fieldClip.x, fieldClip.y, fieldClip.width, fieldClip.height, Background(*form), 0);

  DrawContext context = ContextOf(*field);
  DC_SetForeColor(&context, TextColor(*form));
  const int32_t lines = int32_t(view.lines.starts.size());
  const int32_t firstLine = multiLine ? state.scroll : 0;
  // Only whole rows are drawn: a height of 40 with 12-pixel lines shows 3 lines, and the last 4
  // pixels stay background.
  const int32_t lastLine = multiLine ? std::min(lines, state.scroll + box.rows) : 1;
  for (int32_t line = firstLine; line < lastLine; ++line) {
    const DrawnLine drawn = LineAt(view, box, state, multiLine, line);
    // The selection goes first, as its fill would otherwise cover the characters.
    PaintSelection(surface, view, box, drawn, state);
    if (drawn.last > drawn.first) {
      TXT_DrawText(surface, &context, view.shown.data() + drawn.first, drawn.last - drawn.first, Clamp16(drawn.x),
                   Clamp16(drawn.y));
    }
  }
  if (field->flags & CTL_FLAG_UNDERLINED) {
    // Each row of the box gets its line, whether or not it holds text. With 12-pixel lines, row 1
    // has it at box.y + 23.
    for (int32_t row = 0; row < (multiLine ? box.rows : 1); ++row) {
      const int32_t y = box.y + row * box.lineHeight + box.lineHeight - 1;
      GFX_FillRect(surface, nullptr, fieldClip.x, Clamp16(y), fieldClip.width, 1, GUI_SchemeColor(kUnderlineSlot), 0);
    }
  }
  const bool focused = form->focused == index;
  // The caret shows only without a selection. When its line is scrolled out of view, the y from
  // LineAt lies outside the box and the clip hides it.
  if (focused && state.caretShown && state.start == state.end) {
    const int32_t line = FEDIT_LineOf(view.lines, state.caret);
    const DrawnLine drawn = LineAt(view, box, state, multiLine, line);
    const int32_t x = drawn.x + WidthOf(view, drawn.first, state.caret);
    GFX_FillRect(surface, nullptr, Clamp16(x), Clamp16(drawn.y), 1, Clamp16(box.lineHeight), TextColor(*form), 0);
  }
  SURF_SetClip(surface, &savedClip);
  GUI_FormShowArea(form, box.x, box.y, box.w, box.h);
}
