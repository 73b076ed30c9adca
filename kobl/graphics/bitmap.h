// Bitmaps from 'BMAP' resources: several entries of the same picture at
// different depths and densities, of which drawing takes the one that suits
// the target.
//
// A 'BMAP' holds 'Bwid' and 'Bhei' (the size at the standard density) and
// one 'BENT' block per entry with 'Ewid', 'Ehei', 'Edep' and an 'Edat' that
// is a Palm OS bitmap: a 16-byte header (24 bytes for version 3, all
// big-endian) with width, height, row bytes, flags, pixel size and version,
// then an optional colour table, for 16 bits an optional direct-colour
// block, and the rows, top row first. Compressed entries and entries that
// disagree with their block or do not fit their bytes are passed over.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"
#include "machine/types.h"

constexpr FourCharCode BMP_RESOURCE_TYPE = FCC("BMAP");

// BMP_Draw options.
enum : uint32_t {
  BMP_DRAW_CENTER_X = 0x10000000,        // x is the middle of the bitmap
  BMP_DRAW_CENTER_Y = 0x20000000,        // y is the middle of the bitmap
  BMP_DRAW_SYSTEM_DENSITY = 0x40000000,  // scale to the system density
};

// The bitmap's 'Bwid' and 'Bhei' and a mask with bit (depth - 1) set for
// every depth among its entries; each output may be none. ERR_GFX_FAILED
// when the 'BMAP' is missing or damaged.
ErrCode BMP_Info(uint32_t idOrName, int16_t* width, int16_t* height, uint32_t* depths, uint32_t reserved);

// Draws the bitmap with its top left corner at (x, y), at the standard
// density or, with BMP_DRAW_SYSTEM_DENSITY, at the system density. The
// entry is the one with the lowest |target density - entry density| / 20 -
// entry depth + surface depth among those not deeper than the surface and
// not denser than the target (the first one on a tie). An entry smaller
// than three quarters of the bitmap's size at the target density is scaled
// to that size, any other is centred within it. An entry marked as having
// transparency leaves the surface's pixels under its transparent value as
// they are (the resource compiler gives transparent pixels a value of their
// own). ERR_FAILED when the
// 'BMAP' is missing or none of its entries suits the surface,
// ERR_GFX_NOT_STARTED without the module.
ErrCode BMP_Draw(Surface* surface, const DrawContext* context, uint32_t idOrName, int16_t x, int16_t y,
                 uint32_t options);
