/*
 * Walks the elements of a tagged record in place: each element points into the caller's bytes,
 * which must outlive it. RES_TagOpen checks a record's header and RES_TagEnter starts a walk
 * inside a block; RES_TagNext then picks a reader by the tag's shape, and the reader fills the
 * element and moves the cursor. The readers rely on RES_TagNext having found at least four bytes
 * left. The offset never passes the end, so Remaining cannot wrap, and a failed check sets
 * damaged, after which RES_TagNext keeps returning false.
 */
#include "file/tagged.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr uint32_t kTagSize = 4;
constexpr uint32_t kHeaderSize = 8;  // a tag and a 32-bit length or value



// The outer remainder leaves multiples of 4 unchanged: 8 stays 8, while 5 gains 3.
uint32_t RoundUp4(uint32_t n) { return n + ((4 - n % 4) % 4); }

uint32_t Remaining(const ResTagCursor& cursor) { return cursor.end - cursor.offset; }

bool Fail(ResTagCursor* cursor) {
  cursor->damaged = true;
  return false;
}

// Moves past an element of size bytes and its padding; the padding of the
// last element may be cut off by the end of the walk.
void Advance(ResTagCursor* cursor, uint32_t size) {
  cursor->offset += std::min(RoundUp4(size), Remaining(*cursor));
}

bool ReadSized(ResTagCursor* cursor, ResTagElement* out) {
  if (Remaining(*cursor) < kHeaderSize) return Fail(cursor);
  const uint32_t length = BE_Read32(cursor->base + cursor->offset + kTagSize);
  // The check above keeps this subtraction from wrapping.
  if (length > Remaining(*cursor) - kHeaderSize) return Fail(cursor);
  out->content = cursor->base + cursor->offset + kHeaderSize;
  out->contentSize = length;
  // With 14 bytes left and a length of 5, 13 rounds up to 16, but the cursor moves 14 and stops at
  // the end.
  Advance(cursor, kHeaderSize + length);
  return true;
}

bool ReadCode(ResTagCursor* cursor, ResTagElement* out) {
  if (Remaining(*cursor) < kHeaderSize) return Fail(cursor);
  out->code = BE_Read32(cursor->base + cursor->offset + kTagSize);
  Advance(cursor, kHeaderSize);
  return true;
}

bool ReadText(ResTagCursor* cursor, ResTagElement* out) {
  const char* first = reinterpret_cast<const char*>(cursor->base + cursor->offset + kTagSize);
  const uint32_t room = Remaining(*cursor) - kTagSize;
  const char* nul = std::find(first, first + room, '\0');
  if (nul == first + room) return Fail(cursor);
  out->text = first;
  out->textLength = uint32_t(nul - first);
  // The terminator counts too: 3 characters take 4 bytes, 4 characters take 8. Unlike Advance,
  // this refuses a text whose padding is cut off.
  const uint32_t padded = RoundUp4(out->textLength + 1);
  if (padded > room) return Fail(cursor);
  cursor->offset += kTagSize + padded;
  return true;
}

// The tokens after an expression tag, up to the first that is not part of
// the expression or the end of the walk.
bool ReadExpression(ResTagCursor* cursor, ResTagElement* out) {
  const uint32_t start = cursor->offset + kTagSize;
  uint32_t at = start;
  while (cursor->end - at >= kTagSize) {
    const FourCharCode token = BE_Read32(cursor->base + at);
    if (!RES_TagIsExpressionToken(token)) break;
    // The word after a pair token is a code that might look like a tag, so it is stepped over
    // untested.
    const uint32_t size = RES_TagIsPairToken(token) ? 2 * kTagSize : kTagSize;
    if (cursor->end - at < size) return Fail(cursor);
    at += size;
  }
  out->content = cursor->base + start;
  out->contentSize = at - start;
  uint16_t value = 0;
  // An empty run stays an expression with no content. A number's 16 bits are signed, so 0xFFFF
  // gives -1.
  if (out->contentSize == kTagSize && RES_TagNumberToken(BE_Read32(out->content), &value)) {
    out->shape = RES_TAG_NUMBER;
    out->number = int16_t(value);
  }
  cursor->offset = at;
  return true;
}

}  // namespace

bool RES_TagNumberToken(FourCharCode token, uint16_t* value) {
  // 0x235F0010 is the number 16.
  const bool isNumber = (token >> 16) == ((uint32_t('#') << 8) | '_') && ((token >> 8) & 0xFF) != '_';
  if (isNumber && value) *value = uint16_t(token & 0xFFFF);
  return isNumber;
}

bool RES_TagOpen(ResTagCursor* cursor, const uint8_t* bytes, uint32_t size, FourCharCode type) {
  *cursor = ResTagCursor{bytes, 0, 0, true};
  // The cursor is already marked damaged here, so after a failed open RES_TagNext yields no
  // elements.
  if (!bytes || size < kHeaderSize) return false;
  const uint32_t length = BE_Read32(bytes + kTagSize);
  if (length > size - kHeaderSize) return false;
  if (type != 0 && BE_Read32(bytes) != type) return false;
  *cursor = ResTagCursor{bytes, kHeaderSize + length, kHeaderSize, false};
  return true;
}

ResTagCursor RES_TagEnter(const ResTagElement& block) {
  return ResTagCursor{block.content, block.contentSize, 0, false};
}

bool RES_TagNext(ResTagCursor* cursor, ResTagElement* out) {
  if (cursor->damaged || Remaining(*cursor) == 0) return false;
  // One to three stray bytes cannot hold a tag and count as damage, not as a normal end.
  if (Remaining(*cursor) < kTagSize) return Fail(cursor);
  *out = ResTagElement{};
  out->offset = cursor->offset;
  out->tag = BE_Read32(cursor->base + cursor->offset);
  out->shape = RES_TagShapeOf(out->tag);
  switch (out->shape) {
    case RES_TAG_BLOCK:
    case RES_TAG_DATA:
      return ReadSized(cursor, out);
    case RES_TAG_CODE:
      return ReadCode(cursor, out);
    case RES_TAG_TEXT:
      return ReadText(cursor, out);
    case RES_TAG_EXPRESSION:
      return ReadExpression(cursor, out);
    // RES_TagShapeOf never returns this shape; ReadExpression sets it.
    case RES_TAG_NUMBER:
    case RES_TAG_FLAG:
      break;
  }
  cursor->offset += kTagSize;
  return true;
}
