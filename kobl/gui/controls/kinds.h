// The table of control kinds: what draws each kind and how it takes the
// pen and the keys. A kind missing from the table (FSTR, PLST, TABL, ...)
// is never drawn and takes no input; a missing entry of a kind does
// nothing (GRAF and HOTS draw nothing, labels take no pen).
#pragma once

#include <cstdint>

#include "gui/form/form.h"

struct CtlKind {
  FourCharCode kind;
  void (*paint)(Form* form, FormControl* control);
  bool (*penDown)(Form* form, FormControl* control, int32_t x, int32_t y);
  void (*penTrack)(Form* form, FormControl* control, int32_t x, int32_t y);
  bool (*penRelease)(Form* form, FormControl* control, int32_t x, int32_t y);
  bool (*key)(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
};

// The kind's entry, none for a kind that is not drawn and takes no input.
const CtlKind* KIND_Find(FourCharCode kind);
