// A process-wide clipboard that stands in for the desktop's until the
// platform offers one; fields copy into it and paste from it.
#include <algorithm>
#include <vector>

#include "machine/sysclipboard.h"

namespace {

std::vector<WideChar>& Clipboard() {
  static std::vector<WideChar> text;
  return text;
}

}  // namespace

bool SYS_ClipboardSet(const WideChar* text, size_t count) {
  if (!text && count) return false;
  Clipboard().assign(text, text + count);
  return true;
}

size_t SYS_ClipboardGet(WideChar* out, size_t cap) {
  if (!out || cap == 0) return 0;
  const size_t count = std::min(Clipboard().size(), cap - 1);
  std::copy_n(Clipboard().data(), count, out);
  out[count] = 0;
  return count;
}
