/*
 * Prints what a database file holds: its header, a line for each record, or one record's bytes.
 * QlmPdbCommandAdd registers the three subcommands, whose callbacks store the work in *run for
 * after the parse. Each command makes an OpenDatabase and calls Open, which starts the library,
 * opens the file for reading and has it checked; the command reads through the DB_ routines only
 * if Open gives QLM_EXIT_OK. The text helpers turn flags, dates, names and bytes into columns. A
 * failure is written to standard error as one line, and its status goes back up as the result of
 * the work.
 */
#include "pdb_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "exit_status.h"
#include "file/dbase.h"
#include "file/dbcheck.h"
#include "file/fileio.h"
#include "machine/timesecs.h"
#include "machine/system.h"
#include "session.h"

namespace {

constexpr uint8_t kBusyBit = 0x20;  // of a record's attribute byte; the flag word leaves it out
// Sixteen bytes make 16 * 3 - 1 = 47 characters in HexText, the width of the hex column in the
// list and the dump. A change here or in kBytesPerLine needs a change of those formats too.
constexpr int32_t kPreviewBytes = 16;
constexpr int32_t kBytesPerLine = 16;
// Has to stay a multiple of kBytesPerLine, or each piece would end in a short line in the middle
// of the dump; 4096 bytes are 256 full lines.
constexpr int32_t kDumpPiece = 4096;
constexpr uint16_t kFaultSize = 160;

struct PdbArguments {
  std::string file;
  // Kept as text so that ParseIndex can take decimal or hexadecimal and the messages can quote it
  // as typed.
  std::string index;
};

struct FlagName {
  uint16_t flag;
  const char* name;
};

// The order here is the order in the output. A set bit that has no entry is left out of the text.
constexpr std::array<FlagName, 12> kHeaderFlagNames = {{{DB_ATTR_READ_ONLY, "read-only"},
                                                        {DB_ATTR_BACKUP, "backup"},
                                                        {DB_ATTR_RESET_AFTER_INSTALL, "reset-after-install"},
                                                        {DB_ATTR_COPY_PREVENTION, "copy-prevention"},
                                                        {DB_ATTR_RESOURCE, "resource"},
                                                        {DB_ATTR_HIDDEN, "hidden"},
                                                        {DB_ATTR_STREAM, "stream"},
                                                        {DB_ATTR_RECYCLABLE, "recyclable"},
                                                        {DB_ATTR_BUNDLE, "bundle"},
                                                        {DB_ATTR_LAUNCHABLE_DATA, "launchable-data"},
                                                        {DB_ATTR_OK_TO_INSTALL_NEWER, "ok-to-install-newer"},
                                                        {DB_ATTR_APP_INFO_DIRTY, "app-info-dirty"}}};

// Hands the status back so that a caller can write the message and return in one statement.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "qlm: %s\n", message.c_str());
  return status;
}

// The names of the set flags, joined by commas; "-" for none.
template <size_t N>
std::string FlagsText(const std::array<FlagName, N>& names, uint16_t flags) {
  std::string text;
  for (const FlagName& name : names) {
    if (!(flags & name.flag)) continue;
    if (!text.empty()) text += ',';
    text += name.name;
  }
  return text.empty() ? "-" : text;
}

// The busy bit comes from the attribute byte and is joined to the flag word under a bit that must
// not be one of the three DB_RECORD_ flags. An attribute byte of 0x20 with a flag word of 0 gives
// "busy".
std::string RecordFlagsText(uint16_t flags, uint8_t attributes) {
  constexpr uint16_t kBusy = 0x8000;  // stands in for the busy bit in the names below
  constexpr std::array<FlagName, 4> names = {
      {{DB_RECORD_DELETED, "deleted"}, {DB_RECORD_SECRET, "secret"}, {DB_RECORD_DIRTY, "dirty"}, {kBusy, "busy"}}};
  return FlagsText(names, uint16_t(flags | ((attributes & kBusyBit) ? kBusy : 0)));
}

std::string DateText(TimeSecs t) {
  int16_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, nullptr, &month, &day, &year, &hour, &minute, &second);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

// The name field in quotes, bytes outside printable text as \xNN.
std::string NameText(const char* name) {
  std::string out = "\"";
  for (const char* c = name; *c; ++c) {
    // char may be signed: without the conversion a byte such as 0xE9 would reach %02X as a
    // negative int and print as FFFFFFE9.
    const auto byte = uint8_t(*c);
    // The quote and the backslash are escaped as well, so the closing quote and each \x in the
    // output can be told from the name's own characters; a quote in the name becomes \x22.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += *c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "\"";
}

std::string HexText(const uint8_t* bytes, int32_t n) {
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    // Two digits, a space and the terminator fill the 4 bytes exactly.
    char cell[4];
    std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
    text += cell;
  }
  // Takes off the space after the last byte. With n of 0 the text is empty, and pop_back on an
  // empty string is undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

// Gives one character for each byte, so a position in this column matches the same byte in the hex
// column.
std::string PrintableText(const uint8_t* bytes, int32_t n) {
  std::string text;
  for (int32_t i = 0; i < n; ++i) text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
  return text;
}

// Takes "31" and "0x1F" alike as 31. The whole text has to be used up: signs, spaces, trailing
// letters and values beyond 32 bits are refused. A bare "0x" is read as decimal and stops at the
// x. After a refusal *out may hold the digits read so far, so it counts only when the answer is
// true.
bool ParseIndex(const std::string& text, uint32_t* out) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, *out, hex ? 16 : 10);
  return first != last && error == std::errc() && end == last;
}

// The library started for one command and the database file open in it,
// read only; both end with the object.
class OpenDatabase {
 public:
  explicit OpenDatabase(const std::string& path) : session_(SYS_ProgramFile()), path_(path) {}
  // The body of a destructor runs before the members are destroyed, so the file is closed while
  // session_ still exists.
  ~OpenDatabase() { FILE_Close(&file_); }
  // A copy would hold the same FileRef and close it a second time.
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  // QLM_EXIT_OK with the file open and sound; the message is written.
  int Open() {
    if (!session_.started()) return Fail(QLM_EXIT_DAMAGED, "cannot start the library");
    // With an error_code the filesystem calls report a failure instead of throwing, so it ends in
    // a message and an exit status.
    std::error_code error;
    // The path is split into folder and name below, and a bare name such as x.pdb has no parent
    // path until it is made absolute.
    const std::filesystem::path absolute = std::filesystem::absolute(path_, error);
    if (error || !std::filesystem::exists(absolute, error)) return Fail(QLM_EXIT_USAGE, path_ + ": no such file");
    if (!std::filesystem::is_regular_file(absolute, error)) return Fail(QLM_EXIT_USAGE, path_ + ": not a file");
    // ":" names a complete platform path: the folder, then the file by its
    // own name, which the layer's identification looks at.
    const std::string folder = ":" + absolute.parent_path().string() + "/";
    const std::string name = absolute.filename().string();
    if (FILE_Open(&file_, 0, folder.c_str(), name.c_str(), FILE_MODE_READ) != ERR_NONE) {
      return Fail(QLM_EXIT_USAGE, path_ + ": cannot be opened");
    }
    char fault[kFaultSize];
    // DB_Check puts its reason into fault, which becomes the message. The file stays open after a
    // failed check, until the destructor closes it.
    if (DB_Check(file_, fault, sizeof fault) != ERR_NONE) return Fail(QLM_EXIT_DAMAGED, path_ + ": " + fault);
    return QLM_EXIT_OK;
  }

  FileRef* file() const { return file_; }

 private:
  QlmSession session_;
  std::string path_;
  FileRef* file_ = nullptr;
};

int InfoCommand(const PdbArguments& args) {
  OpenDatabase database(args.file);
  if (const int status = database.Open()) return status;
  char name[DB_NAME_SIZE] = {};
  uint16_t attributes = 0, version = 0;
  TimeSecs modified = 0, created = 0, backedUp = 0;
  FourCharCode kind = 0, type = 0, creator = 0;
  // The whole header is read before the first line is printed, so a failure here leaves standard
  // output empty.
  if (DB_GetInfo(database.file(), &kind, name, &attributes, &version, &modified, &created, &backedUp, &type,
                 &creator) != ERR_NONE) {
    return Fail(QLM_EXIT_DAMAGED, args.file + ": the header cannot be read");
  }
  std::printf("name: %s\n", NameText(name).c_str());
  std::printf("attributes: %s\n", FlagsText(kHeaderFlagNames, attributes).c_str());
  std::printf("version: %u\n", version);
  std::printf("created: %s\n", DateText(created).c_str());
  std::printf("modified: %s\n", DateText(modified).c_str());
  std::printf("backed up: %s\n", DateText(backedUp).c_str());
  std::printf("type: %s\n", QlmCodeText(type).c_str());
  std::printf("creator: %s\n", QlmCodeText(creator).c_str());
  std::printf("records: %u\n", DB_NumRecords(database.file()));
  return QLM_EXIT_OK;
}

// attributes is the record's raw attribute byte and flags the flag word without the busy bit;
// RecordFlagsText needs both.
struct RecordFacts {
  int32_t size = 0;
  uint8_t attributes = 0;
  uint16_t flags = 0;
  uint8_t category = 0;
};

// The facts come from two calls, and the second may fail after the first has filled part of *out,
// so it counts only when the answer is true. A negative size is refused here because the callers
// use it as a length.
bool FactsOf(FileRef* file, uint16_t index, RecordFacts* out) {
  return DB_RecordInfo(file, index, &out->attributes, &out->size, nullptr, nullptr) == ERR_NONE &&
         DB_GetRecordAttr(file, index, &out->flags, &out->category) == ERR_NONE && out->size >= 0;
}

int ListCommand(const PdbArguments& args) {
  OpenDatabase database(args.file);
  if (const int status = database.Open()) return status;
  std::printf("index      size cat flags                     first bytes\n");
  // The count fits in 16 bits, so it is at most 65535 and the index reaches it without wrapping
  // round.
  const uint16_t count = DB_NumRecords(database.file());
  for (uint16_t index = 0; index < count; ++index) {
    RecordFacts facts;
    if (!FactsOf(database.file(), index, &facts)) {
      return Fail(QLM_EXIT_DAMAGED, args.file + ": record " + std::to_string(index) + " cannot be read");
    }
    std::array<uint8_t, kPreviewBytes> preview{};
    // A record shorter than the preview shows all its bytes; an empty one gives 0, and then no
    // read is made.
    const int32_t shown = std::min(facts.size, kPreviewBytes);
    if (shown > 0 && DB_ReadRecord(database.file(), index, 0, shown, preview.data()) != ERR_NONE) {
      return Fail(QLM_EXIT_DAMAGED, args.file + ": record " + std::to_string(index) + " cannot be read");
    }
    const std::string flags = RecordFlagsText(facts.flags, facts.attributes);
    // The line of an empty record ends after its flags, with no padding for columns that would
    // hold nothing.
    if (shown == 0) {
      std::printf("%5u %9d %3u %s\n", index, facts.size, facts.category, flags.c_str());
      continue;
    }
    std::printf("%5u %9d %3u %-25s %-47s  %s\n", index, facts.size, facts.category, flags.c_str(),
                HexText(preview.data(), shown).c_str(), PrintableText(preview.data(), shown).c_str());
  }
  return QLM_EXIT_OK;
}

// Reads the record piece by piece, so the buffer never exceeds kDumpPiece. A size of 5000 gives
// pieces of 4096 and 904 bytes; the second starts at 001000, and its last line, at 001380, has 8
// bytes. An empty record prints no lines. A failed read returns without a message, which
// DumpCommand writes.
int DumpBytes(FileRef* file, uint16_t index, int32_t size) {
  std::vector<uint8_t> piece(size_t(std::min(size, kDumpPiece)));
  for (int32_t done = 0; done < size; done += kDumpPiece) {
    const int32_t length = std::min(kDumpPiece, size - done);
    if (DB_ReadRecord(file, index, done, length, piece.data()) != ERR_NONE) return QLM_EXIT_DAMAGED;
    for (int32_t line = 0; line < length; line += kBytesPerLine) {
      const int32_t n = std::min(kBytesPerLine, length - line);
      // The offset counts from the start of the record, not of the piece, so it runs on across
      // pieces.
      std::printf("%06X  %-47s  %s\n", unsigned(done + line), HexText(piece.data() + line, n).c_str(),
                  PrintableText(piece.data() + line, n).c_str());
    }
  }
  return QLM_EXIT_OK;
}

int DumpCommand(const PdbArguments& args) {
  uint32_t index = 0;
  // Parsed before the database is opened, so a mistyped index is refused without starting the
  // library.
  if (!ParseIndex(args.index, &index)) return Fail(QLM_EXIT_USAGE, "not a record index: '" + args.index + "'");
  OpenDatabase database(args.file);
  if (const int status = database.Open()) return status;
  const uint16_t count = DB_NumRecords(database.file());
  // Compared at full width before the index is narrowed to 16 bits; otherwise 65536 would become
  // record 0.
  if (index >= count) {
    return Fail(QLM_EXIT_USAGE, args.file + " has " + std::to_string(count) + " records: no record " + args.index);
  }
  RecordFacts facts;
  const auto record = uint16_t(index);
  const std::string unreadable = args.file + ": record " + std::to_string(index) + " cannot be read";
  if (!FactsOf(database.file(), record, &facts)) return Fail(QLM_EXIT_DAMAGED, unreadable);
  std::printf("record %u: %d bytes, category %u, flags %s\n", record, facts.size, facts.category,
              RecordFlagsText(facts.flags, facts.attributes).c_str());
  if (DumpBytes(database.file(), record, facts.size) != QLM_EXIT_OK) return Fail(QLM_EXIT_DAMAGED, unreadable);
  return QLM_EXIT_OK;
}

}  // namespace

void QlmPdbCommandAdd(CLI::App& app, std::function<int()>* run) {
  // The three subcommands share this object, which works because only one of them runs. The
  // closures' copies of the pointer keep it alive after this function returns.
  auto args = std::make_shared<PdbArguments>();
  CLI::App* pdb = app.add_subcommand("pdb", "A database file (.PDB) on this computer");
  // "pdb" alone does nothing, so CLI11 is told to refuse it.
  pdb->require_subcommand(1);

  CLI::App* info = pdb->add_subcommand("info", "The header: name, attributes, version, dates, type, creator, count");
  info->add_option("FILE", args->file, "The database file")->required();
  // The callback runs during the parse and only stores the work; main calls it once the platform
  // layer has started.
  info->callback([run, args] { *run = [args] { return InfoCommand(*args); }; });

  CLI::App* list = pdb->add_subcommand("list", "Every record: index, size, category, flags and first bytes");
  list->add_option("FILE", args->file, "The database file")->required();
  list->callback([run, args] { *run = [args] { return ListCommand(*args); }; });

  CLI::App* dump = pdb->add_subcommand("dump", "One record's bytes in hexadecimal and as text");
  dump->add_option("FILE", args->file, "The database file")->required();
  dump->add_option("INDEX", args->index, "The record's index, from 0")->required();
  dump->callback([run, args] { *run = [args] { return DumpCommand(*args); }; });
}
