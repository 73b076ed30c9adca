/*
 * Moves boxes of pixels between surfaces, converting values when depth, palette or 16-bit layout
 * differ. The two public copies check the surfaces and turn their rectangles into boxes of device
 * pixels. SURF_CopyBox then clips to the destination, builds one Converter for the pair of
 * surfaces and runs either the same-size or the scaling loop with it. A source that shares its
 * pixels with the destination is copied aside first. Each loop returns the box it touched, so that
 * a screen destination is shown once, after the last pixel.
 */
#include "graphics/copy.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/color.h"
#include "graphics/screen.h"

namespace {

bool NativeOrder(const Surface* surface) { return (surface->flags & SURF_FLAG_NATIVE_ORDER) != 0; }
bool Is565(const Surface* surface) { return (surface->flags & SURF_FLAG_RGB565) != 0; }

uint32_t SourceColor(const Surface* source, uint32_t value) {
  switch (source->depth) {
    case 16:
      if (Is565(source)) {
        // Each field moves to the top of its 8-bit channel and the low bits stay zero, so 0xFFFF
        // becomes 0xF8FCF8.
        return (((value >> 11) & 0x1F) << 19) | (((value >> 5) & 0x3F) << 10) | ((value & 0x1F) << 3);
      }
      return GFX_555ToColor(uint16_t(value));
    case 8:
      return SURF_PaletteOf(source)[value & 0xFF];
    default:
      return source->palette ? source->palette[value] : GFX_PixelToColor(value, source->depth, nullptr);
  }
}

// How the pixels of one source value turn into destination values: a table
// for sources of up to 8 bits, arithmetic for 16-bit sources.
struct Converter {
  const Surface* source;
  int16_t destinationDepth;
  bool identity;  // the raw value carries over
  std::array<uint16_t, 256> table;
};

void MakeConverter(Converter* converter, const Surface* destination, const Surface* source) {
  converter->source = source;
  converter->destinationDepth = destination->depth;
  // Palettes are compared by address: two tables with equal entries at different addresses still
  // go through conversion.
  converter->identity = source->depth == destination->depth && !Is565(source) && !Is565(destination) &&
                        source->palette == destination->palette;
  // The table stays unfilled on this path, so Convert has to test identity and depth before it
  // reads an entry.
  if (converter->identity || source->depth > 8) return;
  const GfxState* state = GFX_State();
  // An 8-bit source without its own palette can take its 16-bit pixels ready-made from the
  // installed palette's 5-5-5 copy. Without the graphics state the entries are worked out from
  // colours instead.
  const bool viaPalette555 = source->depth == 8 && destination->depth == 16 && !source->palette && state;
  // Only values the depth can hold get an entry: 2 at 1 bit, 16 at 4 bits, 256 at 8 bits. The
  // entries above them are never set.
  for (uint32_t value = 0; value < (1u << source->depth); ++value) {
    converter->table[value] = viaPalette555
                                  ? state->palette555[value]
                                  : uint16_t(GFX_ColorToPixel(SourceColor(source, value), destination->depth));
  }
}

uint32_t Convert(const Converter& converter, uint32_t value) {
  if (converter.identity) return value;
  if (converter.source->depth <= 8) return converter.table[value];
  return GFX_ColorToPixel(SourceColor(converter.source, value), converter.destinationDepth);
}

// One row of equal-sized boxes: count pixels from (sourceX, sourceY) to
// (x, y), by whole bytes where the layouts agree.
void CopyRow(Surface* destination, int32_t x, int32_t y, const Surface* source, int32_t sourceX, int32_t sourceY,
             int32_t count, const Converter& converter, int32_t transparent) {
  // Transparency needs a look at each value, and below 8 bits several pixels share a byte, so both
  // rule out a block copy. At 16 bits the byte orders must also agree, because the bytes move
  // unswapped.
  const bool wholeBytes = converter.identity && transparent == SURF_OPAQUE && destination->depth >= 8 &&
                          (destination->depth == 8 || NativeOrder(destination) == NativeOrder(source));
  if (wholeBytes) {
    const size_t bytesPerPixel = size_t(destination->depth / 8);
    std::memmove(destination->pixels + size_t(y) * destination->rowBytes + size_t(x) * bytesPerPixel,
                 source->pixels + size_t(sourceY) * source->rowBytes + size_t(sourceX) * bytesPerPixel,
                 size_t(count) * bytesPerPixel);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t value = SURF_PixelGet(source, sourceX + i, sourceY);
    // The comparison uses the raw source value, before conversion. SURF_OPAQUE is -1, which no
    // value of 16 bits or fewer can equal, so with it nothing is skipped.
    if (int32_t(value) == transparent) continue;
    SURF_PixelSet(destination, x + i, y, Convert(converter, value));
  }
}

GfxBox CopySameSize(Surface* destination, const GfxBox& visible, const GfxBox& to, const Surface* source,
                    const GfxBox& from, const Converter& converter, int32_t transparent) {
  // The part of the destination whose source pixels exist.
  const int32_t shiftX = from.left - to.left, shiftY = from.top - to.top;
  const GfxBox sourceBounds = SURF_BoundsBox(source);
  // Shifting the source's bounds into destination coordinates lets one intersection cut both
  // sides. With to.left 10 and from.left 4 the shift is -6, so source columns 0 to 20 land on
  // destination columns 6 to 26.
  const GfxBox area = GFX_BoxIntersect(visible, {sourceBounds.left - shiftX, sourceBounds.top - shiftY,
                                                 sourceBounds.right - shiftX, sourceBounds.bottom - shiftY});
  if (GFX_BoxEmpty(area)) return GfxBox{};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    CopyRow(destination, area.left, y, source, area.left + shiftX, y + shiftY, area.right - area.left, converter,
            transparent);
  }
  return area;
}

GfxBox CopyScaled(Surface* destination, const GfxBox& visible, const GfxBox& to, const Surface* source,
                  const GfxBox& from, const Converter& converter, int32_t transparent) {
  // The sizes are 64-bit so that the products below cannot overflow. Both divisors are nonzero
  // because SURF_CopyBox turns empty boxes away.
  const int64_t toWidth = to.right - to.left, toHeight = to.bottom - to.top;
  const int64_t fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
  const GfxBox sourceBounds = SURF_BoundsBox(source);
  for (int32_t y = visible.top; y < visible.bottom; ++y) {
    // The offset counts from the unclipped box, so clipping does not shift which source row is
    // read. Stretching 4 rows to 8 reads rows 0, 0, 1, 1, 2, 2, 3, 3; shrinking 8 to 4 reads 0, 2,
    // 4, 6.
    const int32_t sourceY = int32_t(from.top + (y - to.top) * fromHeight / toHeight);
    if (sourceY < sourceBounds.top || sourceY >= sourceBounds.bottom) continue;
    for (int32_t x = visible.left; x < visible.right; ++x) {
      const int32_t sourceX = int32_t(from.left + (x - to.left) * fromWidth / toWidth);
      if (sourceX < sourceBounds.left || sourceX >= sourceBounds.right) continue;
      const uint32_t value = SURF_PixelGet(source, sourceX, sourceY);
      if (int32_t(value) != transparent) SURF_PixelSet(destination, x, y, Convert(converter, value));
    }
  }
  // The whole visible box is reported, including pixels that were skipped as transparent or
  // outside the source.
  return visible;
}

// A copy of the source's box in a surface of its own, for copies within
// one set of pixels.
bool Snapshot(const Surface* source, const GfxBox& from, Surface** out, GfxBox* box) {
  // The box may reach past the source. Only the existing part is copied, yet the returned box
  // keeps its full size, so the scale stays the same: columns -5 to 10 of a source starting at 0
  // give a copy 10 wide and a box still running from -5 to 10.
  const GfxBox part = GFX_BoxIntersect(from, SURF_BoundsBox(source));
  if (GFX_BoxEmpty(part)) return false;
  Surface* copy = nullptr;
  if (SURF_New(&copy, int16_t(part.right - part.left), int16_t(part.bottom - part.top), source->depth,
               GFX_DENSITY_STANDARD, false, source->flags & SURF_FLAG_NATIVE_ORDER) != ERR_NONE) {
    return false;
  }
  for (int32_t y = part.top; y < part.bottom; ++y) {
    for (int32_t x = part.left; x < part.right; ++x) {
      SURF_PixelSet(copy, x - part.left, y - part.top, SURF_PixelGet(source, x, y));
    }
  }
  // Sharing the palette pointer makes the palette comparison in MakeConverter come out as it would
  // for the source itself.
  copy->palette = source->palette;
  // SURF_New was given only the byte-order flag. Without this one SourceColor would read 5-6-5
  // values as 5-5-5.
  copy->flags |= source->flags & SURF_FLAG_RGB565;
  // The snapshot's box keeps the source's coordinates shifted to its origin.
  *box = {from.left - part.left, from.top - part.top, from.right - part.left, from.bottom - part.top};
  *out = copy;
  // The caller now owns the copy and has to free it.
  return true;
}

ErrCode CheckSurfaces(const Surface* destination, const Surface* source) {
  if (!GFX_State() || !destination || !source || !destination->pixels || !source->pixels) return ERR_GFX_FAILED;
  return ERR_NONE;
}

}  // namespace

void SURF_CopyBox(Surface* destination, const GfxBox& to, const Surface* source, const GfxBox& from,
                  int32_t transparent) {
  // This also keeps zero widths and heights out of the divisions in CopyScaled. The surfaces
  // themselves are used unchecked, so callers must rule out null ones first.
  if (GFX_BoxEmpty(to) || GFX_BoxEmpty(from)) return;
  if (source->pixels == destination->pixels) {
    Surface* snapshot = nullptr;
    GfxBox box{};
    if (Snapshot(source, from, &snapshot, &box)) {
      // The recursion goes one level deep, since the snapshot has pixels of its own.
      SURF_CopyBox(destination, to, snapshot, box, transparent);
      SURF_Free(&snapshot);
    }
    return;
  }
  // Only the destination's limits are applied here; each loop deals with the source's edges in its
  // own way.
  const GfxBox visible = GFX_BoxIntersect(to, SURF_ClipBox(destination));
  if (GFX_BoxEmpty(visible)) return;
  Converter converter;
  MakeConverter(&converter, destination, source);
  const bool sameSize = to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top;
  const GfxBox touched = sameSize ? CopySameSize(destination, visible, to, source, from, converter, transparent)
                                  : CopyScaled(destination, visible, to, source, from, converter, transparent);
  if (destination->isScreen && !GFX_BoxEmpty(touched)) GFX_ScreenShow(touched);
}

ErrCode SURF_Copy(Surface* destination, const DrawContext*, int16_t x, int16_t y, int16_t sourceX, int16_t sourceY,
                  int16_t width, int16_t height, const Surface* source, uint32_t, uint32_t options) {
  if (const ErrCode status = CheckSurfaces(destination, source)) return status;
  if (options & SURF_COPY_DEVICE_PIXELS) {
    // The int16_t operands are added as int, so 32000 + 1000 gives an edge of 33000 and does not
    // wrap.
    SURF_CopyBox(destination, {x, y, x + width, y + height}, source,
                 {sourceX, sourceY, sourceX + width, sourceY + height}, SURF_OPAQUE);
    return ERR_NONE;
  }
  // Device-pixel copies have already returned, so a difference in density is an error only for
  // coordinates in units.
  if (destination->density != source->density) return ERR_GFX_DENSITY;
  SURF_CopyBox(destination, SURF_UnitBox(destination, x, y, width, height), source,
               SURF_UnitBox(source, sourceX, sourceY, width, height), SURF_OPAQUE);
  return ERR_NONE;
}

ErrCode SURF_CopyScaled(Surface* destination, const DrawContext*, int16_t x, int16_t y, int16_t width, int16_t height,
                        const Surface* source, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                        int16_t sourceHeight, uint32_t, uint32_t options) {
  if (const ErrCode status = CheckSurfaces(destination, source)) return status;
  if (options & SURF_COPY_DEVICE_PIXELS) {
    SURF_CopyBox(destination, {x, y, x + width, y + height}, source,
                 {sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight}, SURF_OPAQUE);
    return ERR_NONE;
  }
  // Each rectangle is converted through its own surface, so a difference in density simply becomes
  // part of the scaling and needs no test.
  SURF_CopyBox(destination, SURF_UnitBox(destination, x, y, width, height), source,
               SURF_UnitBox(source, sourceX, sourceY, sourceWidth, sourceHeight), SURF_OPAQUE);
  return ERR_NONE;
}
