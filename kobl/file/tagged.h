// A bounded reader of tagged records, the element grammar of the resource
// stream's 'FORM', 'ALRT' and 'BMAP' records.
//
// A record is its type as a four-byte tag, a big-endian 32-bit byte length
// of the rest, then a sequence of elements. Every element starts with a
// four-byte tag on a 4-byte boundary, and its shape follows from that tag:
//
//   flag        the tag alone (also every tag the vocabulary does not know)
//   code        tag, a 32-bit value
//   block       tag, 32-bit length n, n bytes of elements (tags of four
//               upper-case letters)
//   data        tag, 32-bit length n, n bytes of raw data ('Edat')
//   text        'Text', a NUL-terminated string padded with NULs to 4 bytes
//   expression  tag, then a run of 4-byte layout tokens; a run of exactly one
//               number token ("#_" and a 16-bit value) is a number element
//
// Resource data may be damaged, so the reader trusts no length: an element
// that would reach past the end of its record or block, a text without its
// NUL, or a record whose length lies stops the walk and marks the cursor
// damaged. Nothing is ever read outside the bytes the cursor was given.
#pragma once

#include <cstdint>

#include "file/tagvocab.h"
#include "machine/bigendian.h"
#include "machine/types.h"


// A position inside one record or block. Offsets count from the start of
// that record or block, which is where the 4-byte alignment is measured.
struct ResTagCursor {
  const uint8_t* base;
  uint32_t end;      // bytes of base that belong to the walk
  uint32_t offset;   // of the next element
  bool damaged;      // a length lied; the walk has stopped
};

struct ResTagElement {
  FourCharCode tag;
  ResTagShape shape;
  uint32_t offset;             // of the tag, within the enclosing record or block
  int16_t number;              // number elements
  uint32_t code;               // code elements
  const char* text;            // text elements: NUL-terminated, inside the record
  uint32_t textLength;
  const uint8_t* content;      // blocks and data: the content; expressions: the tokens
  uint32_t contentSize;
};

// True for a number token ("#_" and a value whose high byte is not '_').
bool RES_TagNumberToken(FourCharCode token, uint16_t* value);

// Starts a walk over the elements of the record at bytes, which holds size
// bytes. type is the tag the record must carry, or 0 for any. False, with the
// cursor damaged, when the record is shorter than its header says or carries
// another tag.
bool RES_TagOpen(ResTagCursor* cursor, const uint8_t* bytes, uint32_t size, FourCharCode type);

// A walk over the content of a block element.
ResTagCursor RES_TagEnter(const ResTagElement& block);

// Reads the next element and steps over it. False at the end of the walk
// and when the element is damaged (then the cursor says so).
bool RES_TagNext(ResTagCursor* cursor, ResTagElement* out);
