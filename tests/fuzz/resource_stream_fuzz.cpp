// Any bytes as the end of a program file: the trailer, directory, name
// table and every resource found are looked up and decoded as the program
// does, which must never read outside the stream or crash.
#include "file/alert.h"
#include "file/tagged.h"
#include "fuzz_support.h"

namespace {

// The cursor is passed by value, so walking a nested block leaves the caller's position alone. The
// depth limit bounds the recursion however deeply the input nests: blocks met at depth 8 are read
// but not entered.
void WalkElements(ResTagCursor cursor, int depth) {
  ResTagElement element;
  while (RES_TagNext(&cursor, &element)) {
    if (depth < 8 && element.shape == RES_TAG_BLOCK) WalkElements(RES_TagEnter(element), depth + 1);
  }
}

void DecodeMenus(const uint8_t* bar, uint32_t size) {
  const int32_t menus = RES_MenuCount(bar, size);
  for (int32_t m = 0; m < menus; ++m) {
    ResMenu menu{};
    // A menu that can't be read is skipped and the next one tried, so one bad entry doesn't hide
    // the rest from the run.
    if (!RES_MenuRead(bar, size, uint16_t(m), &menu)) continue;
    for (uint16_t item = 0; item < menu.itemCount; ++item) {
      ResMenuItem entry{};
      RES_MenuItemRead(bar, size, uint16_t(m), item, &entry);
    }
  }
}

void Decode(FourCharCode type, uint32_t id) {
  ResRef ref = nullptr;
  const uint8_t* bytes = RES_Get(&ref, type, id);
  if (!bytes) return;
  const uint32_t size = RES_Size(ref);
  ResTagCursor cursor;
  if (RES_TagOpen(&cursor, bytes, size, 0)) WalkElements(cursor, 0);
  if (type == RES_TYPE_MENU_BAR) DecodeMenus(bytes, size);
  // The alert and string readers below look the resource up again by id, so the reference can go
  // first; bytes must not be used after this.
  RES_Release(&ref);
  if (type == FCC("ALRT")) {
    ResAlert alert;
    const StrArg args[] = {StrArg("text"), StrArg(7)};
    RES_AlertRead(id, true, args, 2, &alert);
  }
  char text[256];
  if (type == RES_TYPE_STRING) RES_FormatString(text, sizeof text, id, "text", 7, -3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string program = FuzzFolder() + "/program";
  // The file must be written before the library starts on it. Each input starts and stops the
  // library anew, while the platform underneath starts once per process.
  FuzzWriteFile(program, data, size);
  FuzzStartLibrary(program);
  // The count comes from the input, so the cap of 64 keeps the time for one input bounded.
  for (uint32_t index = 0; index < RES_DirectoryCount() && index < 64; ++index) {
    FourCharCode type = 0;
    uint32_t id = 0, bytes = 0;
    if (RES_DirectoryEntry(index, &type, &id, &bytes)) Decode(type, id);
  }
  for (uint32_t index = 0; index < RES_NameTableCount() && index < 64; ++index) {
    FourCharCode type = 0, name = 0;
    uint32_t id = 0;
    if (RES_NameTableEntry(index, &type, &name, &id)) {
      RES_FindByName(type, name);
      RES_NameOf(type, id);
    }
  }
  FuzzStopLibrary();
  return 0;
}
