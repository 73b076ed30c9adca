// The shapes of tagged-record elements, fixed by their tags, as the
// program's reader knows them: the compiler refuses an element whose source
// does not have the shape its tag will be read with.
#pragma once

#include "bytes.h"
#include "file/tagvocab.h"

namespace rescomp {

enum class Shape {
  Flag,        // the tag alone
  Code,        // tag, one 32-bit value
  Block,       // tag, length, elements (tags of four upper-case letters)
  Data,        // tag, length, raw bytes ('Edat')
  Text,        // 'Text', NUL-terminated string, NUL padding to 4 bytes
  Expression,  // tag, a run of 4-byte layout tokens (one "#_" number: a number element)
};

Shape ShapeOf(FourCharCode tag);

// An operator or a named layout token; a layout number ("#_" and a value)
// counts as an operator token too, since it starts with '#'.
bool IsExpressionToken(FourCharCode token);
// A token naming another control by the code that follows it.
bool IsControlPairToken(FourCharCode token);

constexpr FourCharCode kTextTag = res_vocabulary::kTextTag;
constexpr FourCharCode kDataTag = res_vocabulary::kDataTag;

}  // namespace rescomp
