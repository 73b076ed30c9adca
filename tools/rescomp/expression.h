// Layout expressions of tagged records (docs/resources.md): the 4-byte
// tokens the reader's stack machine runs, postfix, from either source form.
// The raw form lists the tokens themselves (Rect #0 Prvb #2 + Parw Auto);
// the readable form is a parenthesised list of infix values
// (Rect (0, Prvb + 2, Parw, Auto)) compiled to the same tokens.
#pragma once

#include <cstdint>
#include <vector>

#include "lexer.h"

namespace rescomp {

// A 'Tagl' ... 'Tagb' token and the control code that follows it.
struct ControlReference {
  uint32_t name;
  Location where;
};

struct LayoutExpression {
  std::vector<uint32_t> tokens;
  std::vector<ControlReference> controls;  // in token order
};

// The tokens of the values tokens[first..] of the statement at statement:
// the readable form when the first value begins with '(', else the raw
// form. Errors are CompileErrors at the token's line; those of the
// readable form start "column N:" and name the offending piece. Numbers
// are refused outside -32768..65535 (raw) or -32768..32767 (readable), and
// when their high byte is 0x5F, which the reader takes for an operator.
LayoutExpression CompileLayoutExpression(const std::vector<Token>& tokens, size_t first, const Location& statement);

// A layout number token: "#_" and the 16-bit value.
uint32_t LayoutNumber(uint32_t value);
// True for a number token, false for the multiple-of operator '#___'.
bool IsLayoutNumber(uint32_t token);

}  // namespace rescomp
