#include "vocabulary.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rescomp {
namespace {

constexpr std::array kCodeTags = {
    Fcc("Tagg"), Fcc("Dflt"), Fcc("Escp"), Fcc("Mntg"), Fcc("Hptg"), Fcc("Kmtg"), Fcc("Tmtg"),
    Fcc("Imag"), Fcc("TabU"), Fcc("TabD"), Fcc("TabL"), Fcc("TabR"), Fcc("Tbtg"), Fcc("Goto"),
    Fcc("Lstg"), Fcc("Popu"), Fcc("CPck"), Fcc("DPck"), Fcc("TPck"), Fcc("CtTx"), Fcc("CpTx"),
    Fcc("PsTx"), Fcc("SlTx"), Fcc("UnTx"), Fcc("HpTx"), Fcc("Keyb"), Fcc("Rtrn"), Fcc("Scup"),
    Fcc("Scdn"), Fcc("Vlup"), Fcc("Vldn"),
};

constexpr std::array kExpressionTags = {
    Fcc("Iden"), Fcc("Rect"), Fcc("Cord"), Fcc("Font"), Fcc("Maxc"), Fcc("Grup"), Fcc("DMax"),
    Fcc("DNob"), Fcc("KDwn"), Fcc("Bmap"), Fcc("Help"), Fcc("Menu"), Fcc("Tmid"), Fcc("Tmvl"),
    Fcc("Bwid"), Fcc("Bhei"), Fcc("Ewid"), Fcc("Ehei"), Fcc("Edep"),
};

constexpr std::array kNamedTokens = {
    Fcc("Auto"), Fcc("AMin"), Fcc("AMax"), Fcc("AStd"), Fcc("Rght"), Fcc("Botm"), Fcc("Cntr"),
    Fcc("Midl"), Fcc("Rgt@"), Fcc("Bot@"), Fcc("Cen@"), Fcc("Mid@"), Fcc("Parl"), Fcc("Part"),
    Fcc("Parw"), Fcc("Parh"), Fcc("Parr"), Fcc("Parb"), Fcc("Prvl"), Fcc("Prvt"), Fcc("Prvw"),
    Fcc("Prvh"), Fcc("Prvr"), Fcc("Prvb"), Fcc("Fnth"), Fcc("Scle"), Fcc("Hide"), Fcc("Show"),
};

constexpr std::array kControlPairTokens = {
    Fcc("Tagl"), Fcc("Tagt"), Fcc("Tagw"), Fcc("Tagh"), Fcc("Tagr"), Fcc("Tagb"),
};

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

}  // namespace

Shape ShapeOf(FourCharCode tag) {
  if (tag == kTextTag) return Shape::Text;
  if (tag == kDataTag) return Shape::Data;
  if (IsUpperCaseTag(tag)) return Shape::Block;
  if (Contains(kCodeTags, tag)) return Shape::Code;
  if (Contains(kExpressionTags, tag)) return Shape::Expression;
  return Shape::Flag;
}

bool IsExpressionToken(FourCharCode token) {
  constexpr std::string_view kOperators = "+-*/%&|<>?:#";
  return kOperators.find(char(token >> 24)) != std::string_view::npos || Contains(kNamedTokens, token) ||
         Contains(kControlPairTokens, token);
}

bool IsControlPairToken(FourCharCode token) { return Contains(kControlPairTokens, token); }

}  // namespace rescomp
