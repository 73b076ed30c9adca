// The program's 8-bit text: Latin-1, with the euro sign as 0x80 and the
// bullet as 0x95. Sources are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "error.h"

namespace rescomp {

// The program's bytes for a UTF-8 text. Malformed UTF-8, a character the
// program's text cannot hold and the C1 controls U+0080 to U+009F (whose
// bytes mean other characters there) are errors at where.
std::string ToProgramText(std::string_view utf8, const Location& where);

}  // namespace rescomp
