// A stand-in for the form runtime's GUI_FormCurrent until the runtime joins
// the tree: no form runs. Delete this file when formrun's code comes.
#include "gui/form/formrun.h"

Form* GUI_FormCurrent() { return nullptr; }
