/*
 * Converts text between the program's 8-bit characters and the locale's encoding.
 * QlmTextLocaleRead sets both flags from the locale and must run before QlmTextLatin1Set, which
 * changes only the outgoing one. Output passes through QlmShown byte by byte; arguments are
 * decoded and checked one code point at a time, and a single malformed or unrepresentable one
 * refuses the whole argument.
 */
#include "text_out.h"

#include <clocale>
#include <cstdarg>
#include <langinfo.h>
#include <string>
#include <vector>

#include "machine/textconv.h"

namespace {

bool g_utf8Out = false;
bool g_utf8In = false;

bool LocaleIsUtf8() {
  const char* const before = std::setlocale(LC_CTYPE, nullptr);
  // Copied because the next setlocale call may overwrite the string that before points to.
  const std::string saved = before ? before : "C";
  bool utf8 = false;
  // nl_langinfo reports on the current locale, so it must be asked before the saved one is put
  // back.
  if (std::setlocale(LC_CTYPE, "") != nullptr) utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

// The length of the UTF-8 sequence a lead byte starts, its payload bits in
// *point; 0 for a byte that starts none.
int SequenceStart(uint8_t lead, uint32_t* point) {
  struct Lead {
    uint8_t mask, value;
    int length;
  };
  // The mask keeps the marker bits: 0xC3 & 0xE0 is 0xC0, so 0xC3 starts two bytes and carries the
  // payload 0x03.
  constexpr Lead kLeads[] = {{0x80, 0x00, 1}, {0xE0, 0xC0, 2}, {0xF0, 0xE0, 3}, {0xF8, 0xF0, 4}};
  for (const Lead& kind : kLeads) {
    if ((lead & kind.mask) == kind.value) {
      *point = lead & uint8_t(~kind.mask);
      return kind.length;
    }
  }
  return 0;
}

// The next code point of well-formed UTF-8 (no overlong form, no
// surrogate); false at a malformed sequence.
bool NextCodePoint(std::string_view text, size_t* at, uint32_t* point) {
  // Least code point by sequence length, to refuse overlong forms: C0 80 decodes to 0, below the
  // 0x80 that two bytes must reach.
  constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const int length = SequenceStart(uint8_t(text[*at]), point);
  if (length == 0 || *at + length > text.size()) return false;
  for (int i = 1; i < length; ++i) {
    const auto next = uint8_t(text[*at + i]);
    if ((next & 0xC0) != 0x80) return false;
    *point = (*point << 6) | (next & 0x3F);
  }
  if (*point < kLeast[length] || *point > 0x10FFFF || (*point >= 0xD800 && *point <= 0xDFFF)) return false;
  *at += length;
  return true;
}

}  // namespace

void QlmTextLocaleRead() {
  g_utf8In = LocaleIsUtf8();
  g_utf8Out = g_utf8In;
}

void QlmTextLatin1Set(bool latin1) { g_utf8Out = g_utf8In && !latin1; }

std::string QlmShown(std::string_view programText) {
  if (!g_utf8Out) return std::string(programText);
  std::string shown;
  shown.reserve(programText.size());
  for (const char c : programText) {
    char bytes[STR_UTF8_CHAR_MAX];
    shown.append(bytes, STR_CharToUtf8(uint8_t(c), bytes));
  }
  return shown;
}

bool QlmWrite(std::FILE* out, std::string_view programText) {
  const std::string shown = QlmShown(programText);
  return std::fwrite(shown.data(), 1, shown.size(), out) == shown.size();
}

void QlmPrintf(std::FILE* out, const char* format, ...) {
  std::va_list args, again;
  va_start(args, format);
  // The first vsnprintf, which only measures, uses up args; the second needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    QlmWrite(out, std::string_view(text.data(), size_t(length)));
  }
  va_end(again);
}

bool QlmProgramText(const std::string& argument, std::string* programText) {
  if (!g_utf8In) {
    *programText = argument;
    return true;
  }
  std::string converted;
  // NextCodePoint moves at past each sequence, and *programText is written only once everything
  // has converted.
  for (size_t at = 0; at < argument.size();) {
    uint32_t point = 0;
    if (!NextCodePoint(argument, &at, &point)) return false;
    const int16_t c = STR_CharFromCodePoint(point);
    if (c < 0) return false;
    converted += char(c);
  }
  *programText = converted;
  return true;
}

CLI::Validator QlmProgramTextArgument() {
  // CLI11 takes an empty return as success and any other as the error message; text is rewritten
  // in place.
  return CLI::Validator(
      [](std::string& text) {
        std::string converted;
        if (!QlmProgramText(text, &converted)) {
          return std::string("'" + text + "' has characters that the program's 8-bit text (Latin-1) cannot hold");
        }
        text = converted;
        return std::string();
      },
      "", "program text");
}
