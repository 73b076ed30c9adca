// Tagged records written element by element from a source body, and the
// small bodies that are raw bytes (strings, version, build stamp).
#pragma once

#include <vector>

#include "expression.h"
#include "lexer.h"
#include "resource.h"

namespace rescomp {

// Compiles the element statements of body into resource.body as a tagged
// record of the resource's type, noting the resource names and the key
// mapping sets it uses. Record-level 'Iden' numbers must be the resource's
// number and a record-level 'Tagg' its name; an 'Lstg' must name a control
// 'Tagg' of the same record. A layout reference ('Tagl' ... 'Tagb') to a
// control the record lacks is only a warning in resource.warnings: the
// reader skips such a pair.
void CompileTaggedRecord(const std::vector<Statement>& body, Resource& resource);

// A number element: tag, "#_", a 16-bit value.
void WriteNumberElement(ByteWriter& out, FourCharCode tag, uint32_t value);
// A text element: 'Text', the bytes, NUL, NUL padding to a multiple of 4.
void WriteTextElement(ByteWriter& out, const std::string& text);

}  // namespace rescomp
