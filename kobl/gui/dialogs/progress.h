// The progress box: a small box drawn straight over the screen (an optional
// title bar, one line of text, a bar filling from the left, an optional
// button). It is not a form and has no loop: long work updates it between
// its steps and learns from the update whether the button was pressed.
//
// Geometry, with U the display scale, a unit U/256 pixels and b the line
// height of font style 1: width the smaller of (screen width - 10 units) and
// 140 units; height 2 * (U/64) + 10 units + b + 4, and b + U/64 more with a
// button; centred on the screen, a title bar b high above it. The text line
// starts U/64 below the top; the bar lies under it, 10 units in from each
// side and 10 units high; the button's top is U/64 + b + 2 above the bottom.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/strformat.h"
#include "machine/tagarg.h"
#include "machine/types.h"

// The block that holds the open box: at most one box is open.
constexpr uint16_t GUI_PROGRESS_STATE_KEY = 0xF601;

enum : ErrCode {
  ERR_GUI_PROGRESS_NO_MEMORY = 0xF000,
  ERR_GUI_PROGRESS_BAD_OPTION = 0xF001,
  ERR_GUI_PROGRESS_BUSY = 0xF0A0,  // another box is open
};

// Options of GUI_DialogProgressOpen, each followed by its value.
enum : uint32_t {
  GUI_PROGRESS_TEXT_OPTIONS = 1,   // GUI_PROGRESS_TEXT_* bits
  GUI_PROGRESS_TITLE = 2,          // const char*
  GUI_PROGRESS_BUTTON = 3,         // const char*: the caption
  GUI_PROGRESS_TITLE_STRING = 4,   // a string resource's number or name
  GUI_PROGRESS_BUTTON_STRING = 5,  // the caption as a string resource
  GUI_PROGRESS_TITLE_FONT = 6,     // font style of the title; 1 by default
  GUI_PROGRESS_BACK_COLOR = 7,     // 0x00RRGGBB; by default scheme slot 0
  GUI_PROGRESS_TITLE_COLOR = 8,    // title bar and frame; slot 1
  GUI_PROGRESS_BUTTON_COLOR = 9,   // the button's frame; slot 5
  GUI_PROGRESS_PRESSED_COLOR = 10, // the button held down; slot 6
  GUI_PROGRESS_TEXT_COLOR = 11,    // slot 3
};

enum : uint32_t {
  GUI_PROGRESS_TEXT_BOLD = 0x1,      // font style 1, else 0
  GUI_PROGRESS_TEXT_CENTRED = 0x2,   // centred on the bar, else from its left edge
  GUI_PROGRESS_TEXT_KEEP = 0x4,      // an update without text keeps the old text
};

// What an update returns when the pen was put down on the button.
constexpr int32_t GUI_PROGRESS_ABORT = int32_t(FCC("ABOT"));

struct ProgressBox;

// The box's rectangles in screen pixels, for callers that place things
// around it and for tests.
struct ProgressRect {
  int32_t x, y, w, h;
};
struct ProgressLayout {
  ProgressRect box;     // without the title bar
  ProgressRect title;   // h 0 without a title
  ProgressRect text;    // the text line
  ProgressRect bar;
  ProgressRect button;  // w 0 without a button
};
ProgressLayout GUI_DialogProgressLayout(const ProgressBox* box);

// The filled length of a bar barWidth wide at current of total: of
// barWidth - 5 pixels, total and current first divided by that length when
// their product could overflow. -1 when no bar is drawn: a total of 0 or
// less, a negative current, or a bar 5 pixels wide or less.
int32_t GUI_DialogProgressFill(int32_t barWidth, int32_t total, int32_t current);

// Opens the box: saves the screen under it and its title bar, draws it and
// remembers it as the open box; *out receives it. tags: option, value
// pairs, ended by 0. An option outside 1 ... 11 writes "GUI_DialogProgressOpen:
// Bad parameters (non-longword aligned tag?)" on 'REPO' and fails with
// ERR_GUI_PROGRESS_BAD_OPTION; ERR_GUI_PROGRESS_NO_MEMORY when memory is
// short; ERR_GUI_PROGRESS_BUSY while another box is open. A failed open
// draws nothing and leaves *out null. Titles and captions are cut to 63
// characters.
ErrCode GUI_DialogProgressOpenArgs(ProgressBox** out, const TagArg* tags, size_t count);
template <typename... Args>
ErrCode GUI_DialogProgressOpen(ProgressBox** out, Args... args) {
  const TagArg list[] = {TagArg(args)..., TagArg(0)};
  return GUI_DialogProgressOpenArgs(out, list, sizeof...(Args) + 1);
}

// Updates the box. With total above 0 and current 0 or more the bar shows
// current / total (callers keep current within total); a total of 0 leaves
// the bar as it was, and a box too narrow for its bar draws none. A format
// gives the text (STR_Format, at most 100 characters, ended by "..." when
// wider than the bar); none erases it unless GUI_PROGRESS_TEXT_KEEP. Then the
// window's waiting messages are dispatched: a pen put down on the button
// shows it pressed, waits until the pen is lifted and makes the update
// return GUI_PROGRESS_ABORT; else 0 (also for a null box).
int32_t GUI_DialogProgressSetArgs(ProgressBox* box, int32_t total, int32_t current, const char* format,
                                  const StrArg* args, size_t count);
template <typename... Args>
int32_t GUI_DialogProgressSet(ProgressBox* box, int32_t total, int32_t current, const char* format, Args... args) {
  static_assert(sizeof...(Args) <= 8, "a progress text takes at most eight arguments");
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  return GUI_DialogProgressSetArgs(box, total, current, format, list, sizeof...(Args));
}

// Puts the saved screen back, frees the box and clears *var (null: nothing).
void GUI_DialogProgressClose(ProgressBox** var);

// The open box, null for none.
ProgressBox* GUI_DialogProgressCurrent();
