// What every control's drawing shares: its rectangle, the colours of the
// faces and the form, captions fitted into an area, symbols, and the
// control's area put on the screen. Everything draws into form->surface
// and does nothing without one.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/surface.h"
#include "gui/form/form.h"

// The control's laid-out rectangle, relative to the form.
FormRect CTLP_Rect(const FormControl& control);
// The rectangle with the frame the margins leave around it.
FormRect CTLP_Outer(const FormControl& control);
bool CTLP_Inside(const FormRect& rect, int32_t x, int32_t y);
// n units of the display scale: n * U / 256.
int32_t CTLP_Units(int32_t n);
// The control's index in its form, -1 when it is not one of its controls.
int32_t CTLP_IndexOf(const Form& form, const FormControl* control);

// The ID events name the control by: its Tagg, else its number.
intptr_t CTLP_EventId(const FormControl& control);

// The form's body, and the text colour: the description's TXCO, else black
// (the scheme's text slot is white, for the title bar).
uint32_t CTLP_BodyColor(const Form& form);
uint32_t CTLP_TextColor(const Form& form);
// The idle face of the library's face style.
uint32_t CTLP_FaceColor();

void CTLP_Fill(Form* form, const FormRect& rect, uint32_t color);
void CTLP_Frame(Form* form, const FormRect& rect, uint32_t color);
// The control's area and frame in the body colour.
void CTLP_Erase(Form* form, const FormControl& control);

// Drawing clipped to the area of the surface for the life of the scope,
// the surface's clip put back at its end.
class CtlpClip {
 public:
  CtlpClip(Surface* surface, const FormRect& area);
  ~CtlpClip();
  CtlpClip(const CtlpClip&) = delete;
  CtlpClip& operator=(const CtlpClip&) = delete;

 private:
  Surface* surface_;
  GfxRect saved_{};
};

// Caption placement within an area.
enum CtlpAlign : int32_t { CTLP_ALIGN_LEFT, CTLP_ALIGN_CENTER, CTLP_ALIGN_RIGHT };

// One line of text in the font, vertically centred in the area and aligned
// in it; a text wider than the area is cut with an ellipsis and starts at
// its left. underlineAt >= 0 underlines that character (a key letter).
void CTLP_Caption(Form* form, const std::string& text, int32_t font, const FormRect& area, CtlpAlign align,
                  uint32_t color, int32_t underlineAt = -1);
// Text wrapped to the area's width, centred in its height when shorter
// (else from its top, lines that do not fit left out); the y of its first
// line.
int32_t CTLP_Wrapped(Form* form, const std::string& text, int32_t font, const FormRect& area, uint32_t color);
// A symbol of the symbol style 3 (TXT_SYM_*), centred in the area.
void CTLP_Symbol(Form* form, uint8_t symbol, const FormRect& area, uint32_t color);

// Marks the control's area with its frame as changed, for the screen.
void CTLP_Show(Form* form, const FormControl& control);
