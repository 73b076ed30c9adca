// The real window: SDL2 shows the screen pixels scaled by the zoom factor
// and turns mouse, keyboard and window events into platform events.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

// Implements the backend table at the end of the file on top of one shared SdlState. Pump takes
// SDL's events, and the handlers turn them into PlatEvents through Queue, dividing mouse and
// window coordinates by the zoom. Presenting goes the other way: the screen pixels are multiplied
// up into the window's surface. Video starts with the first window and lasts until Shutdown, so
// pumping and message boxes have to cope without a window.
struct SdlState {
  SDL_Window* window = nullptr;
  bool videoStarted = false;
  bool leftDown = false;
};

SdlState g_sdl;

constexpr uint32_t kPollSliceMs = 100;  // how often a waiting pump answers raise requests

int Zoom() { return PLAT_Options().zoom; }

// Reads the modifier state at the moment of the call, not the state stored in an event.
uint32_t Modifiers() {
  const SDL_Keymod mod = SDL_GetModState();
  uint32_t held = 0;
  if (mod & KMOD_SHIFT) held |= PLAT_MOD_SHIFT;
  if (mod & KMOD_CTRL) held |= PLAT_MOD_CONTROL;
  if (mod & KMOD_ALT) held |= PLAT_MOD_ALT;
  return held;
}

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

// The character a key sends beside its key event, as the handheld's
// keyboard does for Backspace, Tab, Enter, Escape and Control-letters.
uint32_t KeyCharacter(SDL_Keycode key, uint32_t modifiers) {
  // Letters count from 1, so Control-C gives 3 and Control-Z gives 26.
  if ((modifiers & PLAT_MOD_CONTROL) && key >= SDLK_a && key <= SDLK_z) return uint32_t(key - SDLK_a + 1);
  switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    default: return 0;
  }
}

void Queue(PlatEventKind kind, int32_t x = 0, int32_t y = 0, uint32_t key = 0, bool doubleTap = false) {
  PlatEvent event{};
  event.kind = kind;
  event.doubleTap = doubleTap;
  event.x = x;
  event.y = y;
  event.key = key;
  event.modifiers = Modifiers();
  PLAT_EventQueue(event);
}

void QueueText(const char* utf8) {
  // Each decoded unit uses up at least one byte of text, so a buffer as long as SDL's own text
  // field holds the whole text with its terminator.
  PlatChar units[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const size_t count = PLAT_Utf16FromUtf8(utf8, units, SDL_TEXTINPUTEVENT_TEXT_SIZE);
  for (size_t i = 0; i < count; ++i) Queue(PLAT_EV_CHAR, 0, 0, units[i]);
}

// Return, for instance, queues a key-down with PLAT_VK_RETURN and then the character 13. Releasing
// a key queues no character. Ordinary letters get theirs from SDL_TEXTINPUT instead, through
// QueueText.
void QueueKey(const SDL_KeyboardEvent& key) {
  const uint32_t vk = VirtualKey(key.keysym.sym);
  if (key.type == SDL_KEYUP) {
    if (vk) Queue(PLAT_EV_KEY_UP, 0, 0, vk);
    return;
  }
  if (vk) Queue(PLAT_EV_KEY_DOWN, 0, 0, vk);
  if (const uint32_t character = KeyCharacter(key.keysym.sym, Modifiers())) {
    Queue(PLAT_EV_CHAR, 0, 0, character);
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
      // The pixels at hand are shown at once, so the window is filled before the program gets
      // round to the paint event.
      PLAT_ScreenPresent();
      Queue(PLAT_EV_PAINT);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Queue(PLAT_EV_FOCUS_GAINED); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Queue(PLAT_EV_FOCUS_LOST); break;
    case SDL_WINDOWEVENT_MINIMIZED: Queue(PLAT_EV_MINIMISED); break;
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
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT) {
        g_sdl.leftDown = true;
        Queue(PLAT_EV_PEN_DOWN, event.button.x / zoom, event.button.y / zoom, 0, event.button.clicks >= 2);
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after a press seen here, so every pen-up has a pen-down before it;
      // moves are likewise passed on only while the button is held.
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
      // With Control held, the character comes from KeyCharacter, and taking the text as well
      // could deliver it twice.
      if (!(Modifiers() & PLAT_MOD_CONTROL)) QueueText(event.text.text);
      break;
    default: break;
  }
}

// Starts SDL's video part once; a failed start leaves the flag false, so the next window tries
// again.
bool StartVideo() {
  if (g_sdl.videoStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_sdl.videoStarted = true;
  return true;
}

bool WindowOpen(const std::string& title) {
  if (!StartVideo()) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", PLAT_ProgramName(), SDL_GetError());
    return false;
  }
  const int zoom = Zoom();
  // The screen is not marked open yet, so these sizes are the ones in the options, which
  // PLAT_WindowOpen has just used for the buffer.
  g_sdl.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  PLAT_ScreenWidth() * zoom, PLAT_ScreenHeight() * zoom,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!g_sdl.window) {
    std::fprintf(stderr, "%s: cannot open the window: %s\n", PLAT_ProgramName(), SDL_GetError());
    return false;
  }
  if (PLAT_Verbose()) std::fprintf(stderr, "%s: window opened (video driver %s)\n", PLAT_ProgramName(), SDL_GetCurrentVideoDriver());
  // SDL sends SDL_TEXTINPUT events only while text input is on.
  SDL_StartTextInput();
  return true;
}

void WindowClose() {
  if (g_sdl.window) SDL_DestroyWindow(g_sdl.window);
  g_sdl.window = nullptr;
}

void WindowRaise() {
  if (!g_sdl.window) return;
  // Raising alone does not bring back a minimised window, so it is restored first.
  SDL_RestoreWindow(g_sdl.window);
  SDL_RaiseWindow(g_sdl.window);
}

// Scales the area of the screen pixels into the window's surface and shows
// only that part of the window; pixels outside it stay as they are, so
// nothing flickers.
void PresentArea(int x, int y, int width, int height) {
  int screenWidth = 0, screenHeight = 0, pitch = 0;
  uint32_t* pixels = PLAT_ScreenPixels(&screenWidth, &screenHeight, &pitch);
  // Fetched anew each time because SDL invalidates the surface when the window is resized.
  SDL_Surface* target = g_sdl.window ? SDL_GetWindowSurface(g_sdl.window) : nullptr;
  if (!pixels || !target) return;
  // The surface borrows the screen pixels without copying them, so freeing it below leaves them
  // alone. SDL wants the pitch in bytes, hence 4 per pixel.
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(pixels, screenWidth, screenHeight, 32, pitch * 4,
                                                           SDL_PIXELFORMAT_RGB888);
  if (!screen) return;
  const int zoom = Zoom();
  SDL_Rect from{x, y, width, height};
  // At zoom 2, the area 10,20 of size 30x40 lands at 20,40 with size 60x80.
  SDL_Rect to{x * zoom, y * zoom, width * zoom, height * zoom};
  if (zoom == 1) {
    SDL_BlitSurface(screen, &from, target, &to);
  } else {
    SDL_BlitScaled(screen, &from, target, &to);
  }
  SDL_FreeSurface(screen);
  // The blit has cut this rectangle to the window's surface, so only the part drawn is updated.
  SDL_UpdateWindowSurfaceRects(g_sdl.window, &to, 1);
}

void Present() {
  int width = 0, height = 0;
  if (PLAT_ScreenPixels(&width, &height, nullptr)) PresentArea(0, 0, width, height);
}

// Returns as soon as a platform event is waiting or waitMs has passed. A wait of 0 handles what is
// there once and does not sleep.
void Pump(uint32_t waitMs) {
  const uint32_t start = PLAT_Ticks();
  for (;;) {
    PLAT_InstancePoll();
    if (g_sdl.videoStarted) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) HandleEvent(event);
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t waited = PLAT_Ticks() - start;
    if (PLAT_EventWaiting() || waited >= waitMs) return;
    // A quiet wait of 250 ms runs as about 100, 100 and 50, with PLAT_InstancePoll called before
    // each slice.
    const uint32_t slice = std::min(waitMs - waited, kPollSliceMs);
    SDL_Event event;
    // SDL takes the event off its queue here, so it must be handled now; the next pass collects
    // those behind it.
    if (g_sdl.videoStarted && SDL_WaitEventTimeout(&event, int(slice))) {
      HandleEvent(event);
    } else if (!g_sdl.videoStarted) {
      // Without video there are no SDL events to wait for, so the slice is simply slept.
      PLAT_Sleep(slice);
    }
  }
}

void MessageBox(const std::string& title, const std::string& text) {
  // A null window is allowed and gives a box without a parent; if no box can be shown, the text
  // goes to stderr.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), g_sdl.window) != 0) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
}

void Shutdown() {
  WindowClose();
  if (g_sdl.videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  // Clearing the flags lets a later WindowOpen start video again.
  g_sdl = SdlState{};
}

}  // namespace

// The entries are matched by position, so their order must follow the fields of PlatBackend.
const PlatBackend kSdlBackend = {WindowOpen, WindowClose, WindowRaise, Present,
                                 PresentArea, Pump, MessageBox, Shutdown};
