// Stand-ins for the text fields until field.cpp joins the tree; they let
// the controls link and be tested. Delete this file when field.cpp comes.
#include "gui/controls/field.h"

void FIELD_Focus(Form*, FormControl*, int32_t) {}
void FIELD_Paint(Form*, FormControl*) {}
bool FIELD_PenDown(Form*, FormControl*, int32_t, int32_t) { return false; }
void FIELD_PenTrack(Form*, FormControl*, int32_t, int32_t) {}
bool FIELD_Key(Form*, FormControl*, uint32_t, uint32_t) { return false; }
void FIELD_Blink(Form*, FormControl*, uint32_t) {}
intptr_t FIELD_Command(Form*, FormControl*, int32_t, intptr_t, intptr_t) { return -1; }
