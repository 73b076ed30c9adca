/*
 * Erases the control's area first, so a control whose image and bitmap are both 0 is left blank;
 * otherwise the picture is centred on the middle of the rectangle.
 */
#include "gui/controls/bitmapctl.h"

#include "graphics/bitmap.h"
#include "gui/controls/ctlpaint.h"

void BITMAPCTL_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  const uint32_t resource = control->image ? uint32_t(control->image) : uint32_t(control->bitmap);
  if (resource == 0) return;
  const FormRect rect = CTLP_Rect(*control);
  BMP_Draw(form->surface, nullptr, resource, int16_t(rect.x + rect.w / 2), int16_t(rect.y + rect.h / 2),
           BMP_DRAW_CENTER_X | BMP_DRAW_CENTER_Y | BMP_DRAW_SYSTEM_DENSITY);
}
