#include "file/tagged.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr uint32_t kTagSize = 4;
constexpr uint32_t kHeaderSize = 8;  // a tag and a 32-bit length or value

constexpr std::array kCodeTags = {
    FCC("Tagg"), FCC("Dflt"), FCC("Escp"), FCC("Mntg"), FCC("Hptg"), FCC("Kmtg"), FCC("Tmtg"),
    FCC("Imag"), FCC("TabU"), FCC("TabD"), FCC("TabL"), FCC("TabR"), FCC("Tbtg"), FCC("Goto"),
    FCC("Lstg"), FCC("Popu"), FCC("CPck"), FCC("DPck"), FCC("TPck"), FCC("CtTx"), FCC("CpTx"),
    FCC("PsTx"), FCC("SlTx"), FCC("UnTx"), FCC("HpTx"), FCC("Keyb"), FCC("Rtrn"), FCC("Scup"),
    FCC("Scdn"), FCC("Vlup"), FCC("Vldn"),
};

constexpr std::array kExpressionTags = {
    FCC("Iden"), FCC("Rect"), FCC("Cord"), FCC("Font"), FCC("Maxc"), FCC("Grup"), FCC("DMax"),
    FCC("DNob"), FCC("KDwn"), FCC("Bmap"), FCC("Help"), FCC("Menu"), FCC("Tmid"), FCC("Tmvl"),
    FCC("Bwid"), FCC("Bhei"), FCC("Ewid"), FCC("Ehei"), FCC("Edep"),
};

constexpr std::array kNamedTokens = {
    FCC("Auto"), FCC("AMin"), FCC("AMax"), FCC("AStd"), FCC("Rght"), FCC("Botm"), FCC("Cntr"),
    FCC("Midl"), FCC("Rgt@"), FCC("Bot@"), FCC("Cen@"), FCC("Mid@"), FCC("Parl"), FCC("Part"),
    FCC("Parw"), FCC("Parh"), FCC("Parr"), FCC("Parb"), FCC("Prvl"), FCC("Prvt"), FCC("Prvw"),
    FCC("Prvh"), FCC("Prvr"), FCC("Prvb"), FCC("Fnth"), FCC("Scle"), FCC("Hide"), FCC("Show"),
};

// These name another control and carry its code in the following token.
constexpr std::array kPairTokens = {
    FCC("Tagl"), FCC("Tagt"), FCC("Tagw"), FCC("Tagh"), FCC("Tagr"), FCC("Tagb"),
};

constexpr FourCharCode kTextTag = FCC("Text");
constexpr FourCharCode kDataTag = FCC("Edat");

template <size_t N>
bool Contains(const std::array<FourCharCode, N>& list, FourCharCode value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsUpperCaseTag(FourCharCode tag) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const uint32_t c = (tag >> shift) & 0xFF;
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// Operators are known by their first character alone; '#' starts both the
// numbers and the multiple-of operator.
bool IsOperatorOrNumberToken(FourCharCode token) {
  constexpr std::string_view kFirstCharacters = "+-*/%&|<>?:#";
  return kFirstCharacters.find(char(token >> 24)) != std::string_view::npos;
}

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
  const uint32_t length = RES_Be32(cursor->base + cursor->offset + kTagSize);
  if (length > Remaining(*cursor) - kHeaderSize) return Fail(cursor);
  out->content = cursor->base + cursor->offset + kHeaderSize;
  out->contentSize = length;
  Advance(cursor, kHeaderSize + length);
  return true;
}

bool ReadCode(ResTagCursor* cursor, ResTagElement* out) {
  if (Remaining(*cursor) < kHeaderSize) return Fail(cursor);
  out->code = RES_Be32(cursor->base + cursor->offset + kTagSize);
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
    const FourCharCode token = RES_Be32(cursor->base + at);
    if (!RES_TagIsExpressionToken(token)) break;
    const uint32_t size = Contains(kPairTokens, token) ? 2 * kTagSize : kTagSize;
    if (cursor->end - at < size) return Fail(cursor);
    at += size;
  }
  out->content = cursor->base + start;
  out->contentSize = at - start;
  uint16_t value = 0;
  if (out->contentSize == kTagSize && RES_TagNumberToken(RES_Be32(out->content), &value)) {
    out->shape = RES_TAG_NUMBER;
    out->number = int16_t(value);
  }
  cursor->offset = at;
  return true;
}

}  // namespace

ResTagShape RES_TagShapeOf(FourCharCode tag) {
  if (tag == kTextTag) return RES_TAG_TEXT;
  if (tag == kDataTag) return RES_TAG_DATA;
  if (IsUpperCaseTag(tag)) return RES_TAG_BLOCK;
  if (Contains(kCodeTags, tag)) return RES_TAG_CODE;
  if (Contains(kExpressionTags, tag)) return RES_TAG_EXPRESSION;
  return RES_TAG_FLAG;
}

bool RES_TagIsExpressionToken(FourCharCode token) {
  return IsOperatorOrNumberToken(token) || Contains(kNamedTokens, token) || Contains(kPairTokens, token);
}

bool RES_TagNumberToken(FourCharCode token, uint16_t* value) {
  const bool isNumber = (token >> 16) == ((uint32_t('#') << 8) | '_') && ((token >> 8) & 0xFF) != '_';
  if (isNumber && value) *value = uint16_t(token & 0xFFFF);
  return isNumber;
}

bool RES_TagOpen(ResTagCursor* cursor, const uint8_t* bytes, uint32_t size, FourCharCode type) {
  *cursor = ResTagCursor{bytes, 0, 0, true};
  if (!bytes || size < kHeaderSize) return false;
  const uint32_t length = RES_Be32(bytes + kTagSize);
  if (length > size - kHeaderSize) return false;
  if (type != 0 && RES_Be32(bytes) != type) return false;
  *cursor = ResTagCursor{bytes, kHeaderSize + length, kHeaderSize, false};
  return true;
}

ResTagCursor RES_TagEnter(const ResTagElement& block) {
  return ResTagCursor{block.content, block.contentSize, 0, false};
}

bool RES_TagNext(ResTagCursor* cursor, ResTagElement* out) {
  if (cursor->damaged || Remaining(*cursor) == 0) return false;
  if (Remaining(*cursor) < kTagSize) return Fail(cursor);
  *out = ResTagElement{};
  out->offset = cursor->offset;
  out->tag = RES_Be32(cursor->base + cursor->offset);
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
    case RES_TAG_NUMBER:
    case RES_TAG_FLAG:
      break;
  }
  cursor->offset += kTagSize;
  return true;
}
