/*
 * Compiles the statements of one tagged record into the bytes of its body. RecordCompiler walks
 * the statements by index: CompileElements, CompileElement and CompileBlock call one another for
 * nested blocks, and each returns where the walk goes on, while the tag's shape decides which
 * values are allowed and how they are written. Names met on the way are noted, some in the
 * Resource and some in the compiler itself. References to controls are checked after the walk,
 * because a control may be defined later than its first use.
 */
#include "records.h"

#include <algorithm>

#include "vocabulary.h"

namespace rescomp {
namespace {

// Bounds the recursion of CompileElements: 32 blocks may stand inside one another, and the 33rd is
// refused.
constexpr int kDeepestBlock = 32;
constexpr FourCharCode kNameTag = Fcc("Tagg");
constexpr FourCharCode kNumberTag = Fcc("Iden");
constexpr FourCharCode kListTrigger = Fcc("Lstg");
constexpr FourCharCode kKeyMapping = Fcc("Kmtg");

// Elements whose code names another resource, and that resource's type.
struct ResourceReference {
  FourCharCode tag;
  FourCharCode type;
};

constexpr ResourceReference kResourceReferences[] = {
    {Fcc("Mntg"), Fcc("MBAR")}, {Fcc("Hptg"), Fcc("tSTR")}, {Fcc("Imag"), Fcc("BMAP")},
    {Fcc("Goto"), Fcc("FORM")}, {Fcc("Popu"), Fcc("FORM")},
};

// Values up to 0xFFFF in a code element are numbers (a list number, a
// button index), never names.
bool IsName(uint32_t value) { return value > 0xFFFF; }

// The added 0x makes ParseNumber read the pair as hexadecimal, so 10 means 16. A word such as -1
// fails, because the sign then stands after the prefix.
bool IsHexByte(const Token& token) {
  return token.kind == TokenKind::Word && token.value.size() == 2 && ParseNumber("0x" + token.value).has_value();
}

// True when nothing is left from first on, so a data element may hold no bytes. first must not
// exceed the number of tokens.
bool AllHexBytes(const std::vector<Token>& tokens, size_t first) {
  return std::all_of(tokens.begin() + first, tokens.end(), IsHexByte);
}

// A use of a control's 'Tagg' within the record.
struct ControlUse {
  uint32_t name;
  Location where;
};

class RecordCompiler {
 public:
  RecordCompiler(const std::vector<Statement>& body, Resource& resource) : body_(body), resource_(resource) {}

  void Run() {
    // The record is itself a sized element under the resource's type, closed once all its elements
    // are written.
    const size_t record = out_.OpenSized(resource_.type);
    const size_t stop = CompileElements(0, 0);
    // At depth 0 the walk stops early only at a '}', so stopping before the end means that no
    // block was open.
    if (stop < body_.size()) throw CompileError(body_[stop].where, "} without {");
    out_.CloseSized(record);
    // A list trigger that names no control is an error, whereas a layout reference to one gives
    // only a warning.
    for (const ControlUse& use : listUses_) {
      if (!IsControl(use.name)) throw CompileError(use.where, NoControlNamed(use.name));
    }
    for (const ControlUse& use : layoutUses_) {
      if (!IsControl(use.name)) {
        resource_.warnings.push_back(Warning{use.where, NoControlNamed(use.name) + "; the layout skips the reference"});
      }
    }
    // Set last, so a record that throws leaves the body untouched, though names may already have
    // been added to the resource.
    resource_.body = out_.Take();
  }

 private:
  // The elements from body_[at] up to the '}' that closes a block of this
  // depth; returns the index of that '}', or the end of the body.
  size_t CompileElements(size_t at, int depth) {
    while (at < body_.size()) {
      const Statement& statement = body_[at];
      if (statement.tokens.front().kind == TokenKind::Close) {
        if (statement.tokens.size() > 1) throw CompileError(statement.where, "} stands alone on its line");
        return at;
      }
      at = CompileElement(at, depth);
    }
    return at;
  }

  // One element starting at body_[at]; returns the index of the statement after it.
  size_t CompileElement(size_t at, int depth) {
    const Statement& statement = body_[at];
    const Location& where = statement.where;
    const std::vector<Token>& tokens = statement.tokens;
    const FourCharCode tag = RequireCode(tokens.front(), where, "an element's tag");
    // Counts the tokens after the tag. The tests below look at it first, so tokens[1] is read only
    // when it exists.
    const size_t values = tokens.size() - 1;
    switch (ShapeOf(tag)) {
      case Shape::Block:
        if (values != 1 || tokens[1].kind != TokenKind::Open) {
          throw CompileError(where, QuoteCode(tag) + " is a block: its line is " + QuoteCode(tag) + " {");
        }
        return CompileBlock(at, tag, depth);
      case Shape::Data:
        if (values == 0 || !IsWord(tokens[1], "bytes") || !AllHexBytes(tokens, 2)) {
          throw CompileError(where, QuoteCode(tag) + " holds raw data: bytes and two-digit hexadecimal bytes");
        }
        // Returns directly because data can run over several statements; the shapes that break out
        // of the switch take exactly one.
        return CompileData(at, tag);
      case Shape::Text:
        if (values != 1 || tokens[1].kind != TokenKind::Text) {
          throw CompileError(where, "a 'Text' element holds one text");
        }
        WriteTextElement(out_, tokens[1].value);
        break;
      case Shape::Code:
        if (values != 1) throw CompileError(where, QuoteCode(tag) + " is a code element: it takes one code or number");
        CompileCode(tag, tokens[1], where, depth);
        break;
      case Shape::Expression:
        if (values == 0) throw CompileError(where, QuoteCode(tag) + " is a layout expression: it needs a value");
        CompileExpression(tag, statement, depth);
        break;
      case Shape::Flag:
        if (values != 0) throw CompileError(where, QuoteCode(tag) + " is a flag: it takes no value");
        out_.U32(tag);
        break;
    }
    return at + 1;
  }

  size_t CompileBlock(size_t at, FourCharCode tag, int depth) {
    if (depth + 1 > kDeepestBlock) throw CompileError(body_[at].where, "blocks nested too deep");
    const size_t opened = out_.OpenSized(tag);
    const size_t close = CompileElements(at + 1, depth + 1);
    // CompileElements returns the index of a '}' or the size of the body, and the size means the
    // block was never closed.
    if (close == body_.size()) throw CompileError(body_[at].where, QuoteCode(tag) + " block without its closing }");
    out_.CloseSized(opened);
    return close + 1;
  }

  // The bytes of the data statement and of the lines of bytes after it.
  size_t CompileData(size_t at, FourCharCode tag) {
    const size_t opened = out_.OpenSized(tag);
    // On the first line the tag and the word bytes are skipped, on later lines nothing is. A line
    // belongs to the data only if every token is a two-digit byte, so the next element ends the
    // run, its tag having four characters.
    for (size_t first = 2; at < body_.size() && AllHexBytes(body_[at].tokens, first); first = 0, ++at) {
      const std::vector<Token>& tokens = body_[at].tokens;
      for (size_t i = first; i < tokens.size(); ++i) out_.U8(uint32_t(*ParseNumber("0x" + tokens[i].value)));
    }
    // Padding is added before the element is closed, so it falls inside the sized range.
    out_.PadTo4();
    out_.CloseSized(opened);
    return at;
  }

  void CompileCode(FourCharCode tag, const Token& token, const Location& statement, int depth) {
    const Location where = TokenLocation(token, statement);
    uint32_t value = 0;
    // A value that reads as a code is taken as one, and only the rest goes to NumberIn. The range
    // covers signed and unsigned 32-bit numbers, so -1 and 0xFFFFFFFF are written alike.
    if (const std::optional<FourCharCode> code = CodeOf(token)) {
      value = *code;
    } else {
      value = uint32_t(NumberIn(token, INT32_MIN, UINT32_MAX, statement, "the value of " + QuoteCode(tag)));
    }
    out_.U32(tag);
    out_.U32(value);
    NoteName(tag, value, where, depth);
  }

  // Sorts a value by its tag and depth. A 'Tagg' at the top level names the record itself, and one
  // inside a block names a control.
  void NoteName(FourCharCode tag, uint32_t value, const Location& where, int depth) {
    if (tag == kNameTag && depth == 0) {
      CheckOwnName(value, where);
    } else if (tag == kNameTag) {
      controlNames_.push_back(value);
    } else if (tag == kListTrigger && IsName(value)) {
      listUses_.push_back(ControlUse{value, where});
    } else if (tag == kKeyMapping && IsName(value)) {
      resource_.keySets.push_back(KeySetUse{value, where});
    }
    // Notes a use under the type the tag points to: 'Goto' with the code Main is a use of the FORM
    // named Main, while 'Goto' 1000 is a plain number and notes nothing.
    for (const ResourceReference& reference : kResourceReferences) {
      if (reference.tag == tag && IsName(value)) resource_.uses.push_back(NameUse{reference.type, value, where});
    }
  }

  void CheckOwnName(uint32_t value, const Location& where) {
    if (!resource_.name) {
      throw CompileError(where, "'Tagg' " + QuoteCode(value) + " names the record, but the resource has no name");
    }
    if (*resource_.name != value) {
      throw CompileError(where, "'Tagg' " + QuoteCode(value) + " differs from the resource's name " +
                                    QuoteCode(*resource_.name));
    }
  }

  void CompileExpression(FourCharCode tag, const Statement& statement, int depth) {
    const LayoutExpression expression = CompileLayoutExpression(statement.tokens, 1, statement.where);
    // Taken before the tag is written, so that the slot below can be counted from the element's
    // start.
    const size_t start = out_.Size();
    out_.U32(tag);
    for (const uint32_t token : expression.tokens) out_.U32(token);
    for (const ControlReference& reference : expression.controls) {
      layoutUses_.push_back(ControlUse{reference.name, reference.where});
    }
    const bool isNumberElement = expression.tokens.size() == 1 && IsLayoutNumber(expression.tokens.front());
    if (tag == kNumberTag && depth == 0 && isNumberElement) {
      // The tag takes four bytes and the prefix "#_" two, so the 16-bit number begins at offset 6.
      // For an element starting at 12 the slot is 18. A longer expression has no single number to
      // point at and gets no slot.
      resource_.idSlots.push_back(IdSlot{start + 6, true, statement.where});
    }
  }

  bool IsControl(uint32_t name) const {
    return std::find(controlNames_.begin(), controlNames_.end(), name) != controlNames_.end();
  }

  static std::string NoControlNamed(uint32_t name) {
    return "no control of this record has the 'Tagg' " + QuoteCode(name);
  }

  const std::vector<Statement>& body_;
  Resource& resource_;
  ByteWriter out_;
  // Filled from 'Tagg' elements inside blocks as the walk meets them, so it is complete only after
  // CompileElements returns in Run.
  std::vector<uint32_t> controlNames_;
  std::vector<ControlUse> listUses_;
  std::vector<ControlUse> layoutUses_;
};

}  // namespace

void CompileTaggedRecord(const std::vector<Statement>& body, Resource& resource) {
  RecordCompiler(body, resource).Run();
}

// Writes the same eight bytes as an expression element holding one number. LayoutNumber keeps only
// the low 16 bits of the value.
void WriteNumberElement(ByteWriter& out, FourCharCode tag, uint32_t value) {
  out.U32(tag);
  out.U32(LayoutNumber(value));
}

// The zero byte is written even when the length is already a multiple of four. From an aligned
// start, "abc" fills four bytes with it, while "abcd" needs five and is padded to eight.
void WriteTextElement(ByteWriter& out, const std::string& text) {
  out.U32(kTextTag);
  out.Append(text);
  out.U8(0);
  out.PadTo4();
}

}  // namespace rescomp
