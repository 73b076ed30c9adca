// The clipboard: the backend's (the window system's) when it has one, else
// a store of the process's own, which headless scripts and tests fill.
#include <vector>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

std::string g_store;

}  // namespace

void PLAT_ClipboardStoreSet(const std::string& textUtf8) { g_store = textUtf8; }

const std::string& PLAT_ClipboardStore() { return g_store; }

bool PLAT_ClipboardSet(const PlatChar* text, size_t count) {
  std::vector<PlatChar> terminated;
  if (text) terminated.assign(text, text + count);
  terminated.push_back(0);
  const std::string utf8 = PLAT_Utf8FromUtf16(terminated.data());
  // The store always follows, so that a window system that loses the text
  // (its owner gone) still leaves this process its own copy.
  g_store = utf8;
  PLAT_Backend().clipboardSet(utf8);
  return true;
}

size_t PLAT_ClipboardGet(PlatChar* out, size_t cap) {
  std::string system;
  const std::string& utf8 = PLAT_Backend().clipboardGet(&system) ? system : g_store;
  return PLAT_Utf16FromUtf8(utf8, out, cap);
}
