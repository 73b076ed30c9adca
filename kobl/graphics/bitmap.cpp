/*
 * Turns a 'BMAP' resource into a list of checked entries, then reports the bitmap's size and
 * depths or draws the best match. HeldBitmap holds the resource while ReadRecord walks it and
 * hands each 'BENT' block to ReadEntryBlock, which keeps the entry only if LayOut accepts its
 * bytes. To draw, ChooseEntry scores the kept entries, MakeView wraps the winner as a surface and
 * PlaceEntry sets the box it is copied to. The pixel rows stay in the resource, so entries and
 * views are usable only while their HeldBitmap lives.
 */
#include "graphics/bitmap.h"

#include <array>
#include <cstdlib>

#include "file/resource.h"
#include "file/tagged.h"
#include "graphics/color.h"
#include "graphics/copy.h"
#include "graphics/target.h"
#include "machine/bigendian.h"

namespace {

constexpr size_t kMostEntries = 32;

// Palm OS bitmap header fields and flags.
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kVersion3HeaderSize = 24;
constexpr uint8_t kLatestVersion = 3;
constexpr uint16_t kFlagCompressed = 0x8000;
constexpr uint16_t kFlagColorTable = 0x4000;
constexpr uint16_t kFlagTransparent = 0x2000;
constexpr uint16_t kFlagDirectColor = 0x0400;
constexpr uint32_t kDirectInfoSize = 8;
constexpr uint8_t kVersion3Format565 = 1;
// Also the size of EntryView's colors, so a table that passes LayOut fits there.
constexpr uint32_t kLargestColorTable = 256;

// Where the parts of a Palm bitmap lie, once checked against its bytes.
struct Layout {
  uint32_t colorTable = 0;  // offset of the table's count; 0 for none
  uint32_t rows = 0;        // offset of the top row
  uint16_t rowBytes = 0;
  bool rgb565 = false;
  int32_t transparent = SURF_OPAQUE;
};

// The 'BENT' values, the entry's bytes and, for an entry kept, their layout.
struct Entry {
  int32_t width = 0, height = 0, depth = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  Layout layout;
};

// The first count entries have passed LayOut; later slots hold defaults.
struct Record {
  int32_t width = 0, height = 0;
  std::array<Entry, kMostEntries> entries{};
  size_t count = 0;
};

// Keeps the top 5, 6 and 5 bits of the channels: 255, 128, 0 gives 31, 32, 0, packed as 0xFC00.
uint32_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return (uint32_t(red >> 3) << 11) | (uint32_t(green >> 2) << 5) | uint32_t(blue >> 3);
}

// The colour format of a 16-bit entry's direct-colour block.
bool ReadDirectInfo(const uint8_t* info, bool transparent, Layout* layout) {
  if (info[0] != 5 || info[2] != 5 || (info[1] != 5 && info[1] != 6)) return false;
  layout->rgb565 = info[1] == 6;
  // The block stores the transparent colour as three 8-bit channels, but the copy compares raw
  // pixel values, so it is packed in the format of the rows.
  if (transparent) {
    layout->transparent =
        int32_t(layout->rgb565 ? Rgb565(info[5], info[6], info[7])
                               : GFX_ColorTo555(BE_Read24(info + 5)));
  }
  return true;
}

// Checks the header against the block's values, then steps through colour table, direct-colour
// block and rows in that order. The running offset never passes entry.size, which keeps the
// subtractions from wrapping. When the result is false, layout may be partly filled.
bool LayOut(const Entry& entry, Layout* layout) {
  const uint8_t* data = entry.data;
  if (entry.size < kHeaderSize) return false;
  const int32_t width = BE_Read16(data), height = BE_Read16(data + 2);
  const uint16_t flags = BE_Read16(data + 6);
  const uint8_t version = data[9];
  // In a version 0 header a pixel size of 0 means 1 bit.
  const int32_t depth = version == 0 && data[8] == 0 ? 1 : data[8];
  if (version > kLatestVersion || (flags & kFlagCompressed) || width != entry.width || height != entry.height ||
      depth != entry.depth || !GFX_IsDepth(depth) || width <= 0 || height <= 0) {
    return false;
  }
  uint32_t at = version == kLatestVersion ? data[10] : kHeaderSize;
  // The minimum of 24 puts data[19] and the word at 16, read further down, inside the entry.
  if (version == kLatestVersion && (at < kVersion3HeaderSize || at > entry.size)) return false;
  const bool transparent = (flags & kFlagTransparent) != 0;
  if (transparent && depth <= 8) layout->transparent = version == kLatestVersion ? data[19] : data[12];
  if (flags & kFlagColorTable) {
    if (entry.size - at < 2) return false;
    const uint32_t count = BE_Read16(data + at);
    if (count > kLargestColorTable || entry.size - at - 2 < 4 * count) return false;
    // A 16-bit entry's table is stepped over but not used.
    if (depth <= 8) layout->colorTable = at;
    at += 2 + 4 * count;
  }
  if (depth == 16 && version == kLatestVersion) {
    if (data[11] != kVersion3Format565) return false;
    layout->rgb565 = true;
    // This header holds the raw pixel value, so nothing is converted.
    if (transparent) layout->transparent = int32_t(BE_Read32(data + 16) & 0xFFFF);
  } else if (depth == 16 && (flags & kFlagDirectColor)) {
    if (entry.size - at < kDirectInfoSize || !ReadDirectInfo(data + at, transparent, layout)) return false;
    at += kDirectInfoSize;
  }
  layout->rowBytes = BE_Read16(data + 4);
  layout->rows = at;
  // A row's bits are rounded up to whole bytes: 10 pixels at 4 bits need 5. Rows may be longer
  // than that, but together they must fit in the bytes left.
  return layout->rowBytes >= (width * depth + 7) / 8 &&
         uint64_t(layout->rowBytes) * uint64_t(height) <= entry.size - at;
}

// The entry as a surface reading its bytes in place.
struct EntryView {
  Surface surface;
  std::array<uint32_t, kLargestColorTable> colors;
};

// The palette pointer leads into view itself, so a filled view must stay where it is while its
// surface is in use.
void MakeView(const Entry& entry, EntryView* view) {
  const Layout& layout = entry.layout;
  Surface& surface = view->surface;
  surface = Surface{};
  surface.graphics = GFX_State();
  // These are the resource's own bytes; the cast only fits the type of the field, and the view
  // must serve as a source, not be drawn on.
  surface.pixels = const_cast<uint8_t*>(entry.data + layout.rows);
  surface.flags = layout.rgb565 ? uint32_t(SURF_FLAG_RGB565) : 0;
  surface.width = int16_t(entry.width);
  surface.height = int16_t(entry.height);
  surface.clip = GfxRect{0, 0, surface.width, surface.height};
  surface.depth = int16_t(entry.depth);
  surface.rowBytes = layout.rowBytes;
  surface.density = GFX_DENSITY_STANDARD;
  surface.widePixels = entry.depth > 7;
  // Without a table, colors stays unset and the palette does not point at it.
  if (layout.colorTable == 0) return;
  // Table entries are index, red, green, blue; pixels beyond the table are black.
  view->colors.fill(GFX_BLACK);
  const uint8_t* table = entry.data + layout.colorTable;
  for (uint32_t i = 0; i < BE_Read16(table); ++i) {
    const uint8_t* color = table + 2 + 4 * i;
    // The position in the table picks the slot; the index byte in front of the colour is ignored.
    view->colors[i] = BE_Read24(color + 1);
  }
  surface.palette = view->colors.data();
}

// Elements may come in any order, since LayOut runs after the walk, and a repeated one replaces
// the earlier value. A damaged or refused block costs only its own entry, as the outer cursor has
// already passed it.
void ReadEntryBlock(const ResTagElement& block, Record* record) {
  ResTagCursor cursor = RES_TagEnter(block);
  ResTagElement element;
  Entry entry;
  while (RES_TagNext(&cursor, &element)) {
    if (element.shape == RES_TAG_NUMBER && element.tag == FCC("Ewid")) entry.width = element.number;
    if (element.shape == RES_TAG_NUMBER && element.tag == FCC("Ehei")) entry.height = element.number;
    if (element.shape == RES_TAG_NUMBER && element.tag == FCC("Edep")) entry.depth = element.number;
    if (element.shape == RES_TAG_DATA) {
      entry.data = element.content;
      entry.size = element.contentSize;
    }
  }
  Layout layout;
  // RES_TagNext returns false for damage as well as at the end, so the flag has to tell them
  // apart.
  if (!cursor.damaged && entry.data && record->count < kMostEntries && LayOut(entry, &layout)) {
    entry.layout = layout;
    record->entries[record->count++] = entry;
  }
}

bool ReadRecord(const uint8_t* bytes, uint32_t size, Record* record) {
  ResTagCursor cursor;
  if (!bytes || !RES_TagOpen(&cursor, bytes, size, BMP_RESOURCE_TYPE)) return false;
  ResTagElement element;
  while (RES_TagNext(&cursor, &element)) {
    if (element.shape == RES_TAG_NUMBER && element.tag == FCC("Bwid")) record->width = element.number;
    if (element.shape == RES_TAG_NUMBER && element.tag == FCC("Bhei")) record->height = element.number;
    if (element.shape == RES_TAG_BLOCK && element.tag == FCC("BENT")) ReadEntryBlock(element, record);
  }
  // ChooseEntry divides by the width, so zero must not get through. A record with no kept entries
  // still counts as found.
  return !cursor.damaged && record->width > 0 && record->height > 0;
}

// A held 'BMAP' and what it holds.
struct HeldBitmap {
  ResRef ref = nullptr;
  Record record;
  bool found = false;

  explicit HeldBitmap(uint32_t idOrName) {
    const uint8_t* bytes = RES_Get(&ref, BMP_RESOURCE_TYPE, idOrName);
    found = ReadRecord(bytes, RES_Size(ref), &record);
  }
  ~HeldBitmap() { RES_Release(&ref); }
  // A copy would release the same resource a second time.
  HeldBitmap(const HeldBitmap&) = delete;
  HeldBitmap& operator=(const HeldBitmap&) = delete;
};

// An entry scoring this much or more is not chosen.
constexpr int32_t kNoScore = 1000;

const Entry* ChooseEntry(const Record& record, int32_t surfaceDepth, int32_t targetDensity) {
  const Entry* chosen = nullptr;
  int32_t best = kNoScore;
  for (size_t i = 0; i < record.count; ++i) {
    const Entry& entry = record.entries[i];
    const int32_t density = entry.width * GFX_DENSITY_STANDARD / record.width;
    // Taking one pixel off allows for a width that was rounded up: at 1.5 times the standard
    // density a bitmap 15 wide may have an entry of 23, which is 1.53 times, while 22 is 1.47 and
    // passes.
    if (entry.depth > surfaceDepth || (entry.width - 1) * GFX_DENSITY_STANDARD / record.width > targetDensity) continue;
    // On a 16-bit surface with target 144, an 8-bit entry of density 72 scores 3 - 8 + 16 = 11 and
    // beats a 1-bit entry of density 144, which scores 15.
    const int32_t score = std::abs(targetDensity - density) / 20 - entry.depth + surfaceDepth;
    if (score < best) {
      best = score;
      chosen = &entry;
    }
  }
  return chosen;
}

// Where the entry goes: scaled to the bitmap's area when much smaller than
// it, otherwise centred in it at its own size.
GfxBox PlaceEntry(const Entry& entry, const GfxBox& area) {
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  // Either side being too small is enough. In an area 20 wide, an entry of 15 is centred (60 is
  // not below 60) and one of 14 is scaled.
  if (entry.width * 4 < width * 3 || entry.height * 4 < height * 3) return area;
  // An entry larger than the area gets a negative margin and sticks out on both sides; if larger
  // by a single pixel, the margin rounds to 0 and it sticks out at the right or bottom.
  const int32_t left = area.left + (width - entry.width) / 2, top = area.top + (height - entry.height) / 2;
  return {left, top, left + entry.width, top + entry.height};
}

}  // namespace

ErrCode BMP_Info(uint32_t idOrName, int16_t* width, int16_t* height, uint32_t* depths, uint32_t) {
  const HeldBitmap bitmap(idOrName);
  if (!bitmap.found) return ERR_GFX_FAILED;
  if (width) *width = int16_t(bitmap.record.width);
  if (height) *height = int16_t(bitmap.record.height);
  if (depths) {
    *depths = 0;
    // LayOut lets through only depths that GFX_IsDepth accepts, so the shift stays within 0 to 15.
    // Depths 1 and 8 give 0x81.
    for (size_t i = 0; i < bitmap.record.count; ++i) *depths |= 1u << (bitmap.record.entries[i].depth - 1);
  }
  return ERR_NONE;
}

ErrCode BMP_Draw(Surface* surface, const DrawContext* context, uint32_t idOrName, int16_t x, int16_t y,
                 uint32_t options) {
  if (!GFX_State()) return ERR_GFX_NOT_STARTED;
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const HeldBitmap bitmap(idOrName);
  const int32_t density = (options & BMP_DRAW_SYSTEM_DENSITY) ? GFX_SystemDensity() : GFX_DENSITY_STANDARD;
  const Entry* entry = bitmap.found ? ChooseEntry(bitmap.record, surface->depth, density) : nullptr;
  if (!entry) return ERR_FAILED;
  // Fractions are dropped: a width of 15 at 1.5 times the standard density becomes 22.
  const int32_t areaWidth = bitmap.record.width * density / GFX_DENSITY_STANDARD;
  const int32_t areaHeight = bitmap.record.height * density / GFX_DENSITY_STANDARD;
  const int32_t left = (options & BMP_DRAW_CENTER_X) ? x - areaWidth / 2 : x;
  const int32_t top = (options & BMP_DRAW_CENTER_Y) ? y - areaHeight / 2 : y;
  EntryView view;
  MakeView(*entry, &view);
  // PlaceEntry compares the entry's pixels with the box from SURF_UnitBox, not with the area
  // computed above, because SURF_CopyBox works in device pixels.
  SURF_CopyBox(surface, PlaceEntry(*entry, SURF_UnitBox(surface, left, top, areaWidth, areaHeight)), &view.surface,
               SURF_BoundsBox(&view.surface), entry->layout.transparent);
  GFX_TargetClose(&target);
  return ERR_NONE;
}
