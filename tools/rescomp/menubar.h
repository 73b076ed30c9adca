// Menu bars: 'menu', 'item' and 'separator' statements laid out as the Palm
// OS menu-bar resource, every pointer an offset from the start of the body.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lexer.h"
#include "resource.h"

namespace rescomp {

// Fills resource.body and the menu-command names of the named items.
void CompileMenuBar(const std::vector<Statement>& body, Resource& resource);

// A title's width in reference pixels when the source gives none: an
// estimate of the standard font's advance widths.
uint32_t EstimatedTextWidth(std::string_view text);

// Title bounds are the estimated text width plus this, and this high.
constexpr uint32_t kTitlePadding = 8;
constexpr uint32_t kTitleHeight = 12;
// Pull-downs open below the bar; rows of items and separators.
constexpr uint32_t kPullDownTop = 14;
constexpr uint32_t kItemHeight = 11;
constexpr uint32_t kSeparatorHeight = 5;

}  // namespace rescomp
