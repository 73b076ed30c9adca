/*
 * Translates the answers of the RES_Tag functions into the compiler's own Shape values and truth
 * values.
 */
#include "vocabulary.h"

#include "file/tagvocab.h"

namespace rescomp {

Shape ShapeOf(FourCharCode tag) {
  switch (RES_TagShapeOf(tag)) {
    case RES_TAG_TEXT: return Shape::Text;
    case RES_TAG_DATA: return Shape::Data;
    case RES_TAG_BLOCK: return Shape::Block;
    case RES_TAG_CODE: return Shape::Code;
    case RES_TAG_EXPRESSION:
    case RES_TAG_NUMBER: return Shape::Expression;
    // Leaves the switch, so flag tags and values without a case both end as Shape::Flag.
    case RES_TAG_FLAG: break;
  }
  return Shape::Flag;
}

bool IsExpressionToken(FourCharCode token) { return RES_TagIsExpressionToken(token); }

bool IsControlPairToken(FourCharCode token) { return RES_TagIsPairToken(token); }

}  // namespace rescomp
