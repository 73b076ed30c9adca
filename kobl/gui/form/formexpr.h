// The layout expression machine: a run of 4-byte tokens evaluated on a
// stack against the parent, the previous control and the other controls of
// the form. The result's first four entries are x, y, width and height,
// each with its flag word (FORM_VALUE_*); a single-value element takes the
// first.
//
// Numbers are read as signed 16-bit values. In geometry a number above 1
// is a length on the 160-pixel reference screen and becomes value * U / 256
// pixels (truncating); 0, 1 and negative numbers are pixels as they stand.
// Malformed runs are evaluated as far as they go: an unknown token ends the
// run, an operator short of operands is skipped, the stack stops growing at
// its 19th entry (evaluation ends at a token that would push a 20th), a Tag*
// reference to a control that is not there pushes nothing, and a zero right
// operand of / % or the multiple-of operator is dropped, leaving the left.
// Every value stays within ±2^20, where sums and products cannot overflow.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/form/form.h"

constexpr size_t FORM_STACK_MAX = 19;
// The markers of the conditional pair; a value of FORM_MARK_FALSE or more
// is a condition that did not hold.
constexpr int32_t FORM_MARK_HIDE = 9998;
constexpr int32_t FORM_MARK_SHOW = 9999;
constexpr int32_t FORM_MARK_FALSE = 10000;
constexpr int32_t FORM_MARK_NO_VALUE = 20000;

struct FormExprContext {
  FormRect parent;     // Par*: in the parent's own coordinates
  FormRect previous;   // Prv*
  int32_t unitScale;   // U: 384 or 512
  int32_t fontHeight;  // Fnth
  int32_t scale;       // S; Scle is max(S - 20, 0)
  bool geometry;       // numbers above 1 are scaled
  // The rectangle of the form's control with that Tagg, already laid out;
  // false when there is none. May be null: no control is found.
  bool (*findControl)(const void* context, FourCharCode tag, FormRect* out);
  const void* findContext;
};

struct FormExprEntry {
  int32_t value;
  uint16_t flags;
};

struct FormExprResult {
  FormExprEntry entries[FORM_STACK_MAX];
  size_t count;  // entries on the stack at the end
  bool hidden;   // a ':' met the Hide marker
};

// Evaluates tokenCount tokens (host-order values of the big-endian words).
void FORM_Evaluate(const uint32_t* tokens, size_t tokenCount, const FormExprContext& context, FormExprResult* out);

// One number element: the first entry, or 0 when the run left none.
int32_t FORM_EvaluateNumber(const uint32_t* tokens, size_t tokenCount);

// n units of the reference screen in pixels at display scale U.
constexpr int32_t FORM_Units(int32_t n, int32_t unitScale) { return n * unitScale / 256; }
