// The real window: SDL2 shows the screen pixels scaled by the zoom factor
// and turns mouse, keyboard and window events into platform events.
//
// Under X another program may destroy the window (xdotool, a window
// manager's kill) or end the connection to the server (xkill). SDL reports
// neither, and Xlib's own handlers end the process on the spot, leaving the
// preferences unsaved and the instance's socket behind. So the backend
// watches the window's X events itself and takes over Xlib's error and
// connection-loss handling: either becomes a close request, and the program
// stops as it always does.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

// The window's side of the X connection, when SDL runs on X.
struct XWatch {
  Display* display = nullptr;
  ::Window window = 0;
  bool windowGone = false;      // destroyed by another program
  bool connectionLost = false;  // the server closed the connection
  bool closeSent = false;
};

struct SdlState {
  SDL_Window* window = nullptr;
  bool videoStarted = false;
  bool videoAbandoned = false;  // the X connection broke: SDL's video is not taken down
  bool leftDown = false;
  bool firstFrameShown = false;
  XWatch x;
  // The audio device, opened at the first sound; once audio failed to
  // start it is not tried again, and sounds are dropped.
  SDL_AudioDeviceID audio = 0;
  SDL_AudioSpec audioSpec{};
  bool audioTried = false;
};

SdlState g_sdl;

// Xlib's handlers are process-wide and end the process on any error; they
// are replaced while SDL's video runs. SDL takes its error handler back
// when its video stops; the connection handler is put back here.
struct XHandlers {
  XIOErrorHandler connection = nullptr;
  bool replaced = false;
};

XHandlers g_xHandlers;

// SDL makes no request that should fail, and handles those that may with
// handlers of its own; any other error comes from a window that another
// program destroyed: requests on it (and on SDL's drawing resources for
// it) fail, and may do so before the window's destruction is read. The
// error is dropped, and the window counts as lost.
int OnXError(Display*, XErrorEvent* error) {
  if (PLAT_Verbose() && !g_sdl.x.windowGone) {
    std::fprintf(stderr, "%s: X error %u (request %u.%u) on 0x%lx: the window counts as lost\n", PLAT_ProgramName(),
                 unsigned(error->error_code), unsigned(error->request_code), unsigned(error->minor_code),
                 static_cast<unsigned long>(error->resourceid));
  }
  g_sdl.x.windowGone = true;
  return 0;
}

// Xlib's own handler of a broken connection ends the process; this one
// says what happened and returns, and the exit handler below is called.
int OnXConnectionBroken(Display*) {
  if (!g_sdl.x.connectionLost) {
    std::fprintf(stderr, "%s: the connection to the X server was lost\n", PLAT_ProgramName());
  }
  return 0;
}

// Called instead of Xlib's exit; Xlib then fails every later request on
// the connection without waiting.
void OnXConnectionLost(Display* display, void*) {
  if (display == g_sdl.x.display) g_sdl.x.connectionLost = true;
}

void ReplaceXHandlers() {
  if (g_xHandlers.replaced || std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
  XSetErrorHandler(OnXError);
  g_xHandlers.connection = XSetIOErrorHandler(OnXConnectionBroken);
  g_xHandlers.replaced = true;
}

void RestoreXConnectionHandler() {
  if (!g_xHandlers.replaced) return;
  XSetIOErrorHandler(g_xHandlers.connection);
  g_xHandlers = XHandlers{};
}

bool XWindowInfo(SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return g_sdl.window && SDL_GetWindowWMInfo(g_sdl.window, info) && info->subsystem == SDL_SYSWM_X11;
}

// SDL may replace the X window under the same SDL window, destroying the
// one before: its accelerated framebuffer does, when the user's
// SDL_FRAMEBUFFER_ACCELERATION asks for it.
void FollowXWindow() {
  SDL_SysWMinfo info;
  if (g_sdl.x.display && !g_sdl.x.connectionLost && XWindowInfo(&info)) g_sdl.x.window = info.info.x11.window;
}

void WatchXWindow() {
  SDL_SysWMinfo info;
  if (!XWindowInfo(&info)) return;
  XWatch& x = g_sdl.x;
  x.display = info.info.x11.display;
  x.window = info.info.x11.window;
  XSetIOErrorExitHandler(x.display, OnXConnectionLost, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Once the errors of the requests made so far (the window's own
// destruction among them) have reached this backend's handler.
void UnwatchXWindow() {
  XWatch& x = g_sdl.x;
  if (!x.display) return;
  if (!x.connectionLost) XSync(x.display, False);
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  x = XWatch{};
}

bool XWindowLost() { return g_sdl.x.windowGone || g_sdl.x.connectionLost; }

void OnSysWmEvent(const SDL_SysWMmsg& message) {
  const XEvent& event = message.msg.x11.event;
  if (message.subsystem != SDL_SYSWM_X11 || event.type != DestroyNotify) return;
  FollowXWindow();
  if (event.xdestroywindow.window == g_sdl.x.window) g_sdl.x.windowGone = true;
}

constexpr uint32_t kPollSliceMs = 100;  // how often a waiting pump answers raise requests

int Zoom() { return PLAT_Options().zoom; }

uint32_t ModifiersOf(uint32_t mod) {
  uint32_t held = 0;
  if (mod & KMOD_SHIFT) held |= PLAT_MOD_SHIFT;
  if (mod & KMOD_CTRL) held |= PLAT_MOD_CONTROL;
  if (mod & KMOD_ALT) held |= PLAT_MOD_ALT;
  return held;
}

uint32_t Modifiers() { return ModifiersOf(SDL_GetModState()); }

// The Windows CE virtual key of an SDL key, or 0 for keys the program
// does not know.
uint32_t VirtualKey(SDL_Keycode key) {
  // SDL names letter keys by their lower-case code, so SDLK_c becomes 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
  // SDL's digit keycodes are already the ASCII digits, so they pass through unchanged.
  if (key >= SDLK_0 && key <= SDLK_9) return uint32_t(key);
  if (key >= SDLK_F1 && key <= SDLK_F5) return PLAT_VK_F1 + uint32_t(key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE: return PLAT_VK_BACK;
    case SDLK_TAB: return PLAT_VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return PLAT_VK_RETURN;
    case SDLK_ESCAPE: return PLAT_VK_ESCAPE;
    case SDLK_SPACE: return PLAT_VK_SPACE;
    case SDLK_PAGEUP: return PLAT_VK_PAGE_UP;
    case SDLK_PAGEDOWN: return PLAT_VK_PAGE_DOWN;
    case SDLK_END: return PLAT_VK_END;
    case SDLK_HOME: return PLAT_VK_HOME;
    case SDLK_LEFT: return PLAT_VK_LEFT;
    case SDLK_UP: return PLAT_VK_UP;
    case SDLK_RIGHT: return PLAT_VK_RIGHT;
    case SDLK_DOWN: return PLAT_VK_DOWN;
    case SDLK_SELECT: return PLAT_VK_SELECT;
    case SDLK_DELETE: return PLAT_VK_DELETE;
    case SDLK_APPLICATION: return PLAT_VK_APPS;
    case SDLK_LSHIFT: return PLAT_VK_LSHIFT;
    case SDLK_RSHIFT: return PLAT_VK_RSHIFT;
    case SDLK_LCTRL: return PLAT_VK_LCONTROL;
    case SDLK_RCTRL: return PLAT_VK_RCONTROL;
    case SDLK_LALT: return PLAT_VK_LALT;
    case SDLK_RALT: return PLAT_VK_RALT;
    default: return 0;
  }
}

void QueueWith(uint32_t modifiers, PlatEventKind kind, int32_t x = 0, int32_t y = 0, uint32_t key = 0,
               bool doubleTap = false) {
  PlatEvent event{};
  event.kind = kind;
  event.doubleTap = doubleTap;
  event.x = x;
  event.y = y;
  event.key = key;
  event.modifiers = modifiers;
  PLAT_EventQueue(event);
}

void Queue(PlatEventKind kind, int32_t x = 0, int32_t y = 0, uint32_t key = 0, bool doubleTap = false) {
  QueueWith(Modifiers(), kind, x, y, key, doubleTap);
}

void QueueText(const char* utf8) {
  // Each decoded unit uses up at least one byte of text, so a buffer as long as SDL's own text
  // field holds the whole text with its terminator.
  PlatChar units[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const size_t count = PLAT_Utf16FromUtf8(utf8, units, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (size_t i = 0; i < count; ++i) Queue(PLAT_EV_CHAR, 0, 0, units[i]);
}

// A key takes the modifiers held when it was pressed, which the event
// carries: by the time it is read, SDL's own state may have moved on (keys
// pressed and let go faster than the program reads them).
void QueueKey(const SDL_KeyboardEvent& key) {
  const uint32_t vk = VirtualKey(key.keysym.sym);
  const uint32_t modifiers = ModifiersOf(key.keysym.mod);
  if (key.type == SDL_KEYUP) {
    if (vk) QueueWith(modifiers, PLAT_EV_KEY_UP, 0, 0, vk);
    return;
  }
  if (vk) QueueWith(modifiers, PLAT_EV_KEY_DOWN, 0, 0, vk);
  // The layout's characters come as text input.
  if (const uint32_t character = PLAT_KeyCharacter(vk, modifiers)) {
    QueueWith(modifiers, PLAT_EV_CHAR, 0, 0, character);
  }
}

void WindowSizeChanged(int windowWidth, int windowHeight) {
  // Leftover window pixels are dropped: 485 pixels at zoom 2 give a screen 242 wide. The lower
  // limit of 1 keeps the buffer from becoming empty in a tiny window.
  const int width = std::max(1, windowWidth / Zoom());
  const int height = std::max(1, windowHeight / Zoom());
  int oldWidth = 0, oldHeight = 0;
  PLAT_ScreenPixels(&oldWidth, &oldHeight, nullptr);
  // A change smaller than one zoomed pixel leaves the screen size as it was, so neither a resize
  // nor an event follows.
  if (width == oldWidth && height == oldHeight) return;
  PLAT_ScreenResize(width, height);
  Queue(PLAT_EV_SIZE_CHANGED, width, height);
}

void HandleWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      PLAT_ScreenPresent();
      Queue(PLAT_EV_PAINT);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(PLAT_EV_FOCUS_GAINED); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Queue(PLAT_EV_FOCUS_LOST); break;
    case SDL_WINDOWEVENT_MINIMIZED: Queue(PLAT_EV_MINIMISED); break;
    case SDL_WINDOWEVENT_RESTORED: Queue(PLAT_EV_RESTORED); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: WindowSizeChanged(window.data1, window.data2); break;
    case SDL_WINDOWEVENT_CLOSE: Queue(PLAT_EV_CLOSE); break;
    default: break;
  }
}

void HandleEvent(const SDL_Event& event) {
  const int zoom = Zoom();
  switch (event.type) {
    case SDL_QUIT: Queue(PLAT_EV_CLOSE); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_SYSWMEVENT: OnSysWmEvent(*event.syswm.msg); break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        g_sdl.leftDown = true;
        Queue(PLAT_EV_PEN_DOWN, event.button.x / zoom, event.button.y / zoom, 0, event.button.clicks >= 2);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && g_sdl.leftDown) {
        g_sdl.leftDown = false;
        Queue(PLAT_EV_PEN_UP, event.button.x / zoom, event.button.y / zoom);
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        Queue(PLAT_EV_RIGHT_UP, event.button.x / zoom, event.button.y / zoom);
      }
      break;
    case SDL_MOUSEMOTION:
      if (g_sdl.leftDown) Queue(PLAT_EV_PEN_MOVE, event.motion.x / zoom, event.motion.y / zoom);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: QueueKey(event.key); break;
    case SDL_TEXTINPUT:
      if (!(Modifiers() & PLAT_MOD_CONTROL)) QueueText(event.text.text);
      break;
    default: break;
  }
}

// SDL's accelerated framebuffer draws the window surface through a
// renderer, which on X destroys the window it was given and maps a second
// one: about 100 ms before the first frame, and a close request sent to the
// first window is lost. The window's own framebuffer (shared memory where
// the server offers it) shows a frame as fast, from the one window.
bool StartVideo() {
  if (g_sdl.videoStarted) return true;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_sdl.videoStarted = true;
  ReplaceXHandlers();
  return true;
}

bool WindowOpen(const std::string& title) {
  if (!StartVideo()) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", PLAT_ProgramName(), SDL_GetError());
    return false;
  }
  const int zoom = Zoom();
  g_sdl.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  PLAT_ScreenWidth() * zoom, PLAT_ScreenHeight() * zoom,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!g_sdl.window) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", PLAT_ProgramName(), SDL_GetError());
    return false;
  }
  WatchXWindow();
  if (PLAT_Verbose()) std::fprintf(stderr, "%s: window opened (video driver %s)\n", PLAT_ProgramName(), SDL_GetCurrentVideoDriver());
  SDL_StartTextInput();
  return true;
}

// Without its connection SDL cannot take a window down: it would wait for
// the server to confirm that the window is unmapped, for ever. Such a
// window, and SDL's video with it, is left for the end of the process.
void WindowClose() {
  if (g_sdl.x.connectionLost) g_sdl.videoAbandoned = true;
  if (g_sdl.window && !g_sdl.videoAbandoned) SDL_DestroyWindow(g_sdl.window);
  g_sdl.window = nullptr;
  UnwatchXWindow();
}

void WindowRaise() {
  if (!g_sdl.window || XWindowLost()) return;
  SDL_RestoreWindow(g_sdl.window);
  SDL_RaiseWindow(g_sdl.window);
}

// With --verbose, when the first frame reached the window system, on the
// real-time clock: a start-up measurement compares it with the moment it
// started the program.
void NoteFirstFrame() {
  if (g_sdl.firstFrameShown || !PLAT_Verbose()) return;
  g_sdl.firstFrameShown = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "%s: first frame shown at %lld ms of the real-time clock\n", PLAT_ProgramName(),
               static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

// Scales the area of the screen pixels into the window's surface and shows
// only that part of the window; pixels outside it stay as they are, so
// nothing flickers.
void PresentArea(int x, int y, int width, int height) {
  int screenWidth = 0, screenHeight = 0, pitch = 0;
  uint32_t* pixels = PLAT_ScreenPixels(&screenWidth, &screenHeight, &pitch);
  SDL_Surface* target = g_sdl.window && !XWindowLost() ? SDL_GetWindowSurface(g_sdl.window) : nullptr;
  if (!pixels || !target) return;
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(pixels, screenWidth, screenHeight, 32, pitch * 4,
                                                           SDL_PIXELFORMAT_RGB888);
  if (!screen) return;
  const int zoom = Zoom();
  SDL_Rect from{x, y, width, height};
  SDL_Rect to{x * zoom, y * zoom, width * zoom, height * zoom};
  if (zoom == 1) {
    SDL_BlitSurface(screen, &from, target, &to);
  } else {
    SDL_BlitScaled(screen, &from, target, &to);
  }
  SDL_FreeSurface(screen);
  SDL_UpdateWindowSurfaceRects(g_sdl.window, &to, 1);
  NoteFirstFrame();
}

void Present() {
  int width = 0, height = 0;
  if (PLAT_ScreenPixels(&width, &height, nullptr)) PresentArea(0, 0, width, height);
}

// A lost window is a close request, sent once; the program may go on
// for a while before it stops.
void CloseLostWindow() {
  if (!XWindowLost() || g_sdl.x.closeSent) return;
  g_sdl.x.closeSent = true;
  Queue(PLAT_EV_CLOSE);
}

// Events are read while the connection holds; after its loss SDL would
// only meet failing requests.
bool ReadsEvents() { return g_sdl.videoStarted && !g_sdl.x.connectionLost; }

// Waits up to ms for the next event. On X the wait is a poll of the
// connection, once SDL's pump has emptied Xlib's queue: SDL's own wait
// wakes itself through a second connection by sending an event to the
// window, which fails with an error of its own once the window is gone.
void WaitForEvent(uint32_t ms) {
  if (!ReadsEvents()) {
    PLAT_Sleep(ms);
  } else if (g_sdl.x.display) {
    pollfd connection{ConnectionNumber(g_sdl.x.display), POLLIN, 0};
    poll(&connection, 1, int(ms));
  } else {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(ms))) HandleEvent(event);
  }
}

void Pump(uint32_t waitMs) {
  const uint32_t start = PLAT_Ticks();
  for (;;) {
    PLAT_InstancePoll();
    if (ReadsEvents()) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    FollowXWindow();
    CloseLostWindow();
    const uint32_t waited = PLAT_Ticks() - start;
    if (PLAT_EventWaiting() || waited >= waitMs) return;
    WaitForEvent(std::min(waitMs - waited, kPollSliceMs));
  }
}

void MessageBox(const std::string& title, const std::string& text) {
  SDL_Window* parent = XWindowLost() ? nullptr : g_sdl.window;
  if (g_sdl.x.connectionLost ||
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), parent) != 0) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
}

// Clipboard. SDL's needs its video; without a display, or after the X
// connection broke, the platform's own store holds the text.
bool ClipboardUsable() { return !g_sdl.videoAbandoned && !g_sdl.x.connectionLost && StartVideo(); }

bool ClipboardSet(const std::string& text) { return ClipboardUsable() && SDL_SetClipboardText(text.c_str()) == 0; }

bool ClipboardGet(std::string* text) {
  if (!ClipboardUsable()) return false;
  char* held = SDL_GetClipboardText();
  if (!held) return false;
  *text = held;
  SDL_free(held);
  return true;
}

// A sound server or a sound card to play on. Without one, SDL's audio
// drivers would fill standard error with the sound libraries' complaints
// (under a virtual X server, on a machine without sound) to no end. A
// driver named in SDL_AUDIODRIVER is always tried.
bool SoundReachable() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
      if (access((std::string(runtime) + socket).c_str(), F_OK) == 0) return true;
    }
  }
  DIR* cards = opendir("/dev/snd");
  if (!cards) return false;
  bool found = false;
  while (const dirent* entry = readdir(cards)) {
    if (std::strncmp(entry->d_name, "pcm", 3) == 0) found = true;
  }
  closedir(cards);
  return found;
}

// Audio. The device takes whatever format it prefers; each wave is
// converted to it, queued, and played by SDL's audio thread.
bool OpenAudio() {
  if (g_sdl.audio) return true;
  if (g_sdl.audioTried) return false;
  g_sdl.audioTried = true;
  if (!SoundReachable()) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (PLAT_Verbose()) std::fprintf(stderr, "%s: no sound: %s\n", PLAT_ProgramName(), SDL_GetError());
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  g_sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &g_sdl.audioSpec, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (!g_sdl.audio) {
    if (PLAT_Verbose()) std::fprintf(stderr, "%s: no sound device: %s\n", PLAT_ProgramName(), SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(g_sdl.audio, 0);
  return true;
}

void CloseAudio() {
  if (g_sdl.audio) {
    SDL_CloseAudioDevice(g_sdl.audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_sdl.audio = 0;
  g_sdl.audioTried = false;
}

void SoundPlay(const PlatWave& wave) {
  if (!OpenAudio()) return;
  const SDL_AudioFormat from = wave.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioCVT convert;
  const SDL_AudioSpec& to = g_sdl.audioSpec;
  if (SDL_BuildAudioCVT(&convert, from, uint8_t(wave.channels), int(wave.sampleRate), to.format, to.channels,
                        to.freq) < 0 ||
      wave.size > size_t(INT32_MAX / std::max(1, convert.len_mult))) {
    return;
  }
  std::vector<uint8_t> buffer(wave.size * size_t(std::max(1, convert.len_mult)));
  std::copy(wave.samples, wave.samples + wave.size, buffer.begin());
  convert.buf = buffer.data();
  convert.len = int(wave.size);
  if (convert.needed && SDL_ConvertAudio(&convert) != 0) return;
  const uint32_t length = convert.needed ? uint32_t(convert.len_cvt) : uint32_t(wave.size);
  SDL_ClearQueuedAudio(g_sdl.audio);
  SDL_QueueAudio(g_sdl.audio, buffer.data(), length);
}

// SDL tells Caps Lock apart from Shift (KMOD_SHIFT holds only the two
// Shift keys), so Modifiers() never counts it as Shift.
bool CapsLockIsOn() { return g_sdl.videoStarted && (SDL_GetModState() & KMOD_CAPS) != 0; }

void Shutdown() {
  CloseAudio();
  WindowClose();
  if (!g_sdl.videoAbandoned) {
    if (g_sdl.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    RestoreXConnectionHandler();
  }
  g_sdl = SdlState{};
}

}  // namespace

const PlatBackend kSdlBackend = {WindowOpen,   WindowClose,  WindowRaise, Present,      PresentArea,
                                 Pump,         MessageBox,   Shutdown,    ClipboardSet, ClipboardGet,
                                 SoundPlay,    CapsLockIsOn};
