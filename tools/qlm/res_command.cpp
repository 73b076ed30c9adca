/*
 * Reads the resource stream of a program file: it lists the directory, prints one resource decoded
 * by its type, or runs an alert and prints the answer. QlmResCommandAdd stores the chosen command
 * in *run. The command checks the arguments it has to parse, starts a library session on the
 * program through Open and then works through the RES calls. A Held is created after the session,
 * so it is released before the session ends. Decoders print what they can read and report damage
 * with a message and QLM_EXIT_DAMAGED.
 */
#include "res_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "file/alert.h"
#include "file/resource.h"
#include "file/tagged.h"
#include "session.h"

namespace {

constexpr FourCharCode kAlertType = FCC("ALRT");
constexpr FourCharCode kVersionType = FCC("tver");
constexpr FourCharCode kBuildStampType = FCC("DATE");
// CodeValueText prints values up to this as numbers and larger ones as names. The two cannot meet:
// four printable characters fill all four bytes, so a name is always above 0xFFFF.
constexpr uint32_t kLargestId = 0xFFFF;

struct ResArguments {
  std::string program;
  std::string type;
  std::string idOrName;
  std::vector<std::string> alertArguments;
  std::vector<std::string> answers;
};

// A held resource, given back when it goes out of scope.
class Held {
 public:
  Held(FourCharCode type, uint32_t idOrName) : bytes_(RES_Get(&ref_, type, idOrName)) {}
  ~Held() { RES_Release(&ref_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  // Null when the resource was not found; callers test this before they use the bytes or the size.
  const uint8_t* bytes() const { return bytes_; }
  uint32_t size() const { return RES_Size(ref_); }

 private:
  // Must stay declared before bytes_. Members are initialized in this order, so RES_Get fills a
  // ref_ that is already null; the other way round, the initializer would wipe the reference and
  // it would never be released.
  ResRef ref_ = nullptr;
  const uint8_t* bytes_;
};

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "qlm: %s\n", message.c_str());
  return status;
}

bool ParseNumber(const std::string& text, uint32_t* out) {
  // "0x1F" gives 31 and "31" gives 31. "0x" alone is read as decimal and fails at the x; a minus
  // sign, trailing characters or a value above 32 bits fail too. *out can change even on failure,
  // as "12ab" stores 12 before it is refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, *out, hex ? 16 : 10);
  return first != last && error == std::errc() && end == last;
}

// A number (decimal or 0x hexadecimal) is an id, four characters a name.
bool ParseIdOrName(const std::string& text, uint32_t* out) {
  // The number is tried first, so "1234" is the id 1234 and not a name of four digits.
  return ParseNumber(text, out) || QlmCodeParse(text, out);
}

// An alert argument: a number when the whole text is one, else the text.
StrArg ArgumentOf(const std::string& text) {
  int64_t value = 0;
  const char* last = text.data() + text.size();
  // Signed decimals are settled here, so "-5" becomes a number. "0x10" stops at the x and is left
  // to ParseNumber, which makes it 16. A decimal too large for 64 bits fails both and stays text.
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (!text.empty() && error == std::errc() && end == last) return StrArg(value);
  uint32_t number = 0;
  return ParseNumber(text, &number) ? StrArg(number) : StrArg(text.c_str());
}

// The resource's name, or "-" for one without.
std::string NameText(FourCharCode type, uint32_t id) {
  const uint32_t name = RES_NameOf(type, id);
  return name == id ? "-" : QlmCodeText(name);
}

std::string CodeValueText(uint32_t value) {
  return value <= kLargestId ? std::to_string(value) : "'" + QlmCodeText(value) + "'";
}

std::string Escaped(const char* text) {
  std::string out = "\"";
  // Runs to the terminating zero, so the text must have one. The casts to uint8_t below matter
  // where char is signed: a byte 0xE9 would otherwise be negative and print with leading FF digits
  // instead of as \xE9.
  for (const char* c = text; *c; ++c) {
    switch (*c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (uint8_t(*c) >= 0x20 && uint8_t(*c) < 0x7F) {
          out += *c;
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", uint8_t(*c));
          out += hex;
        }
    }
  }
  return out + "\"";
}

void PrintHex(const uint8_t* bytes, uint32_t size, const std::string& indent) {
  // Sixteen bytes a line, each a cell of three characters, hence the 48 columns that keep the text
  // column aligned on a short last line. 20 bytes give a full line at 000000 and four cells at
  // 000010; a size of 0 prints nothing.
  for (uint32_t line = 0; line < size; line += 16) {
    std::string hex, ascii;
    for (uint32_t i = line; i < line + 16 && i < size; ++i) {
      char cell[4];
      std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
      hex += cell;
      ascii += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
    }
    std::printf("%s%06X  %-48s %s\n", indent.c_str(), line, hex.c_str(), ascii.c_str());
  }
}

std::string ExpressionText(const ResTagElement& element) {
  std::string out;
  // Takes whole tokens of four bytes and leaves out a shorter tail: 10 bytes give two tokens. Each
  // token brings its own leading space, which is why the caller's format puts none after the tag.
  for (uint32_t at = 0; at + 4 <= element.contentSize; at += 4) {
    const FourCharCode token = BE_Read32(element.content + at);
    uint16_t value = 0;
    out += ' ';
    out += RES_TagNumberToken(token, &value) ? std::to_string(value) : QlmCodeText(token);
  }
  return out;
}

// Prints the walk's elements, blocks indented below their tag; false when
// a length lied.
bool PrintElements(ResTagCursor* cursor, const std::string& indent) {
  ResTagElement element;
  bool intact = true;
  while (RES_TagNext(cursor, &element)) {
    const std::string tag = QlmCodeText(element.tag);
    switch (element.shape) {
      case RES_TAG_FLAG:
        std::printf("%s%s\n", indent.c_str(), tag.c_str());
        break;
      case RES_TAG_NUMBER:
        std::printf("%s%s %d\n", indent.c_str(), tag.c_str(), element.number);
        break;
      case RES_TAG_CODE:
        std::printf("%s%s %s\n", indent.c_str(), tag.c_str(), CodeValueText(element.code).c_str());
        break;
      case RES_TAG_TEXT:
        std::printf("%s%s %s\n", indent.c_str(), tag.c_str(), Escaped(element.text).c_str());
        break;
      case RES_TAG_EXPRESSION:
        std::printf("%s%s%s\n", indent.c_str(), tag.c_str(), ExpressionText(element).c_str());
        break;
      case RES_TAG_DATA:
        std::printf("%s%s (%u bytes)\n", indent.c_str(), tag.c_str(), element.contentSize);
        PrintHex(element.content, element.contentSize, indent + "  ");
        break;
      case RES_TAG_BLOCK: {
        std::printf("%s%s (%u bytes)\n", indent.c_str(), tag.c_str(), element.contentSize);
        ResTagCursor inner = RES_TagEnter(element);
        // The recursive call stands before "&& intact" so that it runs even after an earlier block
        // was damaged; swapped, the later blocks would not be printed.
        intact = PrintElements(&inner, indent + "  ") && intact;
        break;
      }
    }
  }
  // RES_TagNext returns false at the end as well as on damage, and only this flag tells them
  // apart. The elements before the damage are already printed, and an inner block reports its own
  // damage at its own indent.
  if (cursor->damaged) std::printf("%s(damaged at offset %u)\n", indent.c_str(), cursor->offset);
  return intact && !cursor->damaged;
}

std::string ChoiceText(FourCharCode choice) {
  return choice == RES_ALERT_NO_CHOICE ? "none" : CodeValueText(choice);
}

std::string KindText(FourCharCode kind) {
  switch (kind) {
    case FCC("Errr"): return "error (Errr)";
    case FCC("Conf"): return "confirmation (Conf)";
    case FCC("Info"): return "information (Info)";
    case FCC("Warn"): return "warning (Warn)";
    case 0: return "none";
    default: return QlmCodeText(kind);
  }
}

int ShowAlert(uint32_t id) {
  ResAlert alert;
  // Reads the alert by its id, not from the bytes ShowBody was given, and with an empty argument
  // list.
  if (RES_AlertRead(id, false, nullptr, 0, &alert) != ERR_NONE) return Fail(QLM_EXIT_DAMAGED, "damaged alert");
  std::printf("kind: %s\ntitle: %s\nmessage: %s\nbuttons:", KindText(alert.kind).c_str(),
              Escaped(alert.title).c_str(), Escaped(alert.message).c_str());
  for (int16_t i = 0; i < alert.buttonCount; ++i) std::printf(" %s", Escaped(alert.buttons[i]).c_str());
  std::printf("\ndefault: %s\nescape: %s\n", ChoiceText(alert.defaultButton).c_str(),
              ChoiceText(alert.escapeButton).c_str());
  return QLM_EXIT_OK;
}

int ShowMenuBar(const Held& bar) {
  // Kept signed, because a negative count is how a damaged menu bar is told.
  const int32_t menus = RES_MenuCount(bar.bytes(), bar.size());
  if (menus < 0) return Fail(QLM_EXIT_DAMAGED, "damaged menu bar");
  bool intact = true;
  for (uint16_t m = 0; m < menus; ++m) {
    ResMenu menu{};
    if (!RES_MenuRead(bar.bytes(), bar.size(), m, &menu)) {
      // An unreadable menu, or item below, is skipped and the rest is still printed; the damage
      // then decides the exit status at the end.
      intact = false;
      continue;
    }
    std::printf("menu %s\n", Escaped(menu.title).c_str());
    for (uint16_t i = 0; i < menu.itemCount; ++i) {
      ResMenuItem item{};
      if (!RES_MenuItemRead(bar.bytes(), bar.size(), m, i, &item)) {
        intact = false;
        continue;
      }
      std::printf("  %5u %-4s %s", item.command, NameText(RES_TYPE_MENU_ITEM, item.command).c_str(),
                  Escaped(item.text).c_str());
      if (item.shortcut) std::printf(" shortcut %c", item.shortcut);
      std::printf("\n");
    }
  }
  return intact ? QLM_EXIT_OK : Fail(QLM_EXIT_DAMAGED, "damaged menu bar");
}

int ShowNameTable() {
  const uint32_t count = RES_NameTableCount();
  for (uint32_t index = 0; index < count; ++index) {
    FourCharCode type = 0, name = 0;
    uint32_t id = 0;
    RES_NameTableEntry(index, &type, &name, &id);
    std::printf("%s %-4s %u\n", QlmCodeText(type).c_str(), QlmCodeText(name).c_str(), id);
  }
  return QLM_EXIT_OK;
}

int ShowBody(FourCharCode type, uint32_t id, const Held& resource) {
  if (type == RES_TYPE_STRING || type == kVersionType || type == kBuildStampType) {
    std::printf("%s\n", Escaped(reinterpret_cast<const char*>(resource.bytes())).c_str());
    return QLM_EXIT_OK;
  }
  if (type == kAlertType) return ShowAlert(id);
  if (type == RES_TYPE_MENU_BAR) return ShowMenuBar(resource);
  if (type == RES_TYPE_NAME_TABLE) return ShowNameTable();
  // Types with a decoder of their own have been dealt with above. What RES_TagOpen accepts prints
  // as tagged elements, and the rest falls through to a hex dump.
  ResTagCursor cursor;
  if (RES_TagOpen(&cursor, resource.bytes(), resource.size(), type)) {
    return PrintElements(&cursor, "") ? QLM_EXIT_OK : Fail(QLM_EXIT_DAMAGED, "damaged record");
  }
  PrintHex(resource.bytes(), resource.size(), "");
  return QLM_EXIT_OK;
}

bool TypeKnown(FourCharCode type) {
  for (uint32_t index = 0; index < RES_DirectoryCount(); ++index) {
    FourCharCode entryType = 0;
    if (RES_DirectoryEntry(index, &entryType, nullptr, nullptr) && entryType == type) return true;
  }
  return false;
}

// Starts the library on the program and checks that it has a stream.
std::unique_ptr<QlmSession> Open(const std::string& program, int* status) {
  // The session is returned even after a failure, so callers must test *status and not the
  // pointer. The directory is counted only once the library has started.
  auto session = std::make_unique<QlmSession>(program);
  *status = QLM_EXIT_OK;
  if (!session->started()) *status = Fail(QLM_EXIT_DAMAGED, "cannot start the library");
  else if (RES_DirectoryCount() == 0) *status = Fail(QLM_EXIT_USAGE, program + " holds no resource stream");
  return session;
}

int ListCommand(const ResArguments& args) {
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  // A vector and not a map, so that the counts come out in the order in which the types first
  // appear in the directory.
  std::vector<std::pair<FourCharCode, uint32_t>> perType;
  std::printf("type  id     name  size\n");
  for (uint32_t index = 0; index < RES_DirectoryCount(); ++index) {
    FourCharCode type = 0;
    uint32_t id = 0, size = 0;
    RES_DirectoryEntry(index, &type, &id, &size);
    std::printf("%-4s  %-6u %-4s  %u\n", QlmCodeText(type).c_str(), id, NameText(type, id).c_str(), size);
    auto known = std::find_if(perType.begin(), perType.end(), [type](const auto& entry) { return entry.first == type; });
    // A new type goes in with 0 and is counted by the shared increment below. The iterator is
    // taken from insert, because growing the vector can invalidate the old one.
    if (known == perType.end()) known = perType.insert(perType.end(), {type, 0});
    ++known->second;
  }
  std::printf("\n");
  for (const auto& [type, count] : perType) std::printf("%-4s  %u\n", QlmCodeText(type).c_str(), count);
  std::printf("total %u\n", RES_DirectoryCount());
  return QLM_EXIT_OK;
}

int ShowCommand(const ResArguments& args) {
  FourCharCode type = 0;
  uint32_t idOrName = 0;
  if (!QlmCodeParse(args.type, &type)) return Fail(QLM_EXIT_USAGE, "a type is four characters: '" + args.type + "'");
  if (!ParseIdOrName(args.idOrName, &idOrName)) {
    return Fail(QLM_EXIT_USAGE, "not a number or four-character name: '" + args.idOrName + "'");
  }
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  if (!TypeKnown(type)) return Fail(QLM_EXIT_USAGE, "no resources of type '" + args.type + "'");
  // The id is used from here on, so the heading shows the number even when a name was typed. A
  // missing resource shows up as null bytes just below.
  const uint32_t id = RES_FindByName(type, idOrName);
  const Held resource(type, id);
  if (!resource.bytes()) return Fail(QLM_EXIT_USAGE, "no " + args.type + " resource '" + args.idOrName + "'");
  std::printf("%s %u %s (%u bytes)\n", args.type.c_str(), id, NameText(type, id).c_str(), resource.size());
  return ShowBody(type, id, resource);
}

// "NAME=BUTTON" pairs into the answer table; false for a malformed one.
bool AnswersParse(const std::vector<std::string>& pairs, std::map<FourCharCode, int32_t>* out) {
  for (const std::string& pair : pairs) {
    const size_t equals = pair.find('=');
    FourCharCode name = 0;
    int32_t button = 0;
    const char* last = pair.data() + pair.size();
    // The missing '=' is tested first, since the split and the pointer below need a real position.
    // "Abcd=2" answers Abcd with button 2, while "Abcd=" fails for want of digits. When a name is
    // repeated, the last button wins.
    if (equals == std::string::npos || !QlmCodeParse(pair.substr(0, equals), &name)) return false;
    const auto [end, error] = std::from_chars(pair.data() + equals + 1, last, button);
    if (error != std::errc() || end != last) return false;
    (*out)[name] = button;
  }
  return true;
}

int AlertCommand(const ResArguments& args) {
  uint32_t idOrName = 0;
  if (!ParseIdOrName(args.idOrName, &idOrName)) {
    return Fail(QLM_EXIT_USAGE, "not a number or four-character name: '" + args.idOrName + "'");
  }
  std::map<FourCharCode, int32_t> answers;
  if (!AnswersParse(args.answers, &answers)) {
    return Fail(QLM_EXIT_USAGE, "--answer takes NAME=BUTTON: a four-character name and a number");
  }
  QlmAnswersSet(answers);
  std::vector<StrArg> list;
  // Bound by reference, so that a text argument is built from the string in args, which outlives
  // the list, and not from a temporary copy.
  for (const std::string& text : args.alertArguments) list.push_back(ArgumentOf(text));
  int status = 0;
  const auto session = Open(args.program, &status);
  if (status != QLM_EXIT_OK) return status;
  // Held only to find out whether the alert exists, so that a wrong name ends as a usage error.
  // RES_AlertArgList is given idOrName and not these bytes.
  Held alert(kAlertType, idOrName);
  if (!alert.bytes()) return Fail(QLM_EXIT_USAGE, "no ALRT resource '" + args.idOrName + "'");
  std::printf("%d\n", RES_AlertArgList(idOrName, list.data(), list.size()));
  return QLM_EXIT_OK;
}

}  // namespace

void QlmResCommandAdd(CLI::App& app, std::function<int()>* run) {
  auto args = std::make_shared<ResArguments>();
  CLI::App* res = app.add_subcommand("res", "The resource stream of a program file");
  // Exactly one subcommand must be named, so *run is neither left empty nor set twice.
  res->require_subcommand(1);

  CLI::App* list = res->add_subcommand("list", "Every resource: type, id, name and size, and a count per type");
  list->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  list->callback([run, args] { *run = [args] { return ListCommand(*args); }; });

  CLI::App* show = res->add_subcommand("show", "One resource, decoded by its type");
  show->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  show->add_option("TYPE", args->type, "The four-character type")->required();
  show->add_option("NAME-OR-ID", args->idOrName, "The four-character name or the number")->required();
  show->callback([run, args] { *run = [args] { return ShowCommand(*args); }; });

  CLI::App* alert = res->add_subcommand("alert", "Shows an alert with its arguments; prints the answer");
  alert->add_option("PROGRAM", args->program, "The program file")->required()->check(CLI::ExistingFile);
  alert->add_option("NAME-OR-ID", args->idOrName, "The four-character name or the number")->required();
  alert->add_option("ARGS", args->alertArguments, "Up to eight arguments: numbers or texts")
      ->expected(0, int(RES_MAX_ARGUMENTS));
  // One value for each --answer. A vector option would otherwise go on taking the words that
  // follow, which may be the alert's own arguments.
  alert->add_option("--answer", args->answers, "NAME=BUTTON: the button the alert NAME is answered with")
      ->allow_extra_args(false);
  alert->callback([run, args] { *run = [args] { return AlertCommand(*args); }; });
}
