#include "machine/strformat.h"

#include <algorithm>
#include <array>

#include "machine/strings.h"

namespace {

constexpr uint16_t kMostFill = 10;
// Any wider field pads the same, since the fill is capped; the cap keeps a
// long run of width digits in damaged data from overflowing.
constexpr uint16_t kWidestField = 255;
constexpr uint16_t kLongestCount = 0xFFFF;
// Values below this are small numbers, not four-character codes.
constexpr uint32_t kFirstCode = 4096;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Where the produced characters go: a buffer, or nowhere when only counting.
class Output {
 public:
  Output(char* out, uint16_t max)
      : out_(out), bounded_(out != nullptr || max != 0), limit_(bounded_ ? max : kLongestCount) {}

  bool Full() const { return count_ >= limit_; }

  void Put(char c) {
    if (Full()) return;
    if (out_) out_[count_] = c;
    ++count_;
  }

  void PutRepeated(char c, uint16_t times) {
    for (uint16_t i = 0; i < times; ++i) Put(c);
  }

  void PutRun(const char* first, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) Put(first[i]);
  }

  // A bounded result keeps its last place free of argument text.
  void PutText(const char* text) {
    uint16_t room = limit_ - count_;
    if (bounded_ && room > 0) --room;
    for (uint16_t i = 0; i < room && text[i] != '\0'; ++i) Put(text[i]);
  }

  uint16_t Finish() {
    if (out_) out_[count_] = '\0';
    return count_;
  }

 private:
  char* const out_;
  const bool bounded_;
  const uint16_t limit_;
  uint16_t count_ = 0;
};

// Hands out the arguments in order; past the end, and for the wrong kind,
// the neutral value of the kind asked for.
class ArgumentList {
 public:
  ArgumentList(const StrArg* args, size_t count) : args_(args), count_(args ? count : 0) {}

  uint32_t NextNumber() {
    const StrArg* arg = Next();
    return arg && arg->kind == StrArg::NUMBER ? arg->number : 0;
  }

  const char* NextText() {
    const StrArg* arg = Next();
    return arg && arg->kind == StrArg::TEXT && arg->text ? arg->text : "";
  }

 private:
  const StrArg* Next() { return next_ < count_ ? &args_[next_++] : nullptr; }

  const StrArg* const args_;
  const size_t count_;
  size_t next_ = 0;
};

enum class Conversion { PERCENT, TEXT, CODE, CHARACTER, DECIMAL, SHORT_DECIMAL, HEX, SHORT_HEX };

struct Directive {
  bool zeroFill = false;
  uint16_t width = 0;
  Conversion conversion = Conversion::PERCENT;
};

struct DirectiveName {
  char letter;
  char second;  // '\0' for a one-letter name
  Conversion conversion;
};

constexpr DirectiveName kDirectiveNames[] = {
    {'%', '\0', Conversion::PERCENT},      {'s', '\0', Conversion::TEXT},
    {'t', '\0', Conversion::CODE},         {'c', '\0', Conversion::CHARACTER},
    {'d', '\0', Conversion::DECIMAL},      {'l', 'd', Conversion::DECIMAL},
    {'h', 'd', Conversion::SHORT_DECIMAL}, {'l', 'x', Conversion::HEX},
    {'h', 'x', Conversion::SHORT_HEX},
};

bool IsWidthDigit(char c) { return c >= '1' && c <= '9'; }

// Reads what follows a %. Returns the first character behind the directive,
// or null when the text there is not a directive.
const char* ParseDirective(const char* p, Directive& directive) {
  if (p[0] == '0' && IsWidthDigit(p[1])) {
    directive.zeroFill = true;
    ++p;
  }
  for (; IsWidthDigit(*p); ++p) {
    directive.width = std::min<uint16_t>(directive.width * 10 + (*p - '0'), kWidestField);
  }
  for (const DirectiveName& name : kDirectiveNames) {
    if (p[0] == name.letter && (name.second == '\0' || p[1] == name.second)) {
      directive.conversion = name.conversion;
      return p + (name.second == '\0' ? 1 : 2);
    }
  }
  return nullptr;
}

void PutCode(Output& output, uint32_t code) {
  if (code < kFirstCode) {
    output.Put('$');
    for (int shift = 8; shift >= 0; shift -= 4) output.Put(kHexDigits[(code >> shift) & 0xF]);
    return;
  }
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>(code >> shift);
    output.Put(c != '\0' ? c : ' ');
  }
}

// digits is the number's text, with its - if it has one.
void PutNumber(Output& output, const Directive& directive, const char* digits, uint16_t length) {
  const uint16_t fill =
      directive.width > length ? std::min<uint16_t>(directive.width - length, kMostFill) : 0;
  if (directive.zeroFill && digits[0] == '-') {
    output.Put('-');
    ++digits;
    --length;
  }
  output.PutRepeated(directive.zeroFill ? '0' : ' ', fill);
  output.PutRun(digits, length);
}

// Room for the longest number text, "-2147483648", and its NUL.
using NumberText = std::array<char, 12>;

uint16_t WriteNumber(Conversion conversion, uint32_t value, NumberText& text) {
  const auto shortValue = static_cast<int16_t>(value);
  switch (conversion) {
    case Conversion::DECIMAL:
      return STR_FromLong(text.data(), static_cast<int32_t>(value));
    case Conversion::SHORT_DECIMAL:
      return STR_FromLong(text.data(), shortValue);
    case Conversion::HEX:
      return STR_FromHex(text.data(), value);
    case Conversion::SHORT_HEX:
    default:
      return STR_FromHex(text.data(), static_cast<uint32_t>(int32_t{shortValue}));
  }
}

void PutDirective(Output& output, const Directive& directive, ArgumentList& args) {
  switch (directive.conversion) {
    case Conversion::PERCENT:
      output.Put('%');
      return;
    case Conversion::TEXT:
      output.PutText(args.NextText());
      return;
    case Conversion::CODE:
      PutCode(output, args.NextNumber());
      return;
    case Conversion::CHARACTER:
      output.Put(static_cast<char>(args.NextNumber()));
      return;
    default: {
      NumberText text;
      const uint16_t length = WriteNumber(directive.conversion, args.NextNumber(), text);
      PutNumber(output, directive, text.data(), length);
    }
  }
}

void FormatInto(Output& output, const char* format, ArgumentList& args) {
  const char* p = format;
  while (*p != '\0' && !output.Full()) {
    Directive directive;
    const char* behind = *p == '%' ? ParseDirective(p + 1, directive) : nullptr;
    if (behind) {
      PutDirective(output, directive, args);
      p = behind;
    } else {
      output.Put(*p++);
    }
  }
}

}  // namespace

uint16_t STR_FormatArgs(char* out, uint16_t max, const char* format, const StrArg* args,
                        size_t count) {
  Output output(out, max);
  if (format) {
    ArgumentList list(args, count);
    FormatInto(output, format, list);
  }
  return output.Finish();
}
