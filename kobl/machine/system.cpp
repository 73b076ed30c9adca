#include "machine/system.h"

#include <optional>
#include <string_view>

#include "machine/debug.h"
#include "machine/textconv.h"
#include "machine/timesecs.h"
#include "plat/platform.h"

namespace {

constexpr uint32_t kIdleWaitMs = 100;

FourCharCode g_appCreator = 0;
SysMessageProc g_messageProc = nullptr;
constexpr size_t kMakerTextMax = 128;

uint32_t MakerClass() {
  PlatChar wide[kMakerTextMax];
  PLAT_MakerText(wide, kMakerTextMax);
  const std::string_view maker = STR_ToNarrowTemp(wide);
  DBG_Print(FCC("text"), 0, 0, -1, "Device OEM ID '%s'", maker.data());
  // This test comes first, so a maker text holding both Treo and HTC gives the Palm code.
  if (maker.find("Treo") != maker.npos || maker.find("Palm") != maker.npos) return FCC("Palm");
  if (maker.find("HTC") != maker.npos) return FCC("HTC ");
  return 0;
}

uint32_t OsVersion() {
  int major = 0, minor = 0;
  PLAT_OsVersion(&major, &minor);
  // Version 5.2 becomes 0x52 shifted up 20 bits, 0x05200000; a minor number above 15 would carry
  // into the major digit.
  return (uint32_t(major) * 16 + uint32_t(minor)) << 20;
}

uint32_t Uses24HourClock() {
  char text[16];
  // A minute before midnight tells the clocks apart by the first character: 23:59 against 11:59.
  TIME_FormatTime(text, 23, 59);
  return text[0] == '2' ? 1 : 0;
}

// Every kind of the platform is named here (the compiler asks for a new one);
// a value outside them is not passed on.
std::optional<SysMessageKind> MessageKind(PlatEventKind kind) {
  switch (kind) {
    case PLAT_EV_PEN_DOWN: return SYS_MSG_PEN_DOWN;
    case PLAT_EV_PEN_MOVE: return SYS_MSG_PEN_MOVE;
    case PLAT_EV_PEN_UP: return SYS_MSG_PEN_UP;
    case PLAT_EV_RIGHT_UP: return SYS_MSG_RIGHT_UP;
    case PLAT_EV_KEY_DOWN: return SYS_MSG_KEY_DOWN;
    case PLAT_EV_KEY_UP: return SYS_MSG_KEY_UP;
    case PLAT_EV_CHAR: return SYS_MSG_CHAR;
    case PLAT_EV_FOCUS_GAINED: return SYS_MSG_FOCUS_GAINED;
    case PLAT_EV_FOCUS_LOST: return SYS_MSG_FOCUS_LOST;
    case PLAT_EV_MINIMISED: return SYS_MSG_MINIMISED;
    case PLAT_EV_SIZE_CHANGED: return SYS_MSG_SIZE_CHANGED;
    case PLAT_EV_PAINT: return SYS_MSG_PAINT;
    case PLAT_EV_CLOSE: return SYS_MSG_CLOSE;
    case PLAT_EV_TIMER: return SYS_MSG_TIMER;
    case PLAT_EV_RESTORED: return SYS_MSG_RESTORED;
  }
  return std::nullopt;
}

uint32_t MessageModifiers(uint32_t platform) {
  uint32_t modifiers = 0;
  if (platform & PLAT_MOD_SHIFT) modifiers |= SYS_MOD_SHIFT;
  if (platform & PLAT_MOD_CONTROL) modifiers |= SYS_MOD_CONTROL;
  if (platform & PLAT_MOD_ALT) modifiers |= SYS_MOD_ALT;
  return modifiers;
}

void DeliverMessage(const PlatEvent& event) {
  const std::optional<SysMessageKind> kind = MessageKind(event.kind);
  if (!g_messageProc || !kind) return;
  g_messageProc(SysMessage{*kind, event.doubleTap, event.x, event.y, event.key,
                           MessageModifiers(event.modifiers)});
}

}  // namespace

int SYS_PlatformStart(int argc, char** argv) { return PLAT_Init(argc, argv); }

int SYS_PlatformStop() { return PLAT_Shutdown(); }

int SYS_ToolStart(int argc, char** argv, int* next) { return PLAT_InitTool(argc, argv, next); }

const char* SYS_ProgramFile() { return PLAT_ProgramFile(); }

void SYS_MessageBox(const WideChar* title, const WideChar* text) { PLAT_MessageBox(title, text); }

bool SYS_OpenAddress(const char* address) { return PLAT_OpenAddress(STR_ToWideTemp(address)); }

void SYS_ProgramFileSet(const char* path) { PLAT_ProgramFileSet(path); }

bool SYS_DataFolderCheck() { return PLAT_DataFolderCheck(); }

uint32_t SYS_Info(int16_t kind) {
  switch (kind) {
    case SYS_INFO_PLATFORM: return FCC("WNCE");
    case SYS_INFO_MAKER: return MakerClass();
    case SYS_INFO_OS_VERSION: return OsVersion();
    case SYS_INFO_BATTERY: return uint32_t(PLAT_BatteryPercent());
    case SYS_INFO_24_HOUR: return Uses24HourClock();
    default: return 0;
  }
}

void SYS_OwnerName(char* out) {
  if (!out) return;
  PlatChar wide[SYS_OWNER_NAME_MAX + 1];
  PLAT_OwnerName(wide, SYS_OWNER_NAME_MAX + 1);
  size_t i = 0;
  for (; wide[i]; ++i) out[i] = char(STR_NarrowChar(wide[i]));
  out[i] = '\0';
}

void SYS_AppCreatorSet(FourCharCode creator) { g_appCreator = creator; }

FourCharCode SYS_AppCreator() { return g_appCreator; }

void SYS_MessageProcSet(SysMessageProc proc) {
  g_messageProc = proc;
  PLAT_WindowProcSet(proc ? DeliverMessage : nullptr);
}

void SYS_Yield() {
  if (SYS_DispatchWaiting() == 0) PLAT_EventWait(kIdleWaitMs);
}

int32_t SYS_DispatchWaiting() { return PLAT_EventDispatch(); }
