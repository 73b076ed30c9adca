/*
 * Cuts source text into statements of tokens, and reads single tokens as numbers or codes for the
 * later stages. LexSource takes the text line by line, LexLine splits each line, and the quoted
 * readers decode escapes and convert the characters as they go, so a token's value already holds
 * the program's bytes. A statement can span several lines when texts are joined, which is why each
 * token keeps its own line and errors are placed through TokenLocation. Lexical errors throw at
 * the first bad byte.
 */
#include "lexer.h"

#include <cctype>

#include "text.h"

namespace rescomp {
namespace {

// The carriage return counts as a blank so that lines ending in CR LF lex like those ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A '#' ends a word even without a blank before it: a#5 gives the word a and the layout number #5,
// while in a#b the rest is a comment.
bool EndsWord(char c) { return IsBlank(c) || c == '"' || c == '\'' || c == '{' || c == '}' || c == '#'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// '#' followed by a digit or a minus sign starts a layout number (#72, #-1)
// when it begins a token; every other '#' outside quotes opens a comment.
bool StartsLayoutNumber(std::string_view line, size_t at) {
  return at + 1 < line.size() && (IsDigit(line[at + 1]) || line[at + 1] == '-');
}

// Returns -1 for anything else; ParseNumber relies on that to refuse bad digits in both bases.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects at just past the backslash and leaves it just past the escape.
char ReadEscape(std::string_view line, size_t& at, const Location& where) {
  if (at >= line.size()) throw CompileError(where, "escape at the end of the line");
  const char c = line[at++];
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '"':
    case '\'':
    case '\\':
      return c;
    case 'x': {
      // Each digit has its own bounds test, so an escape cut off by the end of the line is
      // reported and nothing is read beyond it. \x41 gives 4 * 16 + 1 = 65, the letter A.
      const int high = at < line.size() ? HexDigit(line[at]) : -1;
      const int low = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
      if (high < 0 || low < 0) throw CompileError(where, "\\x needs two hexadecimal digits");
      at += 2;
      return char(high * 16 + low);
    }
    default:
      throw CompileError(where, std::string("unknown escape \\") + c);
  }
}

// The bytes between the quote mark at line[at] and its partner; at ends
// past the closing mark. Escaped bytes are taken as they are, everything
// else is converted from UTF-8.
std::string ReadQuoted(std::string_view line, size_t& at, const Location& where) {
  const char quote = line[at++];
  std::string bytes;
  // Plain bytes wait here and are converted as a run, because a UTF-8 character may take several
  // bytes and cannot be converted one byte at a time.
  std::string pending;
  for (;;) {
    if (at >= line.size()) {
      throw CompileError(where, quote == '"' ? "text without its closing quote" : "code without its closing quote");
    }
    const char c = line[at++];
    if (c == quote) break;
    if (c != '\\') {
      pending += c;
      continue;
    }
    // The waiting run must be flushed before the escape is added, or the bytes would change order.
    bytes += ToProgramText(pending, where);
    pending.clear();
    bytes += ReadEscape(line, at, where);
  }
  return bytes + ToProgramText(pending, where);
}

// Counts bytes, not characters, so a column after non-ASCII text lies further right than it looks.
int ColumnOf(size_t at) { return int(at) + 1; }

Token ReadText(std::string_view line, size_t& at, const Location& where) {
  const int column = ColumnOf(at);
  std::string bytes = ReadQuoted(line, at, where);
  // Texts are written with a closing zero byte, so one inside would read as the end.
  if (bytes.find('\0') != std::string::npos) throw CompileError(where, "a text cannot hold a NUL byte");
  return Token{TokenKind::Text, std::move(bytes), where.line, column};
}

Token ReadCode(std::string_view line, size_t& at, const Location& where) {
  const int column = ColumnOf(at);
  std::string bytes = ReadQuoted(line, at, where);
  // The length is taken after decoding: '\x00\x00\x00\x01' is a valid code. CodeOf and the
  // expression parser read four bytes on the strength of this check.
  if (bytes.size() != 4) throw CompileError(where, "a code has four characters: '" + bytes + "'");
  return Token{TokenKind::Code, std::move(bytes), where.line, column};
}

std::vector<Token> LexLine(std::string_view line, const Location& where) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c)) {
      ++at;
    } else if (c == '#' && !StartsLayoutNumber(line, at)) {
      break;
    } else if (c == '{' || c == '}') {
      tokens.push_back(
          Token{c == '{' ? TokenKind::Open : TokenKind::Close, std::string(1, c), where.line, ColumnOf(at)});
      ++at;
    } else if (c == '"') {
      tokens.push_back(ReadText(line, at, where));
    } else if (c == '\'') {
      tokens.push_back(ReadCode(line, at, where));
    } else {
      // Starts one past the first byte, so the '#' of a layout number stays in its word although
      // '#' ends words, and the loop always advances.
      size_t end = at + 1;
      while (end < line.size() && !EndsWord(line[end])) ++end;
      tokens.push_back(Token{TokenKind::Word, std::string(line.substr(at, end - at)), where.line, ColumnOf(at)});
      at = end;
    }
  }
  return tokens;
}

bool IsCodeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '@' || c == '!' || c == '?' || c == '_';
}

}  // namespace

std::vector<Statement> LexSource(std::string_view source, const std::string& file) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would become the start of the first word.
  if (source.substr(0, kByteOrderMark.size()) == kByteOrderMark) source.remove_prefix(kByteOrderMark.size());
  std::vector<Statement> statements;
  int lineNumber = 0;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    const std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    // Counted before empty lines are skipped, so blank and comment lines still advance the number.
    const Location where{file, ++lineNumber};
    std::vector<Token> tokens = LexLine(line, where);
    if (tokens.empty()) continue;
    // No statement is stored without tokens, so back() is valid on the previous one. A blank or
    // comment line in between does not break the continuation.
    const bool continues = tokens.front().kind == TokenKind::Text && !statements.empty() &&
                           statements.back().tokens.back().kind == TokenKind::Text;
    if (continues) {
      std::vector<Token>& previous = statements.back().tokens;
      // The joined text keeps the line and column of its first part, while the tokens after it
      // keep their own. A line ending in "ab" followed by the line "cd" 5 ends up as "abcd" 5.
      previous.back().value += tokens.front().value;
      previous.insert(previous.end(), tokens.begin() + 1, tokens.end());
    } else {
      statements.push_back(Statement{std::move(tokens), where});
    }
  }
  return statements;
}

bool IsWord(const Token& token, std::string_view word) { return token.kind == TokenKind::Word && token.value == word; }

std::optional<int64_t> ParseNumber(std::string_view word) {
  const bool negative = !word.empty() && word.front() == '-';
  if (negative) word.remove_prefix(1);
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  // Ten digits, counted without sign and 0x, cover all 32-bit values in either base and cannot
  // overflow the 64-bit sum.
  if (word.empty() || word.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (const char c : word) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
  }
  return negative ? -value : value;
}

// Takes the line from the token, since a continued statement holds tokens from later lines than
// its own.
Location TokenLocation(const Token& token, const Location& statement) { return Location{statement.file, token.line}; }

// Both limits are inclusive. A quoted '1234' is a code, not a word, and is refused as a number.
int64_t NumberIn(const Token& token, int64_t low, int64_t high, const Location& statement, const std::string& what) {
  const Location where = TokenLocation(token, statement);
  const std::optional<int64_t> value = token.kind == TokenKind::Word ? ParseNumber(token.value) : std::nullopt;
  if (!value) throw CompileError(where, what + " must be a number, not " + token.value);
  if (*value < low || *value > high) {
    throw CompileError(where, what + " must lie from " + std::to_string(low) + " to " + std::to_string(high) +
                                  ", not " + token.value);
  }
  return *value;
}

std::optional<FourCharCode> CodeOf(const Token& token) {
  const std::string& v = token.value;
  if (token.kind == TokenKind::Code) return BE_Read32(reinterpret_cast<const uint8_t*>(v.data()));
  // Numbers win over bare codes: 1234 and 0x1F are not codes, but beef is, since without 0x its
  // letters are no digits. Quotes turn any four bytes into a code.
  if (token.kind != TokenKind::Word || v.size() != 4 || ParseNumber(v)) return std::nullopt;
  for (const char c : v) {
    if (!IsCodeCharacter(c)) return std::nullopt;
  }
  return BE_Read32(reinterpret_cast<const uint8_t*>(v.data()));
}

FourCharCode RequireCode(const Token& token, const Location& statement, const std::string& what) {
  const std::optional<FourCharCode> code = CodeOf(token);
  if (!code) throw CompileError(TokenLocation(token, statement), what + " must be a four-character code, not " + token.value);
  return *code;
}

}  // namespace rescomp
