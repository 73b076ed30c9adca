/*
 * Turns the values of one statement into a flat run of 32-bit layout tokens, each made of four
 * bytes with the first byte highest. CompileLayoutExpression looks at the first value and picks a
 * path: CompileRawForm translates token by token in source order, while the readable form is first
 * cut into pieces and then parsed by ReadableParser, which reorders infix into postfix. Both paths
 * write numbers through LayoutNumber after the ReadsAsOperator test, and both list the controls
 * they mention beside the tokens. A bad token throws at once, so callers get a whole expression or
 * none.
 */
#include "expression.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "vocabulary.h"

namespace rescomp {
namespace {

constexpr std::string_view kRawOperators = "+-*/%&|<>?:";
// Each of these splits a word of the readable form even without blanks around it.
constexpr std::string_view kMarks = "(),+-*/%&|<>?:";
constexpr uint32_t kMultipleOf = Fcc("#___");
// The upper half of a number token, 0x235F. kMultipleOf begins with the same two bytes, so the
// prefix alone does not prove a number.
constexpr uint32_t kNumberPrefix = (uint32_t('#') << 8) | '_';

// The operator's character goes in the top byte and three underscores fill the rest: '+' gives
// 0x2B5F5F5F, the bytes "+___".
uint32_t OperatorToken(char c) { return (uint32_t(uint8_t(c)) << 24) | 0x5F5F5F; }

// The reader tells a number from an operator by its third byte, the high
// byte of the value.
bool ReadsAsOperator(int64_t value) { return ((uint32_t(value) >> 8) & 0xFF) == '_'; }

// Reads exactly four bytes without checking the length, so callers test for size 4 first or pass a
// quoted code, which the lexer has already held to four bytes.
uint32_t CodeOfBytes(std::string_view four) { return BE_Read32(reinterpret_cast<const uint8_t*>(four.data())); }

// Drops the '#' and parses the rest, hexadecimal included. The range spans signed and unsigned
// 16-bit values, so #-1 and #65535 both become 0x235FFFFF.
uint32_t RawNumber(const Token& token, const Location& statement) {
  const Token number{TokenKind::Word, token.value.substr(1), token.line, token.column + 1};
  const int64_t value = NumberIn(number, INT16_MIN, UINT16_MAX, statement, "a layout number");
  // Refuses 24320 to 24575, which is 0x5F00 to 0x5FFF. No negative number in range has that high
  // byte.
  if (ReadsAsOperator(value)) {
    throw CompileError(TokenLocation(token, statement),
                       "a layout number cannot be " + number.value + ": its high byte would read as '_'");
  }
  return LayoutNumber(uint32_t(value));
}

LayoutExpression CompileRawForm(const std::vector<Token>& tokens, size_t first, const Location& statement) {
  LayoutExpression expression;
  for (size_t i = first; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const std::optional<FourCharCode> code = CodeOf(token);
    if (token.kind == TokenKind::Word && token.value.size() > 1 && token.value.front() == '#') {
      expression.tokens.push_back(RawNumber(token, statement));
    } else if (token.kind == TokenKind::Word && token.value.size() == 1 &&
               kRawOperators.find(token.value.front()) != std::string_view::npos) {
      expression.tokens.push_back(OperatorToken(token.value.front()));
    } else if (code && IsControlPairToken(*code)) {
      // Checked before the index moves on, so that tokens[++i] stays inside the vector.
      if (i + 1 == tokens.size()) {
        throw CompileError(TokenLocation(token, statement), QuoteCode(*code) + " needs the code of a control after it");
      }
      // The control's code is consumed here, so the loop does not see it again: a code that is
      // also a layout token still counts as a name in this place.
      const Token& target = tokens[++i];
      const uint32_t name = RequireCode(target, statement, "the control after " + QuoteCode(*code));
      expression.tokens.push_back(*code);
      expression.tokens.push_back(name);
      expression.controls.push_back(ControlReference{name, TokenLocation(target, statement)});
    } else if (code && IsExpressionToken(*code)) {
      expression.tokens.push_back(*code);
    } else {
      throw CompileError(TokenLocation(token, statement),
                         token.value + " is not a layout token (numbers are written #N, operators + - * / % & | < > ? :)");
    }
  }
  return expression;
}

// The readable form, cut into pieces: marks (parentheses, commas,
// operators), numbers, words (named tokens, functions, 'mult') and quoted
// codes.
enum class PieceKind { Mark, Number, Word, Code, End };

// For a Code piece, text holds the four decoded bytes, which need not be printable. The column is
// carried along because where knows only file and line.
struct Piece {
  PieceKind kind;
  std::string text;
  Location where;
  int column;
};

// Leaves out '?', which a bare code may hold elsewhere: here it is the ternary mark, so a code
// containing it has to be quoted.
bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' || c == '!';
}

// Makes an unprintable byte visible in a message, a zero byte as \x00 for example. The casts to
// unsigned keep bytes above 0x7F from giving isprint or kHex a negative value.
std::string Shown(char c) {
  if (std::isprint(static_cast<unsigned char>(c))) return std::string(1, c);
  constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("\\x") + kHex[uint8_t(c) >> 4] + kHex[uint8_t(c) & 15];
}

[[noreturn]] void FailAt(const Location& where, int column, const std::string& message) {
  throw CompileError(where, "column " + std::to_string(column) + ": " + message);
}

// The lexer splits words at blanks, quotes, braces and '#' but not at marks, so (0,Prvb+2) arrives
// as one word and leaves as seven pieces: ( 0 , Prvb + 2 ).
void CutWord(const Token& token, const Location& where, std::vector<Piece>& pieces) {
  const std::string& word = token.value;
  for (size_t at = 0; at < word.size();) {
    // Words carry no escapes, so an offset in the value is also an offset in the source line.
    const int column = token.column + int(at);
    const char c = word[at];
    if (kMarks.find(c) != std::string_view::npos) {
      pieces.push_back(Piece{PieceKind::Mark, std::string(1, c), where, column});
      ++at;
      continue;
    }
    if (!IsWordCharacter(c)) {
      std::string message = Shown(c);
      message.insert(0, 1, '\'');
      message.append("' cannot stand in a layout expression (numbers are written plain: 72, -1)");
      FailAt(where, column, message);
    }
    // The byte at this position is known to be a word character, so the run has at least one byte
    // and the outer loop advances.
    size_t end = at;
    while (end < word.size() && IsWordCharacter(word[end])) ++end;
    std::string text = word.substr(at, end - at);
    // Only a run made wholly of digits is a number. 0x10 therefore becomes a word here, although
    // the raw form reads #0x10 as 16.
    const bool digits = text.find_first_not_of("0123456789") == std::string::npos;
    pieces.push_back(Piece{digits ? PieceKind::Number : PieceKind::Word, std::move(text), where, column});
    at = end;
  }
}

// Flattens the tokens from first onward, keeping a quoted code as one piece even when it contains
// marks. The caller must pass at least one token, because the end position comes from the last
// one.
std::vector<Piece> CutIntoPieces(const std::vector<Token>& tokens, size_t first, const Location& statement) {
  std::vector<Piece> pieces;
  for (size_t i = first; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const Location where = TokenLocation(token, statement);
    if (token.kind == TokenKind::Word) {
      CutWord(token, where, pieces);
    } else if (token.kind == TokenKind::Code) {
      pieces.push_back(Piece{PieceKind::Code, token.value, where, token.column});
    } else {
      FailAt(where, token.column, (token.kind == TokenKind::Text ? "a text" : token.value) +
                                      " cannot stand in a layout expression");
    }
  }
  const Token& last = tokens.back();
  // The closing End piece lets the parser look at the next piece without a bounds check, and gives
  // errors about an early end a position.
  pieces.push_back(Piece{PieceKind::End, "", TokenLocation(last, statement), last.column + int(last.value.size())});
  return pieces;
}

// Binary operators by how loosely they bind, loosest first; the ternary
// binds more loosely still.
const std::array<std::array<std::string_view, 4>, 5> kBinaryLevels = {{
    {"|"},
    {"&"},
    {"<", ">"},
    {"+", "-"},
    {"*", "/", "%", "mult"},
}};

struct Anchor {
  std::string_view function;
  uint32_t token;
};

constexpr Anchor kAnchors[] = {
    {"right", Fcc("Rgt@")}, {"bottom", Fcc("Bot@")}, {"center", Fcc("Cen@")}, {"middle", Fcc("Mid@")}};

// Maps the readable name to its token, as in right to Rgt@; AnchorToken goes the other way, for
// error messages.
std::optional<uint32_t> AnchorFunction(std::string_view word) {
  for (const Anchor& anchor : kAnchors) {
    if (anchor.function == word) return anchor.token;
  }
  return std::nullopt;
}

std::optional<std::string_view> AnchorToken(uint32_t token) {
  for (const Anchor& anchor : kAnchors) {
    if (anchor.token == token) return anchor.function;
  }
  return std::nullopt;
}

// Recursive descent over the pieces, writing the postfix tokens as each
// operand and operator is complete.
class ReadableParser {
 public:
  explicit ReadableParser(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

  // Parses one or more values separated by commas. The comma emits nothing: the tokens of the
  // values simply follow one another. An empty list fails, since Value finds ) where an operand
  // should stand. The result is moved out, so a parser runs once.
  LayoutExpression Run() {
    Expect("(", "");
    for (;;) {
      Value();
      if (Accept(")")) break;
      if (!Accept(",")) Fail(Peek(), "expected , or ) after a value, not " + Describe(Peek()));
    }
    // The outer parentheses enclose the whole list, so (1) + 2 is refused here instead of being
    // read as a sum.
    if (Peek().kind != PieceKind::End) Fail(Peek(), "nothing may follow the closing ), not " + Describe(Peek()));
    return std::move(result_);
  }

 private:
  const Piece& Peek() const { return pieces_[at_]; }

  // The reference stays valid across later calls because pieces_ does not change while parsing.
  // End is returned but not stepped over, so at_ cannot run past the vector.
  const Piece& Take() {
    const Piece& piece = pieces_[at_];
    if (piece.kind != PieceKind::End) ++at_;
    return piece;
  }

  static bool IsMark(const Piece& piece, std::string_view mark) {
    return piece.kind == PieceKind::Mark && piece.text == mark;
  }

  bool Accept(std::string_view mark) {
    if (!IsMark(Peek(), mark)) return false;
    Take();
    return true;
  }

  void Expect(std::string_view mark, const std::string& purpose) {
    if (!Accept(mark)) Fail(Peek(), "expected " + std::string(mark) + purpose + ", not " + Describe(Peek()));
  }

  [[noreturn]] static void Fail(const Piece& piece, const std::string& message) {
    FailAt(piece.where, piece.column, message);
  }

  static std::string Describe(const Piece& piece) {
    if (piece.kind == PieceKind::End) return "the end of the line";
    if (piece.kind == PieceKind::Code) return QuoteCode(CodeOfBytes(piece.text));
    return "'" + piece.text + "'";
  }

  void Emit(uint32_t token) { result_.tokens.push_back(token); }

  // c ? a : b, right-associative: c a ? b :
  void Value() {
    // Every recursion of the grammar passes through Value, so this one counter bounds them all.
    // The outermost value has depth 1, and the 65th level is refused.
    if (++depth_ > kDeepestValue) Fail(Peek(), "the expression nests too deep");
    Binary(0);
    if (Accept("?")) {
      Value();
      Emit(OperatorToken('?'));
      Expect(":", " to go with ?");
      Value();
      Emit(OperatorToken(':'));
    }
    --depth_;
  }

  static std::optional<uint32_t> BinaryOperator(size_t level, const Piece& piece) {
    // A quoted 'mult' is a Code piece and so does not act as the operator.
    if (piece.kind != PieceKind::Mark && piece.kind != PieceKind::Word) return std::nullopt;
    for (const std::string_view op : kBinaryLevels[level]) {
      // The shorter levels are padded with empty views, which are skipped.
      if (!op.empty() && op == piece.text) return op == "mult" ? kMultipleOf : OperatorToken(op.front());
    }
    return std::nullopt;
  }

  // Reads operands from the next tighter level, then folds operators of its own level from left to
  // right. 1 + 2 * 3 gives 1 2 3 * +, because the right operand of + is read one level tighter and
  // takes the product with it; 8 - 3 - 2 gives 8 3 - 2 -, which groups as (8 - 3) - 2.
  void Binary(size_t level) {
    if (level == kBinaryLevels.size()) return Operand();
    Binary(level + 1);
    while (const std::optional<uint32_t> op = BinaryOperator(level, Peek())) {
      Take();
      Binary(level + 1);
      Emit(*op);
    }
  }

  void Operand() {
    const Piece& piece = Take();
    if (IsMark(piece, "(")) {
      Value();
      Expect(")", " to close the ( at column " + std::to_string(piece.column));
    } else if (IsMark(piece, "-")) {
      // The sign becomes part of the number token. Binary has already claimed a minus that follows
      // an operand, so 3 -1 is a subtraction, while 3 - -1 reaches this branch with its second
      // minus.
      const Piece& number = Take();
      if (number.kind != PieceKind::Number) {
        Fail(piece, "a minus sign before a value stands only before a number, not before " + Describe(number));
      }
      Emit(NumberToken(number, true));
    } else if (piece.kind == PieceKind::Number) {
      Emit(NumberToken(piece, false));
    } else if (piece.kind == PieceKind::Word) {
      Named(piece);
    } else {
      Fail(piece, "expected a value, not " + Describe(piece));
    }
  }

  static uint32_t NumberToken(const Piece& number, bool negative) {
    const std::string written = (negative ? "-" : "") + number.text;
    constexpr size_t kLongestInRange = 6;  // leading zeros aside, anything longer is far out of range
    const int64_t magnitude = number.text.size() <= kLongestInRange ? std::stoll(number.text) : INT32_MAX;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT16_MIN || value > INT16_MAX) Fail(number, "a number lies from -32768 to 32767, not " + written);
    if (ReadsAsOperator(value)) {
      Fail(number, "a layout number cannot be " + written + ": its high byte would read as '_'");
    }
    return LayoutNumber(uint32_t(value));
  }

  void Named(const Piece& word) {
    if (const std::optional<uint32_t> anchor = AnchorFunction(word.text)) {
      // Unlike an operator, an anchor goes before the tokens of its value: right(Prvb) gives Rgt@
      // Prvb.
      Emit(*anchor);
      Expect("(", " after " + word.text);
      Value();
      Expect(")", " to close " + word.text + "(");
      return;
    }
    const std::optional<uint32_t> code =
        word.text.size() == 4 ? std::optional<uint32_t>(CodeOfBytes(word.text)) : std::nullopt;
    if (code && IsControlPairToken(*code)) return ControlPair(word, *code);
    // Tested ahead of IsExpressionToken, so that a bare Rgt@ is answered with the spelling
    // right(value).
    if (code && AnchorToken(*code)) {
      Fail(word, "'" + word.text + "' is written as a function: " + std::string(*AnchorToken(*code)) + "(value)");
    }
    if (code && IsExpressionToken(*code)) return Emit(*code);
    Fail(word, "'" + word.text + "' is not a layout value");
  }

  // Accepts four digits too, since a control's code may look like a number: inside the parentheses
  // 1000 is a name. The raw form needs quotes for that.
  static std::optional<uint32_t> ControlCode(const Piece& piece) {
    if (piece.kind == PieceKind::Code) return CodeOfBytes(piece.text);
    if ((piece.kind == PieceKind::Word || piece.kind == PieceKind::Number) && piece.text.size() == 4) {
      return CodeOfBytes(piece.text);
    }
    return std::nullopt;
  }

  // Emits the pair's token and then the control's code, as the raw form does. Whether such a
  // control exists is settled by the record compiler once it has seen the whole record.
  void ControlPair(const Piece& pair, uint32_t token) {
    Expect("(", " after " + pair.text + ": " + pair.text + "(CODE)");
    const Piece& target = Take();
    const std::optional<uint32_t> name = ControlCode(target);
    if (!name) Fail(target, pair.text + " takes the four-character code of a control, not " + Describe(target));
    Emit(token);
    Emit(*name);
    result_.controls.push_back(ControlReference{*name, target.where});
    Expect(")", " to close " + pair.text + "(");
  }

  // Parentheses, anchors and ternaries recurse; a bound keeps a hostile line
  // from exhausting the stack.
  static constexpr int kDeepestValue = 64;

  std::vector<Piece> pieces_;
  size_t at_ = 0;
  int depth_ = 0;
  LayoutExpression result_;
};

// Word tokens hold at least one byte, so front() is valid. With no values at all the raw form is
// chosen and yields an empty expression.
bool IsReadableForm(const std::vector<Token>& tokens, size_t first) {
  return first < tokens.size() && tokens[first].kind == TokenKind::Word && tokens[first].value.front() == '(';
}

}  // namespace

LayoutExpression CompileLayoutExpression(const std::vector<Token>& tokens, size_t first, const Location& statement) {
  if (IsReadableForm(tokens, first)) return ReadableParser(CutIntoPieces(tokens, first, statement)).Run();
  return CompileRawForm(tokens, first, statement);
}

// Keeps the low 16 bits, so 72 gives 0x235F0048 and -1 gives 0x235FFFFF. The mask drops the rest
// without complaint, so range checks belong to the caller.
uint32_t LayoutNumber(uint32_t value) { return (kNumberPrefix << 16) | (value & 0xFFFF); }

bool IsLayoutNumber(uint32_t token) { return (token >> 16) == kNumberPrefix && ((token >> 8) & 0xFF) != '_'; }

}  // namespace rescomp
