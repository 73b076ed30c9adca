// Start and stop of the platform layer: the command line, the folders it
// names and the choice of backend.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

struct PlatState {
  PlatOptions options;
  const PlatBackend* backend = &kHeadlessBackend;
  std::string dataPath, documentsPath, cardPath;
  std::string programFile, programName;
  std::string commandName;  // of the program run, which a tool's PLAT_ProgramFileSet leaves alone
  bool failed = false;
};

// PLAT_FolderPath (the card apart), PLAT_ProgramFile and PLAT_ProgramName return pointers into
// these strings, so a later Start or PLAT_ProgramFileSet can leave a kept pointer dangling.
PlatState g_plat;

// Used as a printf format with the program name as its one argument, so a literal percent sign
// added here must be doubled.
constexpr const char* kUsage =
    "Usage: %s [options]\n"
    "\n"
    "Quillometer, a personal time clock and expense log.\n"
    "\n"
    "Options:\n"
    "  --data DIR        application data folder (default $XDG_DATA_HOME or ~/.local/share)\n"
    "  --documents DIR   \"My Documents\" folder (default the user's documents folder)\n"
    "  --card DIR        folder that stands in for the storage card (default none)\n"
    "  --clock 12|24     force a 12-hour or 24-hour clock (default from the locale)\n"
    "  --now \"YYYY-MM-DD HH:MM[:SS]\"\n"
    "                    start the clock at this local time\n"
    "  --screen WxH      screen size in pixels (default 480x640)\n"
    "  --zoom N          show every screen pixel as N x N window pixels (1 to 8)\n"
    "  --headless SCRIPT run without a window, reading input commands from SCRIPT\n"
    "                    ('-' for standard input)\n"
    "  --verbose         write the developer's debug output to standard error\n"
    "  --help            show this text\n"
    "\n"
    "The environment variables QUILLOMETER_DATA, QUILLOMETER_DOCUMENTS and\n"
    "QUILLOMETER_CARD name the folders too; the options win.\n";

// Cuts only the last extension: "/opt/a/tool.v2.bin" gives "tool.v2". A dot in first place is
// kept, so ".tool" does not become an empty name.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Stops at one character so that the root folder "/" stays a path.
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Ties a relative path to the working directory at the time of the call, so a later change of
// directory does not move the folder. An empty path stays empty, and a path is left relative when
// the working directory cannot be read.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return TrimTrailingSlashes(path);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return TrimTrailingSlashes(path);
  return TrimTrailingSlashes(std::string(cwd) + "/" + path);
}

// An unset variable and an empty one both come back as "", which the callers take as not given.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Tries HOME, then the user's entry in the password database, then /tmp, so the result is never
// empty.
std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* entry = getpwuid(getuid())) home = entry->pw_dir ? entry->pw_dir : "";
  }
  return home.empty() ? "/tmp" : home;
}

// The documents folder from the XDG user-dirs file, else ~/Documents.
std::string DocumentsFolder(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(dirs, line)) {
    // The key must open the line, which passes over commented-out entries. An empty line fails
    // this first test, so back() is not called on it.
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // With a home of /home/u, the value "$HOME/Papers" becomes "/home/u/Papers".
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    // A value that is still not absolute is ignored and the search goes on with the next line.
    if (!value.empty() && value[0] == '/') return TrimTrailingSlashes(value);
  }
  return home + "/Documents";
}

void ResolveFolders() {
  const PlatOptions& opt = g_plat.options;
  const std::string home = HomeFolder();
  // An option given as empty, such as "--data=", counts as absent and falls through to the
  // variable.
  auto pick = [](const std::string& option, const char* variable) {
    return option.empty() ? Environment(variable) : option;
  };

  std::string data = pick(opt.data, "QUILLOMETER_DATA");
  if (data.empty()) data = Environment("XDG_DATA_HOME");
  if (data.empty()) data = home + "/.local/share";
  // The two fallbacks are shared by all of the user's programs; PLAT_InstanceClaim adds a folder
  // with the program's name below this path.
  g_plat.dataPath = Absolute(data);

  std::string documents = pick(opt.documents, "QUILLOMETER_DOCUMENTS");
  g_plat.documentsPath = documents.empty() ? DocumentsFolder(home) : Absolute(documents);

  const std::string card = pick(opt.card, "QUILLOMETER_CARD");
  g_plat.cardPath = card.empty() ? "" : Absolute(card);
}

void ResolveProgramFile(const char* argv0) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    g_plat.programFile.assign(path, size_t(length));
  } else {
    g_plat.programFile = Absolute(argv0 ? argv0 : "quillometer");
  }
  g_plat.programName = BaseName(argv0 && *argv0 ? std::string(argv0) : g_plat.programFile);
  g_plat.commandName = g_plat.programName;
}

// Accepts low to high inclusive and leaves *out alone on failure. strtol itself permits leading
// spaces and a sign.
bool ParseInt(const std::string& text, int low, int high, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The range is tested on the long, before narrowing to int; a number too large for long comes
  // back as its limit and fails here too.
  if (*end != '\0' || value < low || value > high) return false;
  *out = int(value);
  return true;
}

// "480x640" splits at the first x into 480 and 640; in "480x640x2" the second part stops at an x
// and is refused. Each side must lie in 100..4096.
bool ParseScreen(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), 100, 4096, width) &&
         ParseInt(text.substr(x + 1), 100, 4096, height);
}

// The program counts its time in unsigned 32-bit seconds from the start of
// 1904, so its clock reaches from then to 2040-02-06 06:28:15; a moment
// outside would wrap to another one.
constexpr uint64_t kFileTicksPerSecond = 10'000'000;
constexpr uint64_t kClockFirstSecond = 9'561'628'800;  // 1904-01-01 00:00:00, in seconds since 1601
constexpr uint64_t kClockLastSecond = kClockFirstSecond + 0xFFFFFFFFull;
constexpr const char* kClockRange = "1904-01-01 00:00:00 to 2040-02-06 06:28:15";

bool InClockRange(uint64_t fileTime) {
  const uint64_t second = fileTime / kFileTicksPerSecond;
  return second >= kClockFirstSecond && second <= kClockLastSecond;
}

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", digits exactly where shown,
// a moment the calendar has and the clock can hold.
bool ParseNow(const std::string& text, PlatCalendar* out) {
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size() && text.size() != kShape.size() - 3) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  auto field = [&text](size_t at, size_t width) { return uint16_t(std::stoi(text.substr(at, width))); };
  PlatCalendar cal{field(0, 4), field(5, 2), 0, field(8, 2), field(11, 2), field(14, 2),
                   uint16_t(text.size() == kShape.size() ? field(17, 2) : 0), 0};
  uint64_t fileTime;
  if (!PLAT_CalendarToFileTime(cal, &fileTime) || !InClockRange(fileTime)) return false;
  return PLAT_FileTimeToCalendar(fileTime, out);
}

// Applies one option that takes a value; false with a message on stderr
// when the value is wrong.
bool ApplyValueOption(const std::string& name, const std::string& value, const char* program) {
  PlatOptions& opt = g_plat.options;
  // An empty folder would fall back to the default one, the user's real
  // data, which is the last thing a mistyped variable should reach.
  if (value.empty()) {
    std::fprintf(stderr, "%s: %s needs a value, not an empty one\n", program, name.c_str());
    return false;
  }
  bool good = true;
  if (name == "--data") {
    opt.data = value;
  } else if (name == "--documents") {
    opt.documents = value;
  } else if (name == "--card") {
    opt.card = value;
  } else if (name == "--clock") {
    good = (value == "12" || value == "24") && ParseInt(value, 12, 24, &opt.clockHours);
  } else if (name == "--now") {
    good = opt.nowGiven = ParseNow(value, &opt.now);
  } else if (name == "--screen") {
    good = ParseScreen(value, &opt.screenWidth, &opt.screenHeight);
  } else if (name == "--zoom") {
    good = ParseInt(value, 1, 8, &opt.zoom);
  } else if (name == "--headless") {
    opt.headless = true;
    opt.headlessScript = value;
  }
  if (!good) {
    std::fprintf(stderr, "%s: bad value for %s: '%s'%s\n", program, name.c_str(), value.c_str(),
                 name == "--now" ? (std::string(" (a moment from ") + kClockRange + ")").c_str() : "");
  }
  return good;
}

// Must stay in step with ApplyValueOption: a name handled only there is rejected as unknown, and a
// name listed only here is accepted without effect.
bool TakesValue(const std::string& name) {
  static constexpr const char* kValueOptions[] = {"--data", "--documents", "--card",  "--clock",
                                                  "--now",  "--screen",    "--zoom", "--headless"};
  for (const char* option : kValueOptions) {
    if (name == option) return true;
  }
  return false;
}

// Parses options from argv[1]; stops at the first argument that is not an
// option when stopAtOperand is set. Returns -1 to go on or an exit status.
int ParseOptions(int argc, char** argv, bool stopAtOperand, int* next) {
  const char* program = argc > 0 ? argv[0] : "quillometer";
  int index = 1;
  for (; index < argc; ++index) {
    std::string arg = argv[index];
    // A tool explains its own subcommands, so its --help is left to it.
    if (stopAtOperand && arg == "--help") break;
    // Anything without two leading dashes is an operand, a lone "-" included.
    if (arg.compare(0, 2, "--") != 0) {
      if (stopAtOperand) break;
      std::fprintf(stderr, "%s: unexpected argument '%s'\nTry '%s --help'.\n", program, arg.c_str(), program);
      return 2;
    }
    std::optional<std::string> value;
    // Splits at the first equals sign, so "--data=/a=b" gives the value "/a=b".
    if (const size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    if (arg == "--help" || arg == "--verbose") {
      if (value) {
        std::fprintf(stderr, "%s: %s takes no value\n", program, arg.c_str());
        return 2;
      }
      if (arg == "--help") {
        std::printf(kUsage, program);
        return 0;
      }
      g_plat.options.verbose = true;
      continue;
    }
    if (!TakesValue(arg)) {
      std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help'.\n", program, arg.c_str(), program);
      return 2;
    }
    // Tests presence, not content: "--headless=" has a value, though an empty one, and does not
    // consume the next argument.
    if (!value) {
      if (index + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a value\n", program, arg.c_str());
        return 2;
      }
      // The next argument is taken whatever it looks like, which lets "--headless -" work but also
      // makes "--card --verbose" name a folder "--verbose".
      value = argv[++index];
    }
    if (!ApplyValueOption(arg, *value, program)) return 2;
  }
  // Reached only on success; after an exit status *next is left unset.
  if (next) *next = index;
  return -1;
}

// The program folder in the data folder: the one that exists, or the
// nearest folder on its way that would hold it once made, must be a folder
// the program may write into. Nothing is created here.
std::string ProgramFolderProblem(const std::string& folder) {
  std::string existing = folder;
  struct stat status{};
  while (stat(existing.c_str(), &status) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || existing == "/") return existing + ": " + std::strerror(errno);
    const size_t slash = existing.rfind('/');
    existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
  }
  if (!S_ISDIR(status.st_mode)) return existing + " is not a folder";
  if (access(existing.c_str(), W_OK | X_OK) != 0) return existing + " cannot be written: " + std::strerror(errno);
  return "";
}

// The file layer finds a folder only by a name that survives the trip to
// the program's 8-bit text and back: Latin-1, less the two control
// characters 0x80 and 0x95, whose bytes widen to the euro sign and the
// bullet (which in turn narrow to other bytes).
bool FitsProgramText(const std::string& path) {
  std::vector<PlatChar> units(path.size() + 1);
  const size_t count = PLAT_Utf16FromUtf8(path, units.data(), units.size());
  for (size_t i = 0; i < count; ++i) {
    if (units[i] > 0xFF || units[i] == 0x80 || units[i] == 0x95) return false;
  }
  return true;
}

std::string DataFolderProblem() {
  const std::string& data = g_plat.dataPath;
  if (!FitsProgramText(data)) return "its name has characters that the program's 8-bit text (Latin-1) cannot hold";
  return ProgramFolderProblem((data == "/" ? "" : data) + "/" + g_plat.programName);
}

enum class StartKind {
  kProgram,  // the program: a window, or headless with a script
  kTool,     // a command-line tool: headless, no script, options up to the first operand
  kTests,    // the tests: headless, no script, no options
};

int Start(int argc, char** argv, StartKind kind, int* next) {
  g_plat = PlatState{};
  ResolveProgramFile(argc > 0 ? argv[0] : nullptr);
  const int status = ParseOptions(argc, argv, kind == StartKind::kTool, next);
  if (status >= 0) return status;
  if (kind != StartKind::kProgram) {
    g_plat.options.headless = true;
    g_plat.options.headlessScript.clear();
  }
  ResolveFolders();
  g_plat.backend = g_plat.options.headless ? &kHeadlessBackend : &kSdlBackend;
  PLAT_EventReset();
  PLAT_SoundReset();
  PLAT_ClockStart(g_plat.options.headless, g_plat.options.nowGiven ? &g_plat.options.now : nullptr);
  if (kind == StartKind::kProgram && !PLAT_DataFolderCheck()) return 1;
  if (g_plat.options.headless && !PLAT_HeadlessOpenScript(g_plat.options.headlessScript)) {
    std::fprintf(stderr, "%s: cannot read the script '%s': %s\n", argv[0],
                 g_plat.options.headlessScript.c_str(), std::strerror(errno));
    return 2;
  }
  return -1;
}

}  // namespace

int PLAT_Init(int argc, char** argv) { return Start(argc, argv, StartKind::kProgram, nullptr); }

int PLAT_InitTool(int argc, char** argv, int* next) { return Start(argc, argv, StartKind::kTool, next); }

void PLAT_InitHeadless() {
  char program[] = "quillometer";
  char* argv[] = {program, nullptr};
  Start(1, argv, StartKind::kTests, nullptr);
  // Tests name the folders they use; the real home is never touched.
  g_plat.dataPath.clear();
  g_plat.documentsPath.clear();
  g_plat.cardPath.clear();
}

bool PLAT_DataFolderCheck() {
  const std::string problem = DataFolderProblem();
  if (problem.empty()) return true;
  const std::string message = "the data folder '" + g_plat.dataPath + "' cannot be used: " + problem;
  if (g_plat.options.headless) {
    std::fprintf(stderr, "%s: %s\n", g_plat.commandName.c_str(), message.c_str());
  } else {
    g_plat.backend->messageBox(g_plat.programName, message);
  }
  return false;
}

// The window and the instance lock are given up before the backend beneath them shuts down.
int PLAT_Shutdown() {
  PLAT_WindowClose();
  PLAT_InstanceRelease();
  g_plat.backend->shutdown();
  PLAT_EventReset();
  return g_plat.failed ? 1 : 0;
}

void PLAT_SetFailed() { g_plat.failed = true; }

const PlatOptions& PLAT_Options() { return g_plat.options; }

bool PLAT_ScreenSizeSet(int width, int height) {
  if (PLAT_WindowIsOpen() || width < 100 || width > 4096 || height < 100 || height > 4096) return false;
  g_plat.options.screenWidth = width;
  g_plat.options.screenHeight = height;
  return true;
}
const PlatBackend& PLAT_Backend() { return *g_plat.backend; }
bool PLAT_IsHeadless() { return g_plat.options.headless; }
bool PLAT_Verbose() { return g_plat.options.verbose; }

void PLAT_ConsoleWrite(const PlatChar* text) {
  std::fprintf(stderr, "%s\n", PLAT_Utf8FromUtf16(text).c_str());
  std::fflush(stderr);
}

namespace {

// The card's folder with the links of its own path resolved while it is
// there: the links inside it are refused (see PLAT_FileOpen), those on the
// way to it are the user's.
const char* CardPath() {
  // Holds the text behind the returned pointer, which is good only until the next request for the
  // card folder.
  static std::string resolved;
  // Resolved anew on each call, so a card folder that appears after the start is picked up; while
  // it is missing, the path stands as given.
  char* real = g_plat.cardPath.empty() ? nullptr : realpath(g_plat.cardPath.c_str(), nullptr);
  resolved = real ? real : g_plat.cardPath;
  std::free(real);
  return resolved.c_str();
}

}  // namespace

const char* PLAT_FolderPath(PlatFolder folder) {
  switch (folder) {
    case PLAT_FOLDER_DATA: return g_plat.dataPath.c_str();
    case PLAT_FOLDER_DOCUMENTS: return g_plat.documentsPath.c_str();
    case PLAT_FOLDER_CARD: return CardPath();
  }
  return "";
}

const char* PLAT_ProgramFile() { return g_plat.programFile.c_str(); }
const char* PLAT_ProgramName() { return g_plat.programName.c_str(); }

// Unlike at the start, the name comes from the given path itself. A null or empty path changes
// nothing.
void PLAT_ProgramFileSet(const char* path) {
  if (!path || !*path) return;
  g_plat.programFile = Absolute(path);
  g_plat.programName = BaseName(g_plat.programFile);
}
