/*
 * Evaluates the geometry expressions of forms, which are token lists with each operator after its
 * operands. FORM_Evaluate walks the list once: numbers, automatic values and references are pushed
 * on the result's stack, and an operator folds the top two entries into one. Each entry carries a
 * flag word beside its value, and an anchor mark waits in the Machine until the next push takes
 * it. An unknown token or a full stack ends the walk, and the entries made so far stand.
 */
#include "gui/form/formexpr.h"

#include <algorithm>

#include "file/tagvocab.h"
#include "file/tagged.h"

namespace {

// Values far beyond any screen mean nothing; keeping them within this
// bound keeps every sum and product of the machine and the layout exact.
constexpr int64_t kValueBound = 1 << 20;

int32_t Bounded(int64_t value) { return int32_t(std::clamp(value, -kValueBound, kValueBound)); }

struct Machine {
  const FormExprContext& context;
  FormExprResult* out;
  uint16_t pendingMark = 0;  // set by Rgt@ and its kind, given to the next value pushed
  bool full = false;         // a push found the stack at its limit: evaluation ends

  void Push(int64_t value, uint16_t flags) {
    // The value that does not fit is dropped, and full stops the loop in FORM_Evaluate.
    if (out->count == FORM_STACK_MAX) {
      full = true;
      return;
    }
    out->entries[out->count++] = FormExprEntry{Bounded(value), uint16_t(flags | pendingMark)};
    pendingMark = 0;
  }
};

// Index 0 is the highest byte, the token's first letter, and index 3 the lowest.
char CharAt(FourCharCode token, int index) { return char(token >> (24 - 8 * index)); }

int32_t Scaled(int32_t value, const FormExprContext& context) {
  // Only geometry is scaled to the screen's units. Values of 1, 0 and below pass unchanged, so a
  // one-pixel line stays one pixel.
  return context.geometry && value > 1 ? FORM_Units(value, context.unitScale) : value;
}

bool PushAuto(Machine* machine, FourCharCode token) {
  struct AutoToken {
    FourCharCode token;
    uint16_t flags;
  };
  static constexpr AutoToken kAutos[] = {
      {FCC("Auto"), FORM_VALUE_AUTO},
      {FCC("AMin"), FORM_VALUE_AUTO | FORM_VALUE_MIN},
      {FCC("AMax"), FORM_VALUE_AUTO | FORM_VALUE_MAX},
      {FCC("AStd"), FORM_VALUE_AUTO | FORM_VALUE_STD},
      {FCC("Rght"), FORM_VALUE_AUTO | FORM_VALUE_RIGHT},
      {FCC("Botm"), FORM_VALUE_AUTO | FORM_VALUE_BOTTOM},
      {FCC("Cntr"), FORM_VALUE_AUTO | FORM_VALUE_CENTER},
      {FCC("Midl"), FORM_VALUE_AUTO | FORM_VALUE_MIDDLE},
  };
  for (const AutoToken& entry : kAutos) {
    if (entry.token == token) {
      // The value is a placeholder of 0; the flags carry the meaning.
      machine->Push(0, entry.flags);
      return true;
    }
  }
  return false;
}

// Pushes nothing itself. A second mark before the next value replaces the first instead of joining
// it.
bool MarkNext(Machine* machine, FourCharCode token) {
  switch (token) {
    case FCC("Rgt@"): machine->pendingMark = FORM_VALUE_RIGHT; return true;
    case FCC("Bot@"): machine->pendingMark = FORM_VALUE_BOTTOM; return true;
    case FCC("Cen@"): machine->pendingMark = FORM_VALUE_CENTER; return true;
    case FCC("Mid@"): machine->pendingMark = FORM_VALUE_MIDDLE; return true;
    default: return false;
  }
}

// The edge or size that a letter names: l t w h r b.
bool RectPart(const FormRect& rect, char part, int64_t* value) {
  switch (part) {
    case 'l': *value = rect.x; return true;
    case 't': *value = rect.y; return true;
    case 'w': *value = rect.w; return true;
    case 'h': *value = rect.h; return true;
    case 'r': *value = int64_t(rect.x) + rect.w; return true;
    case 'b': *value = int64_t(rect.y) + rect.h; return true;
    default: return false;
  }
}

bool PushReference(Machine* machine, FourCharCode token) {
  const FormExprContext& context = machine->context;
  int64_t value = 0;
  const char part = CharAt(token, 3);
  // The first three letters choose the rectangle and the fourth its part. With a parent at x 40
  // and 200 wide, the part r gives 200, not 240.
  if ((token & 0xFFFFFF00) == (FCC("Parl") & 0xFFFFFF00)) {
    // The parent's right and bottom are its width and height: in its own
    // coordinates it starts at 0.
    if (part == 'r') value = context.parent.w;
    else if (part == 'b') value = context.parent.h;
    else if (!RectPart(context.parent, part, &value)) return false;
  } else if ((token & 0xFFFFFF00) == (FCC("Prvl") & 0xFFFFFF00)) {
    if (!RectPart(context.previous, part, &value)) return false;
  } else if (token == FCC("Fnth")) {
    value = context.fontHeight;
  } else if (token == FCC("Scle")) {
    // A scale of 100 gives 80, and anything up to 20 gives 0.
    value = std::max(int64_t(context.scale) - 20, int64_t(0));
  } else if (token == FCC("Hide")) {
    value = FORM_MARK_HIDE;
  } else if (token == FCC("Show")) {
    value = FORM_MARK_SHOW;
  } else {
    return false;
  }
  machine->Push(value, 0);
  return true;
}

void PushTagged(Machine* machine, FourCharCode token, FourCharCode code) {
  const FormExprContext& context = machine->context;
  FormRect rect{};
  int64_t value = 0;
  // A control that is not found pushes nothing, so the stack is one entry shorter for the
  // operators that follow.
  if (!context.findControl || !context.findControl(context.findContext, code, &rect)) return;
  if (RectPart(rect, CharAt(token, 3), &value)) machine->Push(value, 0);
}

int32_t LargestMultipleNotAbove(int32_t left, int32_t step) {
  // 17 with a step of 5 gives 17 - 2 = 15. A negative value or a step of 0 or less returns the
  // value as it is.
  if (left < 0 || step <= 0) return left;
  return left - left % step;
}

// Combines the two top entries into the lower one.
void Operate(Machine* machine, FourCharCode token) {
  FormExprResult* out = machine->out;
  if (out->count < 2) return;
  const FormExprEntry right = out->entries[--out->count];
  FormExprEntry& left = out->entries[out->count - 1];
  // Flags of both operands survive, so a sum with an automatic part is still marked automatic.
  left.flags |= right.flags;
  const int32_t a = left.value;
  const int32_t b = right.value;
  const char op = CharAt(token, 0);
  switch (op) {
    case '+': left.value = Bounded(int64_t(a) + b); break;
    case '-': left.value = Bounded(int64_t(a) - b); break;
    case '*': left.value = Bounded(int64_t(a) * b); break;
    // Division or remainder by 0 leaves the left value as it was.
    case '/': if (b != 0) left.value = a / b; break;
    case '%': if (b != 0) left.value = a % b; break;
    case '&': left.value = a & b; break;
    case '|': left.value = a | b; break;
    case '<': left.value = a < b ? 1 : 0; break;
    case '>': left.value = a > b ? 1 : 0; break;
    case '#': left.value = LargestMultipleNotAbove(a, b); break;
    // First half of a conditional written as condition, value, ?, other value, :. A condition of 1
    // with 30 leaves 30. A condition of 0 leaves the no-value mark, or the hide mark when the
    // value was Show, so Show alone works as a condition for being visible.
    case '?': left.value = a != 0 ? b : (b == FORM_MARK_SHOW ? FORM_MARK_HIDE : FORM_MARK_NO_VALUE); break;
    case ':':
      // A left value at or above FORM_MARK_FALSE gives way to the right one. Show and Hide then
      // become a plain 0, and Hide also sets hidden for the whole result, which no later operator
      // clears.
      if (a >= FORM_MARK_FALSE) left.value = b;
      if (left.value == FORM_MARK_SHOW) left.value = 0;
      if (left.value == FORM_MARK_HIDE) {
        left.value = 0;
        out->hidden = true;
      }
      break;
    default: break;
  }
}

bool IsOperator(FourCharCode token) {
  const char first = CharAt(token, 0);
  // A # begins both number tokens and the multiple operator; the underscore as third letter marks
  // the operator.
  if (first == '#') return CharAt(token, 2) == '_';
  return res_vocabulary::IsOperatorOrNumberToken(token);
}

}  // namespace

void FORM_Evaluate(const uint32_t* tokens, size_t tokenCount, const FormExprContext& context, FormExprResult* out) {
  *out = FormExprResult{};
  Machine machine{context, out};
  for (size_t i = 0; i < tokenCount && !machine.full; ++i) {
    const FourCharCode token = tokens[i];
    // Has to come before the number test below, which would push the # operator as a number.
    if (IsOperator(token)) {
      Operate(&machine, token);
    } else if (CharAt(token, 0) == '#') {
      // The low 16 bits are a signed number, so 0xFFFF is -1.
      machine.Push(Scaled(int16_t(token & 0xFFFF), context), 0);
    } else if (RES_TagIsPairToken(token)) {
      if (i + 1 == tokenCount) break;
      // The next token is the control's code and is consumed here, so it is never evaluated as a
      // token itself.
      PushTagged(&machine, token, tokens[++i]);
    } else if (!PushAuto(&machine, token) && !MarkNext(&machine, token) && !PushReference(&machine, token)) {
      break;
    }
  }
}

int32_t FORM_EvaluateNumber(const uint32_t* tokens, size_t tokenCount) {
  const FormExprContext context{};
  FormExprResult result;
  FORM_Evaluate(tokens, tokenCount, context, &result);
  // Takes the bottom entry, not the top, and 0 when nothing was pushed.
  return result.count > 0 ? result.entries[0].value : 0;
}
