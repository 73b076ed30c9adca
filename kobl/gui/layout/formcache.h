// The forms cache: what the fitting search found for each form, screen size
// and text size, so that a later load lays the form out once. One file per
// text size on the application data volume ("!/Cached_Forms_Data_Qlmr_100.dat"
// for 100 %), an array of 24-byte records in the machine's byte order:
//
//   0  u32  resource id          12  i16  screen width    18  i16  height found
//   4  u32  fingerprint          14  i16  screen height   20  i16  width found
//   8  u32  resource type        16  i16  spacing scale   22  2 bytes reserved
//
// The file is outside input: a record is taken only when its scale is 0..200
// and its width and height lie above 10 and within the screen; a trailing
// partial record is ignored, and a file of more than 4096 records is not
// read at all. The stamp of the text faces the records were laid out with
// (TXT_FaceStamp) is kept beside them, 4 bytes in the machine's order in
// "!/Cached_Forms_Face_Qlmr_100.dat": records of another face, or without
// a stamp, are no cache. Without a face (no text module, no font) the cache
// is not used. A write keeps at most 512 records: those of other screen
// sizes stored longest ago go first, those of the screen size written stay.
#pragma once

#include <cstdint>

#include "machine/types.h"

struct FormCacheKey {
  uint32_t id;
  uint32_t fingerprint;
  FourCharCode type;  // 'FORM' or 'ALRT'
  int16_t screenWidth, screenHeight;
};

struct FormCacheFit {
  int16_t scale;   // the spacing scale found, 0..200
  int16_t height;  // the form's height and width found
  int16_t width;
};

// The fingerprint of a resource's bytes: (size * 65536 + the sum of its
// bytes taken as signed 8-bit values) XOR 0xAAAA.
uint32_t FORM_Fingerprint(const uint8_t* bytes, uint32_t size);

// The fit stored for the key in the file of the current text size; false
// when there is none or the file cannot be read or is not to be trusted.
bool FORM_CacheGet(const FormCacheKey& key, FormCacheFit* out);

// Stores the fit: the record with the same id, type and screen size is
// replaced (fingerprint and fit), else one is added, and the file written
// anew under a scratch name (".new" for ".dat") and put in place in one
// step (FILE_Replace); records a read would refuse are dropped. Under
// another face stamp the file starts afresh and the new stamp is written
// after it. A fit that a read would refuse is not stored. A failed write is
// ignored: the next load searches again.
void FORM_CachePut(const FormCacheKey& key, const FormCacheFit& fit);
