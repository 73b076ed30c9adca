// The vocabulary of tagged records: which shape an element has, fixed by
// its tag, and which tokens continue a layout expression. The program's
// reader and the resource compiler both go by it.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "machine/types.h"

enum ResTagShape : uint8_t {
  RES_TAG_FLAG,
  RES_TAG_NUMBER,
  RES_TAG_CODE,
  RES_TAG_BLOCK,
  RES_TAG_DATA,
  RES_TAG_TEXT,
  RES_TAG_EXPRESSION,
};

namespace res_vocabulary {

inline constexpr std::array kCodeTags = {
    FCC("Tagg"), FCC("Dflt"), FCC("Escp"), FCC("Mntg"), FCC("Hptg"), FCC("Kmtg"), FCC("Tmtg"),
    FCC("Imag"), FCC("TabU"), FCC("TabD"), FCC("TabL"), FCC("TabR"), FCC("Tbtg"), FCC("Goto"),
    FCC("Lstg"), FCC("Popu"), FCC("CPck"), FCC("DPck"), FCC("TPck"), FCC("CtTx"), FCC("CpTx"),
    FCC("PsTx"), FCC("SlTx"), FCC("UnTx"), FCC("HpTx"), FCC("Keyb"), FCC("Rtrn"), FCC("Scup"),
    FCC("Scdn"), FCC("Vlup"), FCC("Vldn"),
};

inline constexpr std::array kExpressionTags = {
    FCC("Iden"), FCC("Rect"), FCC("Cord"), FCC("Font"), FCC("Maxc"), FCC("Grup"), FCC("DMax"),
    FCC("DNob"), FCC("KDwn"), FCC("Bmap"), FCC("Help"), FCC("Menu"), FCC("Tmid"), FCC("Tmvl"),
    FCC("Bwid"), FCC("Bhei"), FCC("Ewid"), FCC("Ehei"), FCC("Edep"),
};

inline constexpr std::array kNamedTokens = {
    FCC("Auto"), FCC("AMin"), FCC("AMax"), FCC("AStd"), FCC("Rght"), FCC("Botm"), FCC("Cntr"),
    FCC("Midl"), FCC("Rgt@"), FCC("Bot@"), FCC("Cen@"), FCC("Mid@"), FCC("Parl"), FCC("Part"),
    FCC("Parw"), FCC("Parh"), FCC("Parr"), FCC("Parb"), FCC("Prvl"), FCC("Prvt"), FCC("Prvw"),
    FCC("Prvh"), FCC("Prvr"), FCC("Prvb"), FCC("Fnth"), FCC("Scle"), FCC("Hide"), FCC("Show"),
};

// These name another control and carry its code in the following token.
inline constexpr std::array kPairTokens = {
    FCC("Tagl"), FCC("Tagt"), FCC("Tagw"), FCC("Tagh"), FCC("Tagr"), FCC("Tagb"),
};

inline constexpr FourCharCode kTextTag = FCC("Text");
inline constexpr FourCharCode kDataTag = FCC("Edat");

template <size_t N>
constexpr bool Contains(const std::array<FourCharCode, N>& list, FourCharCode value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

constexpr bool IsUpperCaseTag(FourCharCode tag) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const uint32_t c = (tag >> shift) & 0xFF;
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// Operators are known by their first character alone; '#' starts both the
// numbers and the multiple-of operator.
constexpr bool IsOperatorOrNumberToken(FourCharCode token) {
  constexpr std::string_view kFirstCharacters = "+-*/%&|<>?:#";
  return kFirstCharacters.find(char(token >> 24)) != std::string_view::npos;
}

}  // namespace res_vocabulary

// The shape an element with this tag has (an expression tag may still turn
// out to be a number when its element is read).
constexpr ResTagShape RES_TagShapeOf(FourCharCode tag) {
  using namespace res_vocabulary;
  if (tag == kTextTag) return RES_TAG_TEXT;
  if (tag == kDataTag) return RES_TAG_DATA;
  if (IsUpperCaseTag(tag)) return RES_TAG_BLOCK;
  if (Contains(kCodeTags, tag)) return RES_TAG_CODE;
  if (Contains(kExpressionTags, tag)) return RES_TAG_EXPRESSION;
  return RES_TAG_FLAG;
}

// True for a token naming another control by the code that follows it.
constexpr bool RES_TagIsPairToken(FourCharCode token) { return res_vocabulary::Contains(res_vocabulary::kPairTokens, token); }

// True for a token that continues a layout expression.
constexpr bool RES_TagIsExpressionToken(FourCharCode token) {
  using namespace res_vocabulary;
  return IsOperatorOrNumberToken(token) || Contains(kNamedTokens, token) || RES_TagIsPairToken(token);
}
