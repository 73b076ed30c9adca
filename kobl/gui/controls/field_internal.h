// What the field's editing (field.cpp) and its drawing (fielddraw.cpp)
// share: where the text goes inside the field, the text as shown and laid
// out in the field's font, and the scrolling that keeps the caret in view.
#pragma once

#include <cstdint>
#include <string>

#include "gui/controls/field.h"
#include "gui/controls/fieldedit.h"

// The field's rectangle on the form, the text area inside it (a pixel of
// room on either side, so that the caret at either end stays off the
// frame) and its rows of text.
struct FieldBox {
  int32_t x, y, w, h;
  int32_t textX, textW;
  int32_t lineHeight;
  int32_t rows;  // whole lines the field shows, at least 1
};

// The field's index in its form's controls; -1 for a missing form, a
// control of another form and a control that is no text field.
int32_t FIELD_IndexIn(const Form* form, const FormControl* field);
FieldBox FIELD_BoxOf(const FormControl& field);
// The field's text (empty when it has none).
const std::string& FIELD_TextOf(const FormControl& field);
// The text shown (bullets for Mask; line breaks of a one-line field as
// blanks), wrapped at the text area for Mlin, measured in the field's font.
FieldView FIELD_ViewOf(const FormControl& field, const FieldBox& box);
// Scrolls so that the caret is in view, and no further than the text needs.
void FIELD_Reveal(CtlFieldState* state, const FieldView& view, const FieldBox& box, bool multiLine);
// The text position nearest to (x, y), relative to the form.
int32_t FIELD_PositionAt(const CtlFieldState& state, const FieldView& view, const FieldBox& box, bool multiLine,
                         int32_t x, int32_t y);
