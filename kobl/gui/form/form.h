// A loaded form: the description of a 'FORM' or 'ALRT' record read into
// controls, with the geometry the layout engine gives them. The reader
// (formread) fills everything but the rectangles; the layout engine
// (layout/formlayout) computes those, and again on every relayout, from the
// expressions each form and control keeps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/types.h"

struct Surface;
struct Form;
struct CtlFieldState;  // the editing record of a text field (controls/field.h)

// A form's event handler: called with the form's name, the form, the
// handler value, the result variable, the event code and its arguments;
// non-zero when it handled the event.
using FormHandler = int32_t (*)(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                                const intptr_t* args, int32_t argCount);

// The flag word of one value of a geometry expression.
enum : uint16_t {
  FORM_VALUE_RIGHT = 0x1,    // the value is the right edge (x)
  FORM_VALUE_BOTTOM = 0x2,   // the bottom edge (y)
  FORM_VALUE_CENTER = 0x4,   // the centre (x)
  FORM_VALUE_MIDDLE = 0x8,   // the middle (y)
  FORM_VALUE_AUTO = 0x10,    // left to the layout engine
  FORM_VALUE_MIN = 0x20,     // auto, the minimum size or gap
  FORM_VALUE_MAX = 0x40,     // auto, the maximum
  FORM_VALUE_STD = 0x80,     // auto, the standard
  FORM_VALUE_ANCHORS = 0xF,
};

// A rectangle with a flag word per value, in the order x, y, width, height.
struct FormGeometry {
  std::array<int32_t, 4> value;
  std::array<uint16_t, 4> flags;
};

enum FormSide : int { FORM_X = 0, FORM_Y = 1, FORM_W = 2, FORM_H = 3 };

struct FormRect {
  int32_t x, y, w, h;
};

// The control's flag word (bits as the description's flag elements set them).
enum : uint32_t {
  CTL_FLAG_OVERLAP = 0x1,        // Ovlp: left out of the collision count
  CTL_FLAG_UNUSABLE = 0x4,       // Nonu: hidden and inactive
  CTL_FLAG_HIDDEN = 0x8,         // on a tab page not shown, or hidden by its geometry
  CTL_FLAG_NO_FRAME = 0x10,      // Nfrm
  CTL_FLAG_BOLD_FRAME = 0x20,    // Bfrm
  CTL_FLAG_LEFT = 0x40,          // Laln, Lanc
  CTL_FLAG_RIGHT = 0x80,         // Raln, Ranc
  CTL_FLAG_DIALOG_SIZE = 0x200,  // Dsze
  CTL_FLAG_FIXED_SIZE = 0x400,   // Fsze
  CTL_FLAG_MULTI_LINE = 0x800,   // Mlin
  CTL_FLAG_NOT_EDITABLE = 0x1000,  // Nedt
  CTL_FLAG_NUMERIC = 0x2000,     // Numb
  CTL_FLAG_UNDERLINED = 0x4000,  // Undr
  CTL_FLAG_SCROLL_BAR = 0x8000,  // Bscr
  CTL_FLAG_SELECTION_BAR = 0x10000,  // Bsel
  CTL_FLAG_SELECT_ALL = 0x20000,     // SAll, GSek
  CTL_FLAG_SELECTED = 0x40000,       // Slct
  CTL_FLAG_NO_TAP = 0x80000,         // NTap, Shft
  CTL_FLAG_ROUNDED = 0x100000,       // Rfrm
  CTL_FLAG_SILENT = 0x200000,        // Slnt
  CTL_FLAG_INVERTED = 0x400000,      // Invt
  CTL_FLAG_MASKED = 0x800000,        // Mask
  CTL_FLAG_USER_DRAWN = 0x1000000,   // UDrw
  CTL_FLAG_NO_PREVIOUS = 0x80000000,  // Nprv
};

// The form's option word.
enum : uint32_t {
  FORM_OPTION_MODAL = 0x1,
  FORM_OPTION_TITLE = 0x2,
  FORM_OPTION_NO_CACHE = 0x4,  // and the alert's message formatted by the caller
  FORM_OPTION_REDRAW = 0x8,
  FORM_OPTION_ALERT = 0x10,
  FORM_OPTION_SAVE = 0x10,     // Save: stored, without effect
  FORM_OPTION_NO_FX = 0x20,    // NoFX: stored, without effect
  FORM_OPTION_INFORMATION = 0x10000,
  FORM_OPTION_CONFIRMATION = 0x20000,
  FORM_OPTION_WARNING = 0x40000,
  FORM_OPTION_ERROR = 0x80000,
  FORM_OPTION_KINDS = 0xF0000,
};

// The colours a description may give, in the order of the form's fields.
enum FormColor : int {
  FORM_COLOR_BODY,        // FOCO
  FORM_COLOR_TITLE,       // TICO
  FORM_COLOR_BACKGROUND,  // BGCO
  FORM_COLOR_FOREGROUND,  // FGCO
  FORM_COLOR_FRAME,       // FRCO
  FORM_COLOR_FILL,        // FLCO
  FORM_COLOR_TEXT,        // TXCO
  FORM_COLOR_COUNT,
};

// The first sequence number of a form's controls; a BTNS row's later
// buttons take the first's number + item - 1 + 1000.
constexpr int32_t FORM_FIRST_SEQUENCE = 9000;
constexpr int32_t FORM_BUTTON_SEQUENCE_STEP = 1000;
constexpr int FORM_BUTTONS_MAX = 10;
constexpr int16_t FORM_SCALE_STANDARD = 100;
constexpr int16_t FORM_SCALE_MAX = 200;

struct FormControl {
  FourCharCode kind;       // 'BUTN', 'LABL', ...
  FourCharCode tag;        // Tagg: the ID the program finds it by; 0 for none
  int32_t id;              // Iden, or the sequence number
  int32_t sequence;        // 9000, 9001, ... in the order of the description
  int32_t item;            // a BTNS button's item number (1 for the first), else 0
  FormGeometry geometry;   // laid out: pixels relative to the form
  int16_t mx, my;          // margins
  uint32_t flags;          // CTL_FLAG_*
  int32_t font;            // font style of the text module
  int32_t value;           // 1 for Slct and Chek, else 0
  int32_t maxChars;        // Maxc; 32767 for FELD, VDRG, HDRG
  int32_t group;           // Grup
  int32_t dragMax, dragKnob;  // DMax, DNob
  int32_t bitmap;          // Bmap
  FourCharCode image;      // Imag
  FourCharCode tabUp, tabDown, tabLeft, tabRight;  // TabU ... TabR, 'AUTO' for the nearest
  FourCharCode tabPage;    // Tbtg
  FourCharCode behaviour;  // 'Goto', 'Lstg', ..., 'KDwn'; 0 for none
  uint32_t target;         // the behaviour's code, or KDwn's key, or Lstg's list number
  char keyLetter;          // buttons: the lower-case letter after the first '&', else 0
  int16_t keyLetterAt;     // its position in the caption, -1 for none
  std::vector<std::string> texts;        // in the order of the description
  std::vector<uint32_t> geometryTokens;  // Rect or Cord ("AutoAuto" appended), for relayout

  // What the running form keeps beside the description.
  Form* owner;                     // the form it belongs to, set once its controls are all read
  int32_t topRow;                  // lists: the first row shown
  std::vector<int16_t> rowValues;  // check lists: one check per row
  std::shared_ptr<CtlFieldState> field;  // text fields: made when the field first gets the focus
  TimeSecs dateValue;              // string boxes with a picker
  uint32_t colorValue;             // CTL_Command 16 and 17: a colour the program keeps with it
  bool pressed;                    // held by the pen: a button, a list's row, a drag bar's knob
  bool fixedGeometry;              // CTL_SetRect placed it: the layout leaves it
  int32_t fixedRect[4];            // where CTL_SetRect placed it
};

struct Form {
  FourCharCode name;        // Tagg
  FourCharCode type;        // 'FORM' or 'ALRT'
  uint32_t resourceId;
  uint32_t fingerprint;
  int32_t sequence;         // order of loading, 1 for the first form of the program
  bool bottom;              // no form stands below it: it has no title bar
  int32_t number;           // Iden
  FormGeometry geometry;    // laid out: pixels on the screen
  int16_t mx, my;
  int16_t scale;            // the spacing scale S, 0..200
  std::vector<uint32_t> rectTokens;  // the form's Rect, for relayout
  uint32_t options;         // FORM_OPTION_*
  std::string title;
  int16_t titleHeight;
  uint32_t defaultControl, escapeControl;  // Dflt, Escp: a control code, or a button index + 1
  FourCharCode menuTag;     // Mntg
  int32_t menuId;           // Menu
  FourCharCode helpTag;     // Hptg
  int32_t helpId;           // Help
  FourCharCode keySet;      // Kmtg
  int32_t timerMs;          // Tmvl
  uint32_t timerResult;     // Tmtg, or Tmid + 1
  std::array<uint32_t, FORM_COLOR_COUNT> colors;  // 0x00RRGGBB
  uint32_t colorsGiven;     // bit n: colour n came from the description
  std::vector<FormControl> controls;  // in description order

  // The running form (the form runtime's; zero from the loader).
  Surface* surface;             // the form's drawing, its size
  Surface* savedBackground;     // modal forms: the screen under the form and its frame
  int32_t savedX, savedY;       // where the saved background goes back
  Form* below;                  // the form under this one; none for the bottom form
  int32_t selected;             // index of the control the keyboard acts on, -1 for none
  int32_t focused;              // index of the text field that takes typing, -1 for none
  int32_t focusedBefore;        // the focused field when a form opened over this one
  uint32_t result;              // what GUI_FormRun returns; 0 while it runs
  FormHandler handler;
  uintptr_t handlerValue;
  uint32_t extraOptions;        // GUI_FormRun option 1
  int32_t tickMs;               // GUI_FormRun option 4; 0 for none
  int32_t redrawPending;        // 0 none, 1 the controls, 2 the frame and the controls
  int32_t timerCount;           // the form timer's milliseconds counted
  uint32_t timerLastTick;
  int32_t penControl;           // index of the control that holds the pen, -1 for none
  // The menus open again as they were closed on this form.
  int32_t menuCurrent;          // the current menu, in bar order
  int32_t menuRow;              // its highlighted row counted from the top, -1 for none
  // The form's one undo copy: the text and selection of one field.
  int32_t undoControl;          // index of the field, -1 for none
  std::string undoText;
  int32_t undoStart, undoEnd;
};
