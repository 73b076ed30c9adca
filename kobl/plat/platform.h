// The platform layer: the only code that talks to the operating system and
// to SDL. Text that crosses into the platform is 16-bit (UTF-16 code units);
// the layer converts it to and from the system's UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

using PlatChar = uint16_t;

// ---------------------------------------------------------------------------
// Start and stop

// Parses the program's command line and selects the backend (a real window,
// or the headless backend with a script). Returns -1 when the program should
// run, otherwise the exit status to end with at once (after --help, 2 after
// a bad option, with the reason on standard error, or 1 when the data
// folder cannot be used, as PLAT_DataFolderCheck says).
int PLAT_Init(int argc, char** argv);

// Parses the platform options at the front of argv (argv[0] is the program
// name) for tools that take a subcommand after them; a --help is left to the
// tool. The headless backend is used and no script is read. Stores the index of the first argument that is
// not a platform option in *next. Returns -1 or an exit status as PLAT_Init.
int PLAT_InitTool(int argc, char** argv, int* next);

// Selects the headless backend with no script, no options and no folders,
// for tests.
void PLAT_InitHeadless();

// Whether the program folder in the data folder can hold the program's
// files: it is a folder, or the nearest one on its way is, that the program
// may write into, and the data folder's name fits the program's 8-bit text.
// When not, false with the reason on standard error (in a message box when
// the program runs in a window). Creates nothing. PLAT_Init checks this for
// the program; a tool checks it before it works on the program's data.
bool PLAT_DataFolderCheck();

// Ends the platform and returns the program's exit status: 0, or 1 when the
// window could not be opened or the headless script had an error.
int PLAT_Shutdown();

bool PLAT_IsHeadless();
bool PLAT_Verbose();

// A line for the developer's console (standard error).
void PLAT_ConsoleWrite(const PlatChar* text);

// ---------------------------------------------------------------------------
// Clock

// A calendar record of local wall-clock time. Weekday 0 is Sunday.
struct PlatCalendar {
  uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};

void PLAT_ClockLocal(PlatCalendar* out);
// The conversions between a calendar record and 100-nanosecond intervals
// since 1601-01-01 (proleptic Gregorian calendar, no time zone). Each fails
// on fields outside the calendar (month 13, 30 February, hour 24, a year
// outside 1601..30827); the weekday of the input is not read.
bool PLAT_CalendarToFileTime(const PlatCalendar& cal, uint64_t* fileTime);
bool PLAT_FileTimeToCalendar(uint64_t fileTime, PlatCalendar* out);

uint32_t PLAT_Ticks();  // milliseconds, wrapping at 2^32
void PLAT_Sleep(uint32_t ms);

// The settable clock of the headless backend: the local time starts at the
// given moment and moves only when advanced, slept or waited on.
bool PLAT_ClockIsSettable();
void PLAT_ClockSet(const PlatCalendar& cal);
void PLAT_ClockAdvance(uint32_t ms);

// ---------------------------------------------------------------------------
// Folders and the program file (native UTF-8 paths)

enum PlatFolder { PLAT_FOLDER_DATA, PLAT_FOLDER_DOCUMENTS, PLAT_FOLDER_CARD };

// The folder's path without a trailing separator, or "" when it has none
// (no card folder was named).
const char* PLAT_FolderPath(PlatFolder folder);
const char* PLAT_ProgramFile();
const char* PLAT_ProgramName();  // the program file's name without folder or extension
// Names another program file, whose name then also names the program folder
// (a tool that works on the program's data, or reads another file's stream).
void PLAT_ProgramFileSet(const char* path);

// ---------------------------------------------------------------------------
// Locale and system

// The date in the locale's short date format, and the time (no seconds) in
// the short time format: "9:05 AM" on a 12-hour clock, "09:05" on a 24-hour
// clock. Both write at most cap - 1 units and a terminating 0, and return
// the count written.
size_t PLAT_FormatShortDate(int year, int month, int day, PlatChar* out, size_t cap);
size_t PLAT_FormatShortTime(int hour, int minute, PlatChar* out, size_t cap);

size_t PLAT_OwnerName(PlatChar* out, size_t cap);   // "" when unknown
size_t PLAT_MakerText(PlatChar* out, size_t cap);   // the machine's maker and model
void PLAT_OsVersion(int* major, int* minor);
int PLAT_BatteryPercent();                          // 100 without a battery

// A message box with an OK button; without a window, the text goes to
// standard error.
void PLAT_MessageBox(const PlatChar* title, const PlatChar* text);
// Opens an http or https address in the desktop's web browser. False
// without a desktop (and always on a headless run), for anything but a web
// address, or when no opener could show it.
bool PLAT_OpenAddress(const PlatChar* address);

// ---------------------------------------------------------------------------
// Single instance

enum PlatInstance {
  PLAT_INSTANCE_FIRST,    // this is the only running copy
  PLAT_INSTANCE_RAISED,   // another copy runs and was asked to come to the front
};

// Takes the program's instance lock in its folder (the headless backend
// never does) and answers raise requests of later copies from the event pump.
PlatInstance PLAT_InstanceClaim();
void PLAT_InstanceRelease();

// ---------------------------------------------------------------------------
// Window and screen

// Screen size in pixels (--screen, default 480 x 640) and the scale metric:
// 256 at the density of a 240-pixel-wide screen, growing with the screen.
int PLAT_ScreenWidth();
int PLAT_ScreenHeight();
int PLAT_ScaleMetric();
// Gives a run without a window (a tool's) another screen size, 100 to 4096
// pixels a side; false, and nothing changed, with a window open or outside
// that range.
bool PLAT_ScreenSizeSet(int width, int height);

bool PLAT_WindowOpen(const PlatChar* title);  // shown at once, screen cleared to white
void PLAT_WindowClose();
bool PLAT_WindowIsOpen();
void PLAT_WindowRaise();

// The screen's pixels, 0x00RRGGBB, row after row; null without a window.
uint32_t* PLAT_ScreenPixels(int* width, int* height, int* pitchInPixels);
// Shows the whole screen at once.
void PLAT_ScreenPresent();
// Marks an area of the screen's pixels as changed. The window shows the
// changes together, once, when the round of PLAT_EventDispatch ends or
// PLAT_EventWait is about to wait: only the area that holds them (cut to
// the screen), so a small change never redraws the whole window.
void PLAT_ScreenPresentArea(int x, int y, int width, int height);
// Shows the changes marked so far now, for a caller that will not dispatch
// or wait for a while.
void PLAT_ScreenFlush();

// Writes 0x00RRGGBB pixels, pitchInPixels apart from row to row, as an RGB
// PNG file at a native path (screenshots and test pictures). False when the
// file cannot be written.
bool PLAT_PngWrite(const char* path, const uint32_t* pixels, int width, int height, int pitchInPixels);

// ---------------------------------------------------------------------------
// Events

enum PlatEventKind : uint16_t {
  PLAT_EV_PEN_DOWN,
  PLAT_EV_PEN_MOVE,
  PLAT_EV_PEN_UP,
  PLAT_EV_RIGHT_UP,      // the secondary button released
  PLAT_EV_KEY_DOWN,      // key: a Windows CE virtual key number (PLAT_VK_*)
  PLAT_EV_KEY_UP,
  PLAT_EV_CHAR,          // key: a 16-bit character
  PLAT_EV_FOCUS_GAINED,
  PLAT_EV_FOCUS_LOST,
  PLAT_EV_MINIMISED,
  PLAT_EV_SIZE_CHANGED,  // x, y: the new screen width and height
  PLAT_EV_PAINT,
  PLAT_EV_CLOSE,
  PLAT_EV_TIMER,         // key: the timer's identifier
  PLAT_EV_RESTORED,      // shown again after PLAT_EV_MINIMISED
};

enum : uint32_t {
  PLAT_MOD_SHIFT = 0x1,
  PLAT_MOD_CONTROL = 0x2,
  PLAT_MOD_ALT = 0x4,
};

struct PlatEvent {
  PlatEventKind kind;
  bool doubleTap;      // a pen-down close to the last one in time and place
  int32_t x, y;        // pen position in screen pixels, or size
  uint32_t key;
  uint32_t modifiers;  // PLAT_MOD_* held at the time of the event
};

enum : uint32_t {
  PLAT_VK_BACK = 8, PLAT_VK_TAB = 9, PLAT_VK_RETURN = 13, PLAT_VK_SHIFT = 16,
  PLAT_VK_CONTROL = 17, PLAT_VK_ALT = 18, PLAT_VK_ESCAPE = 27, PLAT_VK_SPACE = 32,
  PLAT_VK_PAGE_UP = 33, PLAT_VK_PAGE_DOWN = 34, PLAT_VK_END = 35, PLAT_VK_HOME = 36,
  PLAT_VK_LEFT = 37, PLAT_VK_UP = 38, PLAT_VK_RIGHT = 39, PLAT_VK_DOWN = 40,
  PLAT_VK_SELECT = 41, PLAT_VK_DELETE = 46, PLAT_VK_APPS = 93, PLAT_VK_F1 = 112,
  PLAT_VK_F5 = 116, PLAT_VK_LSHIFT = 160, PLAT_VK_RSHIFT = 161, PLAT_VK_LCONTROL = 162,
  PLAT_VK_RCONTROL = 163, PLAT_VK_LALT = 164, PLAT_VK_RALT = 165,
};

using PlatWindowProc = void (*)(const PlatEvent& event);

// Headless script commands that upper layers add (the forms runtime's
// "tap @TAG", "dump FILE", "expect-form NAME"). A command runs once the
// events of the lines before it are dispatched. It gets the text after its
// name, comments removed. PLAT_SCRIPT_PASS leaves the line to the commands
// added before it and then to the built-in ones, so a layer can take one
// form of a built-in command ("tap @TAG") and leave the others ("tap X Y");
// PLAT_SCRIPT_FAILED ends the script with the text the command wrote into
// error (at most errorSize bytes, NUL-terminated) and the run fails.
enum PlatScriptResult { PLAT_SCRIPT_DONE, PLAT_SCRIPT_PASS, PLAT_SCRIPT_FAILED };
using PlatScriptRun = PlatScriptResult (*)(void* context, const char* arguments, char* error, size_t errorSize);
// Adds the command NAME (one word, no '#'); the last one added is asked
// first. False for a bad name. PLAT_Init and PLAT_Shutdown drop them all.
bool PLAT_ScriptCommandAdd(const char* name, PlatScriptRun run, void* context);
void PLAT_ScriptCommandRemove(const char* name, PlatScriptRun run, void* context);

// The routine that receives every dispatched event (the window procedure).
void PLAT_WindowProcSet(PlatWindowProc proc);
// Dispatches every event that is waiting, timers that are due among them;
// returns how many there were.
int PLAT_EventDispatch();
// Waits until an event is waiting or ms milliseconds have passed.
void PLAT_EventWait(uint32_t ms);
// Queues an event as if the window had sent it.
void PLAT_EventPost(const PlatEvent& event);

bool PLAT_KeyIsDown(uint32_t virtualKey);
bool PLAT_PenIsDown(int32_t* x, int32_t* y);

// Periodic timers: each fires a PLAT_EV_TIMER event every periodMs, never
// more than one waiting at a time. Starting a running timer restarts it.
void PLAT_TimerStart(uint32_t id, uint32_t periodMs);
void PLAT_TimerStop(uint32_t id);

// Whether Caps Lock is on, where the window system tells (false without a
// window). Caps Lock never sets PLAT_MOD_SHIFT.
bool PLAT_CapsLockIsOn();

// ---------------------------------------------------------------------------
// Clipboard
//
// Text on the system's clipboard (UTF-8 there) in a window; without one, or
// when the window system refuses, a process-wide store that the headless
// script's "clipboard TEXT" fills, so that scripts and tests can paste.

// Puts count units of text on the clipboard (a 0 among them ends it; lone
// surrogates become U+FFFD). True: when the window system refuses it, the
// store still holds it for this process.
bool PLAT_ClipboardSet(const PlatChar* text, size_t count);
// The clipboard's text: at most cap - 1 units and a 0 into out (nothing with
// cap 0); returns the count, 0 for an empty clipboard.
size_t PLAT_ClipboardGet(PlatChar* out, size_t cap);

// ---------------------------------------------------------------------------
// Sound
//
// Sounds play asynchronously: the call returns at once, and a new sound cuts
// the one still playing. Without an audio device (no sound server, SDL's
// audio fails to start, the headless backend) a sound that would play is
// dropped silently and still reported as played.

// Plays a RIFF WAVE held in size bytes: uncompressed PCM, 8-bit unsigned or
// 16-bit signed little-endian samples, mono or stereo, 1000 to 192000
// samples a second, a "fmt " chunk before the "data" chunk, every chunk
// inside the RIFF chunk and the RIFF chunk inside the bytes. The bytes are
// outside input: false, and nothing played, for anything else (truncated,
// a chunk size past the end, zero channels, no whole sample frame), never a
// read outside them. The bytes may be freed once it returns.
bool PLAT_SoundPlayWave(const uint8_t* bytes, size_t size);

// The system's beeps: a short tone of a pitch of its own for each kind,
// played as PLAT_SoundPlayWave plays a sound. False for an unknown kind.
enum PlatBeep { PLAT_BEEP_INFO, PLAT_BEEP_ERROR, PLAT_BEEP_EXCLAMATION, PLAT_BEEP_QUESTION };
bool PLAT_SoundBeep(PlatBeep kind);

// The sounds and beeps reported as played since the platform started (heard
// or dropped for want of a device): the tests' view of what was played.
uint32_t PLAT_SoundPlayedCount();

// ---------------------------------------------------------------------------
// Files and folders
//
// Paths are 16-bit text, converted to the system's UTF-8 here; the layer
// adds no path syntax of its own. Files are plain descriptors.

// The native text of PLAT_FolderPath, PLAT_ProgramFile or PLAT_ProgramName
// as 16-bit text: at most cap - 1 units and a 0; returns the count.
size_t PLAT_NativeToWide(const char* native, PlatChar* out, size_t cap);

using PlatFile = int;
constexpr PlatFile PLAT_FILE_NONE = -1;

// Another folder whose entries are outside input like the card's: the
// folder that a desktop program shares with this one. Paths below it are
// walked as paths below the card's folder are.
void PLAT_FolderShare(const PlatChar* path);

enum PlatOpenMode {
  PLAT_OPEN_READ,    // the file must exist
  PLAT_OPEN_WRITE,   // write only; created when missing, never truncated
  PLAT_OPEN_UPDATE,  // read and write; created when missing, never truncated
};

// Below the card's folder every entry is outside input: whoever had the
// card may have left symbolic links there that lead anywhere, even into the
// data folder, and FIFOs or devices that would hang or harm an open. So no
// operation on a path below PLAT_FolderPath(PLAT_FOLDER_CARD) passes
// through a symbolic link, at any level: each folder on the way is opened
// without following one, and the operation works relative to the last.
// The card's folder itself is resolved as the user named it. Without
// followLinks (where a function takes it) the same holds for the whole of
// any path. Elsewhere links are the user's own and are followed.
//
// Only regular files are ever opened, anywhere: PLAT_FILE_NONE when the
// system refuses, or the path names anything else (a folder, a FIFO, a
// socket, a device; their opens would block or act); and for writing on the
// card also a file with more than one name, whose other name may lie
// outside it.
PlatFile PLAT_FileOpen(const PlatChar* path, PlatOpenMode mode, bool followLinks = true);
void PLAT_FileClose(PlatFile file);
// The bytes moved (fewer than n only at the end of the file or when the
// storage is full), or -1 when the system fails.
int64_t PLAT_FileRead(PlatFile file, void* buffer, size_t n);
int64_t PLAT_FileWrite(PlatFile file, const void* buffer, size_t n);
// origin 0 the start, 1 the current position, 2 the end. The new position,
// or -1 with the position unchanged.
int64_t PLAT_FileSeek(PlatFile file, int64_t offset, int origin);
bool PLAT_FileSetSize(PlatFile file, int64_t length);  // cuts or extends with zeros
int64_t PLAT_FileLength(PlatFile file);                // -1 when unknown

struct PlatFileInfo {
  uint64_t size;
  PlatCalendar modified;  // local wall-clock time of the last write
  bool isDirectory;
  bool readOnly;          // nobody may write it
  // Neither a regular file nor a folder: a symbolic link that was not
  // followed (or leads nowhere), a FIFO, a socket or a device.
  bool foreign;
};

// What the path names (a symbolic link is followed, except below the
// card's folder); false when nothing, and on the card for anything but a
// regular file or a folder.
bool PLAT_PathInfo(const PlatChar* path, PlatFileInfo* out);
bool PLAT_FileDelete(const PlatChar* path);                      // regular files only on the card
bool PLAT_FileRename(const PlatChar* from, const PlatChar* to);  // never replaces an existing entry
bool PLAT_DirCreate(const PlatChar* path);                       // false when it exists already
bool PLAT_DirCreateAll(const PlatChar* path);  // with missing parents; true when it exists afterwards

// Why a path below the card's folder must not be used: a folder on the way
// or the entry itself is a symbolic link, or the entry is neither a regular
// file nor a folder. PLAT_PATH_USABLE for every other path, and for a path
// whose entry is missing.
enum PlatPathRefusal { PLAT_PATH_USABLE, PLAT_PATH_LINK, PLAT_PATH_SPECIAL };
PlatPathRefusal PLAT_PathRefusal(const PlatChar* path);

// A folder's entries in byte order of their names, "." and ".." among them,
// so that a listing comes out the same on every run and file system. Below
// the card's folder (or without followLinks) links are not followed: such
// an entry comes out as the link itself, foreign.
struct PlatDir;
PlatDir* PLAT_DirOpen(const PlatChar* path, bool followLinks = true);  // null when it cannot be read
// The next entry's name (at most cap - 1 units and a 0) and what it names;
// false at the end. An entry that vanished since the open is passed over.
bool PLAT_DirNext(PlatDir* dir, PlatChar* name, size_t cap, PlatFileInfo* info);
void PLAT_DirClose(PlatDir* dir);

// The bytes free to this user and the size of the storage holding the path.
bool PLAT_DiskSpace(const PlatChar* path, uint64_t* available, uint64_t* total);

// Changing a file as a whole. A scratch copy is created beside the file,
// exclusively and locked by this process for as long as its descriptor is
// open; it is flushed and renamed over the file in one step, so a kill or a
// power cut leaves the old file or the new one, never a mixture. Without
// followLinks no part of a path may be a symbolic link.
//
// The locked, empty scratch file; PLAT_FILE_NONE when another running
// process holds one under that name, or the system refuses. One that a dead
// process left is removed first.
PlatFile PLAT_ScratchCreate(const PlatChar* path, bool followLinks);
// Removes a scratch file that no running process holds (a regular file
// only); true when nothing is left under the name.
bool PLAT_ScratchRemoveAbandoned(const PlatChar* path, bool followLinks);
bool PLAT_ScratchRemove(const PlatChar* path, bool followLinks);
// The whole content of one open file into another, with its permissions.
bool PLAT_FileCopyContent(PlatFile from, PlatFile to);
// The file's bytes and length reach the storage.
bool PLAT_FileSync(PlatFile file);
// Renames a regular file, replacing what the new name held, then flushes
// the folder so that the new name survives a power cut.
bool PLAT_FileReplace(const PlatChar* from, const PlatChar* to, bool followLinks);
// The open file is still the one the path names (nobody renamed another
// file over it).
bool PLAT_FileIsAt(PlatFile file, const PlatChar* path, bool followLinks);

// ---------------------------------------------------------------------------
// Fonts
//
// Faces come from the system's font configuration: a family it lacks gives
// way to the closest sans-serif it has. Sizes and metrics are in pixels.

struct PlatFont;

struct PlatFontMetrics {
  int ascent;   // from the top of the cell down to the baseline
  int descent;  // from the baseline down to the bottom of the cell
  int height;   // the cell: ascent + descent
};

// One rendered glyph. The mask is valid until the font is resized or closed.
struct PlatGlyph {
  const uint8_t* coverage;  // height rows of stride bytes, 0 nothing .. 255 all; none when empty
  int width, height, stride;
  int left;     // from the pen to the mask's left edge
  int top;      // from the baseline up to the mask's top row
  int advance;  // how far the pen moves
};

// A family of none is the system's default sans-serif. Null when the
// system has no usable face at all.
PlatFont* PLAT_FontOpen(const char* family, bool bold);
void PLAT_FontClose(PlatFont* font);
// Scales the face so that its cell is cellHeight pixels tall; false for a
// height under 1 or one the face refuses.
bool PLAT_FontSetSize(PlatFont* font, int cellHeight);
void PLAT_FontMetrics(const PlatFont* font, PlatFontMetrics* out);
// The glyph of a Unicode code point (the face's missing-glyph sign when it
// has none); false when the face cannot render it.
bool PLAT_FontGlyph(PlatFont* font, uint32_t codePoint, PlatGlyph* out);
// The names the face of an open font gives itself ("DejaVu Sans", "Bold"),
// which tell a face apart from the one another system chose for the same
// request. Valid while the font is open; "" for a name the face lacks.
// false (both "") for no font.
struct PlatFontNames {
  const char* family;
  const char* style;
};
bool PLAT_FontNames(const PlatFont* font, PlatFontNames* out);
