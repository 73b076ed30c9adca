// Paths inside a volume and the platform paths built from them.
//
// A volume's paths are '/'-separated texts starting from the volume root
// "/"; '\' is taken as a separator everywhere, since the program's texts use
// it in places. A platform path is the volume's native root folder followed
// by such a path.
#include <iterator>
#include <string>
#include <string_view>

#include "file/filestate.h"
#include "machine/debug.h"
#include "machine/strings.h"
#include "machine/textconv.h"

namespace {

// Turns the directory and name texts of callers into platform paths, and joins, splits and checks
// volume paths as plain text. Volume data is reached through FindVolume, which needs a started
// layer and a known volume. Joining goes through Append, which asks Restarts whether the new text
// replaces the path so far. Joined paths grow in a std::string and reach the caller's buffer
// through CopyOut, which enforces FILE_PATH_MAX. The disk is consulted only by FILE_PlatformPath,
// for a removable volume.
constexpr char kRootText[] = "/";
constexpr std::string_view kForbiddenInNames = "\"*/:<>?\\`{|}";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Null becomes an empty view, so the code below tests only for empty; building a string_view from
// a null pointer directly is undefined.
std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::string_view SkipSeparators(std::string_view text) {
  while (!text.empty() && IsSeparator(text.front())) text.remove_prefix(1);
  return text;
}

// A relative text that starts over: a leading separator (the volume root),
// or one of the prefixes '!', '~', '^', ':' alone or before a separator.
// Returns the folder it starts from, and in *rest what follows the prefix.
bool Restarts(const FileVolume& volume, std::string_view relative, std::string* start,
              std::string_view* rest) {
  if (relative.empty()) return false;
  const char first = relative.front();
  if (IsSeparator(first)) {
    *start = kRootText;
    *rest = SkipSeparators(relative);
    return true;
  }
  const bool prefix = first == '!' || first == '~' || first == '^' || first == ':';
  // "!/data" starts over in the program folder, while "!data" is an ordinary relative name.
  if (!prefix || (relative.size() > 1 && !IsSeparator(relative[1]))) return false;
  // "~" and "^" have no folders of their own here: they mean the root, as
  // "!" does on every volume but the first.
  *start = kRootText;
  if (first == '!') *start += volume.programFolder;
  *rest = SkipSeparators(relative.substr(1));
  return true;
}

// FILE_PathAppend on a text of any length.
ErrCode Append(const FileVolume& volume, std::string& path, std::string_view relative) {
  // An empty text means one folder up: "/a/b/" loses its trailing separator, is cut after the last
  // one left and becomes "/a/". At the root there is nowhere to go, and path stays as it was.
  if (relative.empty()) {
    if (path.size() <= 1) return ERR_FAILED;
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    const size_t last = path.find_last_of("/\\");
    path.resize(last == std::string::npos ? 0 : last + 1);
    if (path.empty()) path.assign(1, kRootText[0]);
    return ERR_NONE;
  }
  std::string start;
  // Restarts takes its view by value, so relative can be input and output at once. When it returns
  // false it has written neither output.
  if (Restarts(volume, relative, &start, &relative)) path = start;
  if (relative.empty()) return ERR_NONE;
  if (!path.empty() && !IsSeparator(path.back())) path += '/';
  path += relative;
  // The closing separator marks the result as a folder: "/a/" with "b" gives "/a/b/", with "/c" it
  // gives "/c/".
  if (!IsSeparator(path.back())) path += '/';
  return ERR_NONE;
}

const FileVolume* FindVolume(VolumeIndex volume, ErrCode* error) {
  FileState* state = FILE_StateFind();
  if (!state) {
    *error = ERR_FILE_NOT_STARTED;
    return nullptr;
  }
  const FileVolume* entry = FILE_VolumeEntry(*state, volume);
  *error = FILE_Result(entry != nullptr, ERR_FILE_BAD_VOLUME);
  return entry;
}

// Refuses a long text instead of cutting it, since a shortened path would name something else: 255
// characters fit, 256 fail with out untouched.
ErrCode CopyOut(const std::string& text, char* out) {
  if (text.size() > FILE_PATH_MAX) return ERR_FILE_FAILED;
  STR_CopyN(out, text.c_str(), FILE_PATH_MAX + 1);
  return ERR_NONE;
}

// The card's folder is looked for at every use, under the name the
// platform gives it now: its own links are resolved only while it is
// there, and the platform refuses the links below the folder it names, so
// every path on the card must start with that name.
bool CardIsPresent(FileVolume& volume) {
  WideChar wide[FILE_ROOT_MAX + 1];
  char root[FILE_ROOT_MAX + 1];
  const size_t units = SYS_NativeToWide(SYS_FolderPath(SYS_FOLDER_CARD), wide, std::size(wide));
  if (units == 0 || units >= FILE_ROOT_MAX || !FILE_NarrowExact(wide, root, FILE_ROOT_MAX)) return false;
  if (root[units - 1] != '/') STR_Cat(root, "/");
  STR_Copy(volume.rootPath, root);
  SysFileInfo info{};
  return SYS_PathInfo(FILE_Widen(volume.rootPath).text, &info) && info.isDirectory;
}

// Whoever had the card may have left links and special files on it: a
// path through one is refused before any operation, and said so on the
// running account.
bool RefusedOnCard(VolumeIndex volume, const char* path, const char* directory, const char* name) {
  const SysPathRefusal refusal = SYS_PathRefusal(FILE_Widen(path).text);
  if (refusal == SYS_PATH_USABLE) return false;
  const char* what = refusal == SYS_PATH_LINK ? "goes through a symbolic link" : "is no regular file or folder";
  const char* folder = directory ? directory : "";
  if (name && name[0]) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "            Refused: '%s' in %hd:'%s' %s\n", name, volume, folder, what);
  } else {
    DBG_Print(FCC("REPO"), 0, 0, -1, "            Refused: %hd:'%s' %s\n", volume, folder, what);
  }
  return true;
}

}  // namespace

bool FILE_IsCompletePath(const char* directory) { return directory && directory[0] == ':'; }

bool FILE_IsPlainName(const char* name) {
  const std::string_view text = Text(name);
  return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == text.npos;
}

// A complete directory lets any name through, even an empty one or one with separators; otherwise
// the name must be a single path component.
ErrCode FILE_CheckNameArgument(const char* directory, const char* name) {
  return FILE_Result(FILE_IsCompletePath(directory) || FILE_IsPlainName(name), ERR_FILE_BAD_NAME);
}

FileWidePath FILE_Widen(const char* path) {
  FileWidePath wide{};
  // The cast keeps bytes from 0x80 up from turning negative where char is signed.
  for (size_t i = 0; path && path[i] && i < FILE_PATH_MAX; ++i) wide.text[i] = STR_WidenChar(uint8_t(path[i]));
  return wide;
}

bool FILE_NarrowExact(const WideChar* wide, char* out, size_t cap) {
  size_t i = 0;
  for (; i < cap && wide[i]; ++i) {
    const uint8_t narrow = STR_NarrowChar(wide[i]);
    if (STR_WidenChar(narrow) != wide[i]) return false;
    out[i] = char(narrow);
  }
  if (i == cap) return false;
  out[i] = '\0';
  return true;
}

ErrCode FILE_BuildPath(VolumeIndex volume, char* out, const char* directory, const char* name,
                       bool /*trailingSeparator: only for volume kinds this platform has not*/) {
  ErrCode error = ERR_NONE;
  const FileVolume* entry = FindVolume(volume, &error);
  if (!entry) return error;
  if (!out) return ERR_FILE_BAD_VOLUME;
  // Later failures leave an empty text in out. directory and name are read after this write, so
  // they must not point into out.
  out[0] = '\0';
  const std::string_view folder = Text(directory);
  const bool complete = FILE_IsCompletePath(directory);
  std::string built;
  if (complete) {
    built = folder.substr(1);
  } else {
    if (!entry->hasRoot) return ERR_FILE_FAILED;
    std::string inside = kRootText;
    // With currentDir "/docs/", the folder "img" becomes "/docs/img/"; a prefix such as "!"
    // discards currentDir again in the next Append. An empty currentDir makes Append fail with
    // inside still "/", so the result can be ignored.
    if (!folder.empty() && !IsSeparator(folder.front())) Append(*entry, inside, entry->currentDir);
    if (!folder.empty()) Append(*entry, inside, folder);
    // The leading "/" of inside is dropped, so rootPath has to end in a separator itself.
    built = std::string(entry->rootPath) + inside.substr(1);
  }
  std::string_view file = Text(name);
  if (!file.empty()) {
    if (!built.empty() && !IsSeparator(built.back())) built += '/';
    // After ":" alone, built is still empty, so a full platform path given as name keeps its
    // leading separator.
    built += complete ? file : SkipSeparators(file);
  }
  // The native separator is '/': every '\' of the program's texts means it.
  for (char& c : built) {
    if (c == '\\') c = '/';
  }
  return CopyOut(built, out);
}

ErrCode FILE_PlatformPath(VolumeIndex volume, char* out, const char* directory, const char* name) {
  FileState* state = FILE_StateFind();
  FileVolume* entry = state ? FILE_VolumeEntry(*state, volume) : nullptr;
  const bool onCard = entry && entry->removable && !FILE_IsCompletePath(directory);
  if (onCard && (!entry->hasRoot || !CardIsPresent(*entry))) return ERR_FILE_FAILED;
  const ErrCode error = FILE_BuildPath(volume, out, directory, name, false);
  if (error != ERR_NONE || !onCard) return error;
  return FILE_Result(!RefusedOnCard(volume, out, directory, name), ERR_FILE_FAILED);
}

ErrCode FILE_PathAppend(VolumeIndex volume, char* path, const char* relative) {
  ErrCode error = ERR_NONE;
  const FileVolume* entry = FindVolume(volume, &error);
  if (!entry) return error;
  if (!path) return ERR_FILE_BAD_VOLUME;
  // Working on a copy leaves the caller's path unchanged on every error.
  std::string result = path;
  error = Append(*entry, result, Text(relative));
  return error != ERR_NONE ? error : CopyOut(result, path);
}

ErrCode FILE_PathSplit(VolumeIndex volume, const char* path, char* directory, char* name) {
  ErrCode error = ERR_NONE;
  if (!FindVolume(volume, &error)) return error;
  std::string_view text = Text(path);
  if (text.size() > FILE_PATH_MAX) return ERR_FILE_BAD_VOLUME;
  while (!text.empty() && IsSeparator(text.back())) text.remove_suffix(1);
  const size_t last = text.find_last_of("/\\");
  // Both parts are copied before anything is written, so directory or name may be the same buffer
  // as path. "/a/b/" splits into "/a/" and "b", "b" into "/" and "b".
  const std::string folder = last == text.npos ? std::string(kRootText) : std::string(text.substr(0, last + 1));
  const std::string file(last == text.npos ? text : text.substr(last + 1));
  if (directory) STR_CopyN(directory, folder.c_str(), FILE_PATH_MAX + 1);
  if (name) STR_CopyN(name, file.c_str(), FILE_PATH_MAX + 1);
  return ERR_NONE;
}

// Returns 1 only if the name was acceptable as given: repairing "a:b" to "a_b" still returns 0. A
// space is refused only in first place.
int16_t FILE_CheckName(VolumeIndex, char* name, bool repair) {
  if (!name) return 0;
  bool acceptable = true;
  for (size_t i = 0; name[i]; ++i) {
    const bool bad = kForbiddenInNames.find(name[i]) != kForbiddenInNames.npos || (i == 0 && name[i] == ' ');
    if (!bad) continue;
    acceptable = false;
    if (!repair) break;
    name[i] = '_';
  }
  return acceptable ? 1 : 0;
}

ErrCode FILE_VolumeRoot(VolumeIndex volume, char* out) {
  ErrCode error = ERR_NONE;
  if (!FindVolume(volume, &error)) return error;
  if (!out) return ERR_FILE_BAD_VOLUME;
  STR_Copy(out, kRootText);
  return ERR_NONE;
}

int16_t FILE_IsRoot(VolumeIndex volume, const char* path) {
  ErrCode error = ERR_NONE;
  if (!FindVolume(volume, &error)) return 0;
  return Text(path).size() <= 1 ? 1 : 0;
}
