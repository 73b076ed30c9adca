/*
 * Reads the key mapping text afresh on every lookup; nothing parsed is kept between calls.
 * ForEachLine cuts the text at its line ends, ParseLine turns each piece into a Line or refuses
 * it, and a visitor sees the well-formed ones until it returns false. The lookups and the
 * comparison of a file with the built-in text all go through that one scan, so they agree on which
 * lines count.
 */
#include "gui/input/keymap.h"

#include <optional>

namespace {

// Places of the fields in a line.
constexpr size_t kSetAt = 4;
// In "KEY@ABCD:MENU=0018,0000" the set fills places 4 to 7, the colon is at 8, MENU at 9 to 12,
// '=' at 13, 0018 at 14 to 17, the comma at 18 and 0000 at 19 to 22.
constexpr size_t kColonAt = 8;
constexpr size_t kActionAt = 9;
constexpr size_t kEqualsAt = 13;
constexpr size_t kKeyAt = 14;
constexpr size_t kKeyModifiersCommaAt = 18;
constexpr size_t kKeyModifiersAt = 19;
constexpr size_t kFieldLength = 4;
constexpr uint32_t kLargestCharacter = 255;
constexpr size_t kMostCodeDigits = 3;

enum class LineKind { kSet, kAction, kMap, kKey };

// Names and characters share one number without clashing: four printable characters give at least
// 0x20202020, far above 255.
struct MapKey {
  uint32_t value;  // a four-character name, or a character 1 to 255
  bool wildcard;   // the name's fourth character is '*': only the first three count
  bool operator==(const MapKey&) const = default;
};

// Fields that the line's kind does not use stay zero.
struct Line {
  LineKind kind;
  FourCharCode set = 0, action = 0;
  MapKey key{};             // MAP@
  uint32_t virtualKey = 0;  // KEY@
  uint32_t modifiers = 0;   // KEY@
};

bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

// The first character lands in the highest byte: "MENU" gives 0x4D454E55. The length is checked
// before any character is read.
std::optional<FourCharCode> Field(std::string_view line, size_t at) {
  if (line.size() < at + kFieldLength) return std::nullopt;
  FourCharCode code = 0;
  for (size_t i = at; i < at + kFieldLength; ++i) {
    if (!IsPrintable(line[i])) return std::nullopt;
    code = (code << 8) | uint8_t(line[i]);
  }
  return code;
}

// Callers ask for four digits at most, so the value cannot overflow.
std::optional<uint32_t> Digits(std::string_view line, size_t at, size_t count) {
  if (line.size() < at + count) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
    value = value * 10 + uint32_t(line[i] - '0');
  }
  return value;
}

bool IsDigit(std::string_view text, size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

// The key of a MAP@ line.
std::optional<MapKey> ParseKey(std::string_view line) {
  // substr throws when its start lies past the end; the bound gives an empty key instead.
  const std::string_view key = line.substr(std::min(kKeyAt, line.size()));
  // Tested before the decimal form, which also starts with '$'. Whatever follows the character is
  // ignored.
  if (key.size() >= 3 && key[0] == '$' && key[1] == '(') {
    const auto character = uint8_t(key[2]);
    if (character == 0) return std::nullopt;
    return MapKey{character, false};
  }
  // A key starting with '$' never falls through to the name form: "$RAW" has no digit and is
  // refused.
  if (!key.empty() && key[0] == '$') {
    size_t digits = 0;
    while (digits < kMostCodeDigits && IsDigit(key, 1 + digits)) ++digits;
    // A fourth digit refuses the line rather than being cut off: "$065" is 65, "$0065" nothing.
    if (digits == 0 || IsDigit(key, 1 + digits)) return std::nullopt;
    const uint32_t code = *Digits(key, 1, digits);
    if (code == 0 || code > kLargestCharacter) return std::nullopt;
    return MapKey{code, false};
  }
  const std::optional<FourCharCode> name = Field(line, kKeyAt);
  if (!name) return std::nullopt;
  return MapKey{*name, (*name & 0xFF) == '*'};
}

// Needs out->kind set beforehand. On false, out may be partly filled, and ParseLine discards it.
bool ParseMapping(std::string_view line, Line* out) {
  const std::optional<FourCharCode> action = Field(line, kActionAt);
  if (!action || line.size() <= kEqualsAt || line[kEqualsAt] != '=') return false;
  out->action = *action;
  if (out->kind == LineKind::kKey) {
    const std::optional<uint32_t> key = Digits(line, kKeyAt, kFieldLength);
    const std::optional<uint32_t> modifiers = Digits(line, kKeyModifiersAt, kFieldLength);
    // The comma's place is read only once the modifiers behind it have parsed, which proves the
    // line long enough.
    if (!key || !modifiers || line[kKeyModifiersCommaAt] != ',') return false;
    out->virtualKey = *key;
    out->modifiers = *modifiers;
    return true;
  }
  const auto key = ParseKey(line);
  if (!key) return false;
  out->key = *key;
  return true;
}

std::optional<Line> ParseLine(std::string_view line) {
  Line parsed{};
  if (line.starts_with("LOC:")) {
    parsed.kind = LineKind::kSet;
  } else if (line.starts_with("ACT@")) {
    parsed.kind = LineKind::kAction;
  } else if (line.starts_with("MAP@")) {
    parsed.kind = LineKind::kMap;
  } else if (line.starts_with("KEY@")) {
    parsed.kind = LineKind::kKey;
  } else {
    return std::nullopt;
  }
  const std::optional<FourCharCode> set = Field(line, kSetAt);
  if (!set) return std::nullopt;
  parsed.set = *set;
  // A set declaration ends here, before the colon is asked for.
  if (parsed.kind == LineKind::kSet) return parsed;
  if (line.size() <= kColonAt || line[kColonAt] != ':') return std::nullopt;
  if (parsed.kind == LineKind::kAction) {
    const std::optional<FourCharCode> action = Field(line, kActionAt);
    if (!action) return std::nullopt;
    parsed.action = *action;
    return parsed;
  }
  if (!ParseMapping(line, &parsed)) return std::nullopt;
  return parsed;
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Calls visit(line, offset of the line in text) for each well-formed line,
// in order, until visit returns false.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    if (const std::optional<Line> line = ParseLine(text.substr(start, end - start))) {
      if (!visit(*line, start)) return;
    }
    // CR LF leaves an empty piece between the two, which ParseLine refuses.
    start = end + 1;
  }
}

bool Matches(const MapKey& key, uint32_t name) {
  if (!key.wildcard) return key.value == name;
  // Dropping the low byte ignores the fourth character: "PUP*" and "PUP " both leave 0x505550. A
  // plain character never meets a wildcard.
  return name > kLargestCharacter && (name >> 8) == (key.value >> 8);
}

// The action of the first MAP@ line of the set that matches name with or
// without a wildcard, as asked.
std::optional<FourCharCode> FirstMapping(std::string_view text, FourCharCode set, uint32_t name, bool wildcard) {
  std::optional<FourCharCode> found;
  ForEachLine(text, [&](const Line& line, size_t) {
    if (line.kind == LineKind::kMap && line.set == set && line.key.wildcard == wildcard && Matches(line.key, name)) {
      found = line.action;
    }
    // Tests whether a line was found, not its action, so a NULL line ends the search too.
    return !found;
  });
  return found;
}

bool HasLine(std::string_view file, const Line& wanted) {
  bool found = false;
  ForEachLine(file, [&](const Line& line, size_t) {
    if (wanted.kind == LineKind::kAction) {
      found = line.kind == LineKind::kAction && line.set == wanted.set && line.action == wanted.action;
    } else {
      // The set is left out on purpose: a key mapped in any set counts. A wildcard is matched only
      // by the same wildcard, not by names it would cover.
      found = line.kind == LineKind::kMap && line.key == wanted.key;
    }
    return !found;
  });
  return found;
}

// Whether the file holds every action the built-in text declares and a
// mapping of every key the built-in text maps: only well-formed lines
// count, so that a file whose line ends were lost is not taken for one.
bool Covers(std::string_view builtIn, std::string_view file) {
  bool covered = true;
  ForEachLine(builtIn, [&](const Line& line, size_t) {
    // LOC: and KEY@ lines are not asked for, so a file lacking them can still be taken whole.
    if (line.kind == LineKind::kAction || line.kind == LineKind::kMap) covered = HasLine(file, line);
    return covered;
  });
  return covered;
}

// Unlike HasLine, this compares the set as well, since the action found replaces that of one
// particular line.
std::optional<FourCharCode> FileAction(std::string_view file, const Line& builtInLine) {
  std::optional<FourCharCode> found;
  ForEachLine(file, [&](const Line& line, size_t) {
    if (line.kind == LineKind::kMap && line.set == builtInLine.set && line.key == builtInLine.key) found = line.action;
    return !found;
  });
  return found;
}

// The reverse of Field. The four places must already exist in the text, as they do in any line
// that ParseLine accepted.
void PutCode(std::string* text, size_t at, FourCharCode code) {
  for (size_t i = 0; i < kFieldLength; ++i) (*text)[at + i] = char(code >> (8 * (kFieldLength - 1 - i)));
}

}  // namespace

bool KEYMAP_FindKey(std::string_view text, FourCharCode set, uint32_t virtualKey, uint32_t modifiers,
                    FourCharCode* name) {
  std::optional<FourCharCode> found;
  ForEachLine(text, [&](const Line& line, size_t) {
    if (line.kind == LineKind::kKey && line.set == set && line.virtualKey == virtualKey &&
        line.modifiers == modifiers) {
      found = line.action;
    }
    return !found;
  });
  // NULL is judged after the search, so a first line saying NULL hides later ones for the same
  // key. The output is then left untouched.
  if (!found || *found == KEYMAP_NULL) return false;
  *name = *found;
  return true;
}

bool KEYMAP_FindAction(std::string_view text, FourCharCode set, uint32_t name, FourCharCode* action) {
  std::optional<FourCharCode> found = FirstMapping(text, set, name, false);
  // Wildcards are tried only when no exact line exists. An exact NULL therefore switches off a key
  // that a wildcard would map.
  if (!found) found = FirstMapping(text, set, name, true);
  if (!found || *found == KEYMAP_NULL) return false;
  *action = *found;
  return true;
}

std::string KEYMAP_Choose(std::string_view builtIn, std::string_view file) {
  if (file.empty()) return std::string(builtIn);
  if (Covers(builtIn, file)) return std::string(file);
  std::string merged(builtIn);
  // The scan runs over builtIn while merged is changed. Each action is overwritten by four
  // characters, so the lengths stay equal and the offsets hold for both.
  ForEachLine(builtIn, [&](const Line& line, size_t offset) {
    if (line.kind != LineKind::kMap) return true;
    // A NULL in the file is copied like any other action, which lets a partial file switch a key
    // off.
    if (const std::optional<FourCharCode> action = FileAction(file, line))
      PutCode(&merged, offset + kActionAt, *action);
    return true;
  });
  return merged;
}
