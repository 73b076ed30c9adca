/*
 * Draws and operates scrolling lists of text rows, with or without a column of check marks. The
 * state lives in the control: value is the selected row or -1, topRow the first one shown,
 * rowValues the marks and pressed whether the pen went down on a row. Pen and arrow keys go
 * through LIST_Select, which limits both positions, scrolls the row into view and repaints. Layout
 * and hit testing share the same row height and page size, so a change to either moves both.
 */
#include "gui/controls/list.h"

#include <algorithm>

#include "graphics/lines.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"

namespace {

constexpr int32_t kTextInset = 2;
constexpr int32_t kCheckColumnRows = 2;  // a check list's check column: two line heights

int32_t Rows(const FormControl& list) { return int32_t(list.texts.size()); }
bool IsCheckList(const FormControl& list) { return list.kind == FCC("CLST"); }
// The largest topRow that still fills the page: 20 rows on a page of 8 give 12, and a list that
// fits gives 0.
int32_t MaxTop(const FormControl& list) { return std::max(Rows(list) - LIST_PageRows(list), int32_t(0)); }
bool Scrolls(const FormControl& list) { return Rows(list) > LIST_PageRows(list); }

// The column is as wide as a row is high and takes the right end of the rectangle.
int32_t ScrollColumnLeft(const FormControl& list) {
  const FormRect rect = CTLP_Rect(list);
  return rect.x + rect.w - LIST_RowHeight(list);
}

// A negative font becomes 0, before the casts to unsigned would make it a huge number.
int32_t FontOf(const FormControl& list) { return std::max(list.font, int32_t(0)); }

// How the rows' text draws: tab stops one digit apart and the log's
// markers as symbols.
DrawContext RowContext(const FormControl& list, uint32_t color) {
  // Serves both measuring and drawing, so the choice to cut a text agrees with what is drawn.
  DrawContext context;
  DC_Reset(&context);
  context.font = uint32_t(FontOf(list));
  DC_SetForeColor(&context, color);
  context.tabSpacing = int16_t(std::min<int32_t>(LIST_TabWidth(list), INT16_MAX));
  context.flags |= TXT_FLAG_LOG_MARKERS;
  return context;
}

int16_t Short(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// The row's first line, vertically centred in the area, cut with "..."
// when it is wider.
void PaintRowText(Form* form, const FormControl& list, std::string_view text, const FormRect& area, uint32_t color) {
  if (text.empty() || area.w <= 0 || area.h <= 0) return;
  DrawContext context = RowContext(list, color);
  // Measured before the ellipsis flag is set, as the full width decides whether the text has to be
  // cut.
  if (LIST_TextWidth(list, text) > area.w) {
    context.flags |= TXT_FLAG_ELLIPSIS;
    context.lineWidth = area.w;
  }
  const int32_t top = area.y + (area.h - TXT_LineHeight(context.font)) / 2;
  // A named object, so that it lives until after the text is drawn.
  const CtlpClip clip(form->surface, area);
  TXT_DrawText(form->surface, &context, text.data(), int32_t(text.size()), Short(area.x), Short(top));
}

// The result points into row and is valid only while that string is unchanged.
std::string_view FirstLine(const std::string& row) { return std::string_view(row).substr(0, row.find('\n')); }

// Where a row's text starts, from the row's left edge.
int32_t TextIndent(const FormControl& list) {
  return IsCheckList(list) ? kCheckColumnRows * LIST_RowHeight(list) : kTextInset;
}

int32_t RowAt(const FormControl& list, int32_t y) {
  const FormRect rect = CTLP_Rect(list);
  // Looks at y alone. With topRow 4 and 12-pixel rows, a point 30 below the top is on row 6. Space
  // under the last row gives -1, like points outside.
  if (y < rect.y || y >= rect.y + rect.h) return -1;
  const int32_t row = list.topRow + (y - rect.y) / LIST_RowHeight(list);
  return row < Rows(list) ? row : -1;
}

void PaintCheck(Form* form, const FormControl& list, int32_t row, const FormRect& cell, uint32_t text) {
  const int32_t line = LIST_RowHeight(list);
  // Stays 4 pixels under the row height and no taller than the font, but at least 5: a 16-pixel
  // row with a font height of 11 gets a box of 11.
  const int32_t side = std::max(std::min<int32_t>(line - 4, TXT_FontHeight(uint32_t(FontOf(list)))), int32_t(5));
  const FormRect box{cell.x + (cell.w - side) / 2, cell.y + (cell.h - side) / 2, side, side};
  const bool on = LIST_Check(list, row) != 0;
  CTLP_Fill(form, box, on ? CTL_COLOR_ON : CTLP_FaceColor());
  CTLP_Frame(form, box, CTL_COLOR_FRAME);
  if (on) CTLP_Symbol(form, TXT_SYM_CHECK, box, text);
}

void PaintRow(Form* form, const FormControl& list, int32_t row, const FormRect& area) {
  const uint32_t text = CTLP_TextColor(*form);
  const int32_t line = LIST_RowHeight(list);
  if (IsCheckList(list)) PaintCheck(form, list, row, FormRect{area.x, area.y, kCheckColumnRows * line, area.h}, text);
  const int32_t textLeft = area.x + TextIndent(list);
  const FormRect textArea{textLeft, area.y, area.x + area.w - textLeft - kTextInset, area.h};
  const std::string_view caption = FirstLine(list.texts[size_t(row)]);
  if (row == list.value) {
    // The bar runs to the row's right edge, the other form only around the caption. Both start an
    // inset before the text, so nearly all of the check column keeps its face colour.
    if (list.flags & CTL_FLAG_SELECTION_BAR) {
      CTLP_Fill(form, FormRect{textLeft - kTextInset, area.y, area.x + area.w - textLeft + kTextInset, area.h},
                CTL_COLOR_ON);
    } else {
      const int32_t width = LIST_TextWidth(list, caption);
      // A caption too wide for the row is drawn cut, so its highlight is limited too and ends
      // exactly at the row's right edge.
      CTLP_Fill(form, FormRect{textLeft - kTextInset, area.y, std::min(width, textArea.w) + 2 * kTextInset, area.h},
                CTL_COLOR_ON);
    }
  }
  PaintRowText(form, list, caption, textArea, text);
}

void PaintScrollColumn(Form* form, const FormControl& list) {
  const FormRect rect = CTLP_Rect(list);
  const int32_t line = LIST_RowHeight(list);
  const int32_t left = ScrollColumnLeft(list);
  GFX_Line(form->surface, nullptr, int16_t(left), int16_t(rect.y), int16_t(left), int16_t(rect.y + rect.h - 1),
           CTL_COLOR_FRAME, 0);
  const uint32_t live = CTLP_TextColor(*form);
  // An arrow takes the frame colour when there is nothing further to scroll to in its direction.
  CTLP_Symbol(form, TXT_SYM_UP, FormRect{left + 1, rect.y, line - 1, line}, list.topRow > 0 ? live : CTL_COLOR_FRAME);
  CTLP_Symbol(form, TXT_SYM_DOWN, FormRect{left + 1, rect.y + rect.h - line, line - 1, line},
              list.topRow < MaxTop(list) ? live : CTL_COLOR_FRAME);
}

// The pen on the scroll column: pages up on its top line height, down on
// its bottom one. Whether the pen was on the column.
bool PageAt(FormControl* list, int32_t x, int32_t y) {
  // Also true between the two arrows, where nothing scrolls, so that a press there does not select
  // the row beside it.
  if (!Scrolls(*list) || x < ScrollColumnLeft(*list)) return false;
  const FormRect rect = CTLP_Rect(*list);
  const int32_t line = LIST_RowHeight(*list);
  if (y < rect.y + line) CTL_Scroll(list, 1, -1, true);
  else if (y >= rect.y + rect.h - line) CTL_Scroll(list, 1, 1, true);
  return true;
}

}  // namespace

// At least 1, because the page size and RowAt divide by it.
int32_t LIST_RowHeight(const FormControl& list) {
  return std::max<int32_t>(TXT_LineHeight(uint32_t(FontOf(list))), 1);
}

// A partly visible row does not count: a height of 100 with 12-pixel rows gives 8.
int32_t LIST_PageRows(const FormControl& list) {
  return std::max(list.geometry.value[FORM_H] / LIST_RowHeight(list), int32_t(1));
}

int32_t LIST_TabWidth(const FormControl& list) {
  return std::max(TXT_TextWidth(nullptr, "0", 1, DC_TAG_FONT, FontOf(list)), int32_t(1));
}

int32_t LIST_TextWidth(const FormControl& list, std::string_view text) {
  if (text.empty()) return 0;
  const DrawContext context = RowContext(list, 0);
  return TXT_TextWidth(&context, text.data(), int32_t(text.size()));
}

// Takes the number of rows as an argument, so the width can be asked for before the rows are set.
// A plain list 200 wide with 12-pixel rows leaves 184 when it scrolls: 200 less 12 for the column
// and 2 on each side.
int32_t LIST_RowTextWidth(const FormControl& list, int32_t rows) {
  const int32_t scroll = rows > LIST_PageRows(list) ? LIST_RowHeight(list) : 0;
  return std::max(list.geometry.value[FORM_W] - scroll - TextIndent(list) - kTextInset, int32_t(0));
}

void LIST_SetRows(Form* form, FormControl* list, std::vector<std::string> rows) {
  if (!list) return;
  list->texts = std::move(rows);
  const int32_t count = Rows(*list);
  // Marks stay with their index, not with the text; added rows start at 0. A list that never had
  // marks gets none here.
  if (!list->rowValues.empty()) list->rowValues.resize(list->texts.size(), 0);
  // A selection past the new end moves to the last row, and -1 stays -1.
  list->value = count == 0 ? -1 : std::min(list->value, count - 1);
  // MaxTop reads the new texts, so this has to follow their assignment.
  list->topRow = std::clamp(list->topRow, int32_t(0), MaxTop(*list));
  CTL_Paint(form ? form : list->owner, list);
}

// Repaints and returns true only when the limited position differs from the present one.
bool LIST_ScrollTo(Form* form, FormControl* list, int32_t topRow) {
  const int32_t top = std::clamp(topRow, int32_t(0), MaxTop(*list));
  if (top == list->topRow) return false;
  list->topRow = top;
  CTL_Paint(form, list);
  return true;
}

// Scrolls as little as possible: with a page of 8 and topRow 0, row 10 leads to topRow 3, which
// shows rows 3 to 10.
void LIST_RevealSelection(Form* form, FormControl* list) {
  const int32_t row = list->value;
  if (row < 0) return;
  const int32_t page = LIST_PageRows(*list);
  if (row < list->topRow) LIST_ScrollTo(form, list, row);
  else if (row >= list->topRow + page) LIST_ScrollTo(form, list, row - page + 1);
}

// The reverse of LIST_RevealSelection: the page stays and the selection moves to its nearest
// visible row.
void LIST_SelectionIntoView(Form* form, FormControl* list) {
  if (list->value < 0) return;
  const int32_t last = std::min(list->topRow + LIST_PageRows(*list), Rows(*list)) - 1;
  // The inner maximum keeps the upper bound from falling below the lower one, for which std::clamp
  // is undefined.
  const int32_t row = std::clamp(list->value, list->topRow, std::max(last, list->topRow));
  if (row == list->value) return;
  list->value = row;
  CTL_Paint(form, list);
}

void LIST_Select(Form* form, FormControl* list, int32_t row) {
  // Any negative row clears the selection, and a row past the end selects the last one.
  list->value = row < 0 || Rows(*list) == 0 ? -1 : std::min(row, Rows(*list) - 1);
  list->topRow = std::clamp(list->topRow, int32_t(0), MaxTop(*list));
  const int32_t top = list->topRow;
  LIST_RevealSelection(form, list);
  // LIST_RevealSelection has already painted if it scrolled; this covers the other case, so the
  // list is painted once either way.
  if (list->topRow == top) CTL_Paint(form, list);
}

// Rows without a stored mark read as unchecked, so rowValues may be shorter than the texts.
int32_t LIST_Check(const FormControl& list, int32_t row) {
  if (row < 0 || size_t(row) >= list.rowValues.size()) return 0;
  return list.rowValues[size_t(row)];
}

void LIST_SetCheck(FormControl* list, int32_t row, int32_t value) {
  if (row < 0 || row >= Rows(*list)) return;
  // The marks are created when the first one is set. Nothing is repainted here; the caller has to
  // see to that.
  if (list->rowValues.size() < list->texts.size()) list->rowValues.resize(list->texts.size(), 0);
  list->rowValues[size_t(row)] = int16_t(value);
}

void LIST_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  const FormControl& list = *control;
  CTLP_Erase(form, list);
  const FormRect rect = CTLP_Rect(list);
  CTLP_Fill(form, rect, CTLP_FaceColor());
  if (!(list.flags & CTL_FLAG_NO_FRAME)) CTLP_Frame(form, CTLP_Outer(list), CTL_COLOR_FRAME);
  const int32_t line = LIST_RowHeight(list);
  // The rows give up the scroll column's width only when there is one.
  const int32_t rowsWidth = Scrolls(list) ? rect.w - line : rect.w;
  const int32_t shown = std::min(LIST_PageRows(list), Rows(list) - list.topRow);
  for (int32_t i = 0; i < shown; ++i) {
    PaintRow(form, list, list.topRow + i, FormRect{rect.x, rect.y + i * line, rowsWidth, line});
  }
  if (Scrolls(list)) PaintScrollColumn(form, list);
}

bool LIST_PenDown(Form* form, FormControl* control, int32_t x, int32_t y) {
  // Cleared first, so a press on the scroll column or on empty space makes the track and release
  // that follow do nothing.
  control->pressed = false;
  if (PageAt(control, x, y)) return true;
  const int32_t row = RowAt(*control, y);
  if (row < 0) return true;
  control->pressed = true;
  const bool inCheckColumn = x < CTLP_Rect(*control).x + kCheckColumnRows * LIST_RowHeight(*control);
  // Without a selection bar a press anywhere on the row toggles its mark; with one only the check
  // column does, and the rest of the row just selects.
  if (IsCheckList(*control) && (inCheckColumn || !(control->flags & CTL_FLAG_SELECTION_BAR))) {
    LIST_SetCheck(control, row, LIST_Check(*control, row) ? 0 : 1);
  }
  // Comes after the toggle because its repaint also brings the new mark to the screen, even when
  // the row was already selected.
  LIST_Select(form, control, row);
  return true;
}

void LIST_PenTrack(Form* form, FormControl* control, int32_t, int32_t y) {
  if (!control->pressed) return;
  const int32_t row = RowAt(*control, y);
  // Dragging off the rows keeps the last selection, and dragging across rows leaves their marks
  // alone.
  if (row >= 0 && row != control->value) LIST_Select(form, control, row);
}

bool LIST_PenRelease(Form*, FormControl* control, int32_t x, int32_t y) {
  // Counts only when the pen both went down and came up on a row, which need not be the same one.
  const bool onRow = control->pressed && CTLP_Inside(CTLP_Rect(*control), x, y) && RowAt(*control, y) >= 0;
  control->pressed = false;
  return onRow;
}

bool LIST_Key(Form* form, FormControl* control, uint32_t key, uint32_t) {
  const int32_t rows = Rows(*control);
  const int32_t row = control->value;
  switch (key) {
    case GUI_KEY_UP:
    case GUI_KEY_DOWN: {
      if (rows == 0) return false;
      // With no selection the first arrow key picks the top visible row, in either direction.
      const int32_t next = row < 0 ? control->topRow : row + (key == GUI_KEY_UP ? -1 : 1);
      // At either end the key is reported as not taken.
      if (next < 0 || next >= rows || next == row) return false;
      LIST_Select(form, control, next);
      return true;
    }
    case GUI_KEY_PAGE_UP:
    case GUI_KEY_PAGE_DOWN: {
      // Page keys scroll without selecting; comparing topRow before and after tells whether the
      // key had any effect.
      const int32_t top = control->topRow;
      CTL_Scroll(control, 1, key == GUI_KEY_PAGE_UP ? -1 : 1, true);
      return control->topRow != top;
    }
    default: return false;
  }
}
