// The editing rules of text fields on a text and its selection, without a
// form or a surface: typing and its filters, deletion, the caret keys, the
// lines a multi-line field wraps into, and the conversion of pasted text.
// The field module (field.h) keeps the state in the control and draws it.
//
// Text is the program's 8-bit text (0x80 the euro, 0x95 the bullet).
// Positions are character indices 0..size, between characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/types.h"

// A text and its selection [start, end). caret is the end that the caret
// keys move with Shift, anchor the other end; without a selection all four
// positions are equal.
struct FieldEdit {
  std::string text;
  int32_t start = 0, end = 0;
  int32_t caret = 0;
  int32_t anchor = 0;
};

// The pixel width of a piece of one line (no line breaks in it).
using FieldMeasure = std::function<int32_t(std::string_view piece)>;

// The lines of a field: line k holds the characters [starts[k],
// starts[k + 1]) (the last one up to the end), a hard break (LF) as its
// last character. Never empty; a text ending in LF ends in an empty line.
struct FieldLines {
  std::vector<int32_t> starts;
};

// What a key did.
enum FieldKeyResult : int32_t {
  FEDIT_REFUSED = 0,  // nothing: the key is the form's
  FEDIT_MOVED = 1,    // the caret or the selection moved
  FEDIT_CHANGED = 2,  // the text changed
};

// The lines of text: one line without multiLine (breaks and all);
// otherwise broken after each LF and wrapped at width by the measure, after
// the last blank that lets the line fit, or inside a word without one. A
// width of 0 or less wraps nowhere.
FieldLines FEDIT_Wrap(std::string_view text, bool multiLine, int32_t width, const FieldMeasure& measure);
// The line a position shows on: a position where a wrapped line ends shows
// at the start of the next line.
int32_t FEDIT_LineOf(const FieldLines& lines, int32_t position);
// The first position on line k and the last one the caret can take there
// (before the line's LF, or before the last character of a wrapped line,
// which the next line's start stands for).
int32_t FEDIT_LineStart(const FieldLines& lines, int32_t line);
int32_t FEDIT_LineLast(std::string_view text, const FieldLines& lines, int32_t line);
// The x of a position from the start of its line, and the position on line
// that lies nearest to x (clamped to the line).
int32_t FEDIT_XOf(std::string_view text, const FieldLines& lines, int32_t position, const FieldMeasure& measure);
int32_t FEDIT_PositionAt(std::string_view text, const FieldLines& lines, int32_t line, int32_t x,
                         const FieldMeasure& measure);

// The text as the field shows it (the same length as the text: masked
// characters as bullets), its lines and the measure they were made with:
// what up, down and the pen need of the drawing.
struct FieldView {
  std::string shown;
  FieldLines lines;
  FieldMeasure measure;
};
FieldView FEDIT_View(std::string shown, bool multiLine, int32_t width, FieldMeasure measure);

// A key of a focused, editable field with flags (CTL_FLAG_*) and a
// maxChars limit: characters 8..255 as typing (numeric filter, line keys
// only for CTL_FLAG_MULTI_LINE with CR stored as LF, Backspace and Escape
// delete backwards, Delete forwards, the limit refuses a longer text;
// other control characters and C1 codes other than the euro and the bullet
// are refused), and the caret keys 'MVLF', 'MVRT' (SYS_MOD_SHIFT extends
// from the anchor, SYS_MOD_ALT jumps between white space and other
// characters), 'MVUP', 'MVDN' and 'WUP1'..'WUP9', 'WDN1'..'WDN9' (one line
// each, through view; none without it). Refused when nothing would change.
FieldKeyResult FEDIT_Key(FieldEdit* edit, uint32_t key, uint32_t modifiers, uint32_t flags, int32_t maxChars,
                         const FieldView* view);

// The characters of text that typing would let into a field with flags:
// CR dropped, LF and Tab only in multi-line fields, the numeric filter,
// other control characters dropped (Backspace, Escape and Delete among
// them).
std::string FEDIT_Filter(std::string_view text, uint32_t flags);
// Replaces the selection with the filtered text, cut to what keeps the
// text within maxChars; the caret behind it. False when nothing changed
// (nothing left to insert and no selection).
bool FEDIT_Insert(FieldEdit* edit, std::string_view text, uint32_t flags, int32_t maxChars);
// Deletes the selection; false when there is none.
bool FEDIT_DeleteSelection(FieldEdit* edit);
// Sets the selection, clamped to the text and put in order; the caret at
// its end.
void FEDIT_Select(FieldEdit* edit, int32_t start, int32_t end);

// The 8-bit text of count units of 16-bit text: each character the 8-bit
// text has (the euro and the bullet among them) as itself, any other (a
// surrogate pair counting as one) as '?'.
std::string FEDIT_FromWide(const WideChar* text, size_t count);
// The 16-bit text of 8-bit text.
std::vector<WideChar> FEDIT_ToWide(std::string_view text);
