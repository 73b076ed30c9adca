// The lexical level of resource sources: one statement per line, blanks
// between tokens, '#' comments, quoted codes and texts (docs/resources.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "error.h"

namespace rescomp {

enum class TokenKind {
  Word,   // anything unquoted: keywords, numbers, bare codes, "#72", "-"
  Code,   // four bytes in single quotes
  Text,   // the program's bytes of a double-quoted text
  Open,   // {
  Close,  // }
};

struct Token {
  TokenKind kind;
  std::string value;
  int line;
  int column = 0;  // of its first byte on its line, from 1
};

// One source line with its tokens. A line that starts with a text continues
// a statement that ends with one: the two texts are joined, so that a long
// text runs over several lines.
struct Statement {
  std::vector<Token> tokens;
  Location where;
};

std::vector<Statement> LexSource(std::string_view source, const std::string& file);

// Token readers. Their errors name the line of the token within the
// statement at statement.
Location TokenLocation(const Token& token, const Location& statement);
bool IsWord(const Token& token, std::string_view word);
// A decimal number, optionally negative, or 0x hexadecimal.
std::optional<int64_t> ParseNumber(std::string_view word);
int64_t NumberIn(const Token& token, int64_t low, int64_t high, const Location& statement, const std::string& what);
// A quoted code, or a word of four letters, digits or $ @ ! ? _ that is not a number.
std::optional<FourCharCode> CodeOf(const Token& token);
FourCharCode RequireCode(const Token& token, const Location& statement, const std::string& what);

}  // namespace rescomp
