// The headless script's commands of the forms: a tap on a control by its
// ID, the top form's name expected, and a dump of the open forms that tests
// compare (a control's line: tag, kind, rectangle, its states, value=N,
// item=N and top=N, the first row shown, when not 0, then its texts).
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "machine/sysfile.h"
#include "machine/sysinput.h"
#include "machine/textconv.h"

namespace {

constexpr size_t kPathMax = 1024;

// The result is a view into the caller's text and must not outlive it. A carriage return is
// removed at the end only, as left by lines ending in CR LF.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A four-character ID as the script writes it: up to four characters,
// blanks after a shorter one.
bool CodeOf(std::string_view text, FourCharCode* code) {
  if (text.empty() || text.size() > 4) return false;
  FourCharCode value = 0;
  // The first character lands in the highest byte: "OK" becomes 0x4F4B2020, with two blanks filled
  // in.
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | uint8_t(i < text.size() ? text[i] : ' ');
  *code = value;
  return true;
}

// The reverse of CodeOf for printable codes: 0x4F4B2020 gives "OK" again. Bytes outside printable
// ASCII show as '?', so the text cannot break a line of the dump.
std::string CodeText(FourCharCode code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(code >> shift);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Writes the reason, cut to the caller's buffer if need be, and returns the failure, so that a
// command can report and leave in one statement.
SysScriptResult Fail(char* error, size_t size, const std::string& why) {
  std::snprintf(error, size, "%s", why.c_str());
  return SYS_SCRIPT_FAILED;
}

// The control of the top form named by "@TAG", or a failure.
SysScriptResult FindTarget(const char* arguments, char* error, size_t size, FormControl** out) {
  const std::string_view text = Trimmed(arguments);
  // Arguments that do not start with '@' are passed on rather than failed; only a malformed ID
  // after the '@' is an error.
  if (text.empty() || text.front() != '@') return SYS_SCRIPT_PASS;
  FourCharCode code = 0;
  if (!CodeOf(text.substr(1), &code)) return Fail(error, size, "not a control's ID: " + std::string(text));
  Form* form = GUI_FormCurrent();
  if (!form) return Fail(error, size, "no form is open");
  FormControl* control = CTL_Find(form, code);
  if (!control) return Fail(error, size, "the form " + CodeText(form->name) + " has no control " + std::string(text));
  // Refused here, before any pen is posted, so that the script fails at this command.
  if (control->flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)) {
    return Fail(error, size, "the control " + std::string(text) + " is hidden");
  }
  *out = control;
  return SYS_SCRIPT_DONE;
}

// Aims at the control's centre. Its position is relative to the form, so both are added: a form at
// x 40 with a control at x 10, 25 wide, gives 40 + 10 + 12 = 62. The control's owner must be set.
void PostPen(SysMessageKind kind, const FormControl& control) {
  const Form& form = *control.owner;
  const FormGeometry& g = control.geometry;
  SysMessage message{};
  message.kind = kind;
  message.x = form.geometry.value[FORM_X] + g.value[FORM_X] + g.value[FORM_W] / 2;
  message.y = form.geometry.value[FORM_Y] + g.value[FORM_Y] + g.value[FORM_H] / 2;
  SYS_MessagePost(message);
}

// The control is looked up once, then one message is posted for each kind, in the order of the
// template arguments. A tap relies on this to put the pen down before it lifts it.
template <SysMessageKind... kinds>
SysScriptResult PenCommand(void*, const char* arguments, char* error, size_t size) {
  FormControl* control = nullptr;
  const SysScriptResult found = FindTarget(arguments, error, size, &control);
  if (found != SYS_SCRIPT_DONE) return found;
  (PostPen(kinds, *control), ...);
  return SYS_SCRIPT_DONE;
}

// Compares the blank-filled codes, so a name shorter than four characters matches a form name
// stored with trailing blanks. A failure names the form that is on top, or "none".
SysScriptResult ExpectForm(void*, const char* arguments, char* error, size_t size) {
  FourCharCode code = 0;
  const std::string_view name = Trimmed(arguments);
  if (!CodeOf(name, &code)) return Fail(error, size, "expect-form takes a form's name");
  const Form* form = GUI_FormCurrent();
  if (form && form->name == code) return SYS_SCRIPT_DONE;
  return Fail(error, size, "expected the form " + std::string(name) + ", the top form is " +
                               (form ? CodeText(form->name) : std::string("none")));
}

// Escapes byte by byte, so that each text stays on one line of plain ASCII: a line feed becomes \n
// and the byte 0xE9 becomes \xE9.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += char(c);
  }
  return out + "\"";
}

std::string ControlLine(const Form& form, size_t index) {
  const FormControl& c = form.controls[index];
  const FormGeometry& g = c.geometry;
  char head[160];
  // Only parts of limited length go through the fixed buffer; the texts can be of any length and
  // are appended to the string below.
  std::snprintf(head, sizeof head, "  %-4s %s %d %d %d %d%s%s%s%s value=%d", c.tag ? CodeText(c.tag).c_str() : "-",
                CodeText(c.kind).c_str(), g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H],
                (c.flags & CTL_FLAG_HIDDEN) ? " hidden" : "", (c.flags & CTL_FLAG_UNUSABLE) ? " unusable" : "",
                int32_t(index) == form.selected ? " selected" : "", int32_t(index) == form.focused ? " focused" : "",
                CTL_GetValue(&c));
  std::string line = head;
  // Zero values are left out, so a line carries these fields only where they say something.
  if (c.item != 0) line.append(" item=").append(std::to_string(c.item));
  if (c.topRow != 0) line.append(" top=").append(std::to_string(c.topRow));
  for (const std::string& text : c.texts) line.append(" ").append(Quoted(text));
  return line;
}

// Writes the form's own line, its title, then its controls sorted by tag, so that the order of the
// control array does not show in the dump.
std::string FormDump(const Form& form) {
  const FormGeometry& g = form.geometry;
  char head[160];
  std::snprintf(head, sizeof head, "%s %s %u at %d %d %d %d scale %d\n", CodeText(form.type).c_str(),
                CodeText(form.name).c_str(), form.resourceId, g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W],
                g.value[FORM_H], form.scale);
  std::vector<std::pair<std::string, std::string>> lines;
  for (size_t i = 0; i < form.controls.size(); ++i) {
    const FormControl& c = form.controls[i];
    // Title controls are skipped, as the title is written once in a line of its own.
    if (c.kind == FCC("TITL")) continue;
    char key[32];
    // The sequence number is filled with zeros so that sorting as text keeps the order of numbers:
    // 000009 comes before 000010. Controls without a tag get '~', which follows the letters and
    // digits in ASCII.
    std::snprintf(key, sizeof key, "%s/%06d", c.tag ? CodeText(c.tag).c_str() : "~", c.sequence);
    // The line is made before sorting, because the selected and focused marks depend on the
    // control's index in the form.
    lines.emplace_back(key, ControlLine(form, i));
  }
  std::sort(lines.begin(), lines.end());
  std::string out = std::string(head) + "  title " + Quoted(form.title) + "\n";
  for (const auto& [key, line] : lines) out += line + "\n";
  return out;
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  WideChar wide[kPathMax];
  size_t length = 0;
  for (; length < path.size() && length + 1 < kPathMax; ++length) wide[length] = STR_WidenChar(uint8_t(path[length]));
  wide[length] = 0;
  const SysFile file = SYS_FileOpen(wide, SYS_OPEN_WRITE);
  if (file == SYS_FILE_NONE) return false;
  // The file is emptied first so that a longer earlier dump leaves no tail behind. A short write
  // counts as a failure, and the file is closed in either case.
  const bool written = SYS_FileSetSize(file, 0) &&
                       SYS_FileWrite(file, bytes.data(), bytes.size()) == int64_t(bytes.size());
  SYS_FileClose(file);
  return written;
}

// Collects the open forms from the top down and opens the file only when the whole text is ready.
// With no form open the file is written empty and the command succeeds.
SysScriptResult Dump(void*, const char* arguments, char* error, size_t size) {
  const std::string path(Trimmed(arguments));
  if (path.empty()) return Fail(error, size, "dump takes a file");
  std::string text;
  for (const Form* form = GUI_FormCurrent(); form; form = form->below) text += FormDump(*form);
  if (!WriteWhole(path, text)) return Fail(error, size, "cannot write " + path);
  return SYS_SCRIPT_DONE;
}

struct Command {
  const char* name;
  SysScriptRun run;
};

// Both functions below walk this table, so a command added here is registered and removed alike.
constexpr Command kCommands[] = {
    {"tap", PenCommand<SYS_MSG_PEN_DOWN, SYS_MSG_PEN_UP>},
    {"down", PenCommand<SYS_MSG_PEN_DOWN>},
    {"move", PenCommand<SYS_MSG_PEN_MOVE>},
    {"up", PenCommand<SYS_MSG_PEN_UP>},
    {"expect-form", ExpectForm},
    {"dump", Dump},
};

}  // namespace

void FORM_ScriptCommandsAdd() {
  for (const Command& command : kCommands) SYS_ScriptCommandAdd(command.name, command.run, nullptr);
}

// Passes the same name, function and null context as the registration did.
void FORM_ScriptCommandsRemove() {
  for (const Command& command : kCommands) SYS_ScriptCommandRemove(command.name, command.run, nullptr);
}
