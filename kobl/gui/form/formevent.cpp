// Events to a form's handler, and the form's surface shown on the screen.
#include <algorithm>

#include "graphics/copy.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "gui/form/formrun.h"

// The handler gets the address of the form's result and can set it directly. Without a handler the
// answer is 0, which callers take as not handled.
int32_t GUI_FormEvent(Form* form, int32_t event, const intptr_t* args, int32_t count) {
  if (!form || !form->handler) return 0;
  return form->handler(form->name, form, form->handlerValue, &form->result, event, args, count);
}

void GUI_FormShowArea(Form* form, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!form || !form->surface) return;
  Surface* screen = nullptr;
  if (SURF_Screen(&screen) != ERR_NONE || !screen) return;
  const int32_t formWidth = form->geometry.value[FORM_W];
  const int32_t formHeight = form->geometry.value[FORM_H];
  // The area is in form coordinates and is cut to the form. An x of -5 with a width of 20 shows
  // columns 0 to 15, and an area wholly outside copies nothing.
  const int32_t left = std::max(x, int32_t(0));
  const int32_t top = std::max(y, int32_t(0));
  const int32_t right = std::min(x + width, formWidth);
  const int32_t bottom = std::min(y + height, formHeight);
  if (right > left && bottom > top) {
    SURF_Copy(screen, nullptr, int16_t(form->geometry.value[FORM_X] + left), int16_t(form->geometry.value[FORM_Y] + top),
              int16_t(left), int16_t(top), int16_t(right - left), int16_t(bottom - top), form->surface, 0, 0);
  }
  SURF_Free(&screen);
}
