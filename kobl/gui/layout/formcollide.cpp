/*
 * Finds where the laid-out controls of a form crowd its border or one another. The controls that
 * take part are gathered into boxes, which point back into the form's control list for margins and
 * names, and each box is then tested against the border and against the boxes after it, so a pair
 * is counted once. It reads the geometry stored by the last layout, so the form must be laid out
 * first.
 */
#include "gui/layout/formcollide.h"

#include <algorithm>
#include <vector>

#include "machine/debug.h"

namespace {

struct Box {
  const FormControl* control;
  FormRect rect;
};

Box BoxOf(const FormControl& control) {
  const FormGeometry& g = control.geometry;
  return Box{&control, FormRect{g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H]}};
}

bool TakesPart(const FormControl& control) {
  if (control.flags & (CTL_FLAG_OVERLAP | CTL_FLAG_HIDDEN)) return false;
  // Both flags must be set to leave a control out; one of them alone keeps it in the count.
  return (control.flags & (CTL_FLAG_NO_PREVIOUS | CTL_FLAG_UNUSABLE)) != (CTL_FLAG_NO_PREVIOUS | CTL_FLAG_UNUSABLE);
}

bool HitsBorder(const Form& form, const Box& box) {
  const FormControl& c = *box.control;
  // A control exactly at its margin passes: in a form 200 wide with mx 4, a right edge at 196 is
  // clear and one at 197 collides.
  return box.rect.x < c.mx || box.rect.y < c.my || box.rect.x + box.rect.w + c.mx > form.geometry.value[FORM_W] ||
         box.rect.y + box.rect.h + c.my > form.geometry.value[FORM_H];
}

bool Overlap(const Box& a, const Box& b) {
  const int32_t mx = std::max(a.control->mx, b.control->mx);
  const int32_t my = std::max(a.control->my, b.control->my);
  // Both boxes are widened, so the larger margin counts twice between them. With margins 4 and 2
  // and a right edge at 50, a neighbour at 57 collides (53 < 54) and one at 58 does not.
  return a.rect.x - mx < b.rect.x + b.rect.w + mx && b.rect.x - mx < a.rect.x + a.rect.w + mx &&
         a.rect.y - my < b.rect.y + b.rect.h + my && b.rect.y - my < a.rect.y + a.rect.h + my;
}

void Report(const Box& box, const Box* other) {
  const FormControl& c = *box.control;
  for (FourCharCode channel : {FCC("REPO"), FCC("text")}) {
    if (!other) {
      DBG_Print(channel, 0, 0, -1, "FORMS collision: %t %t (%hd %hd %hd %hd) (%hd %hd) with Border\n", c.kind, c.tag,
                box.rect.x, box.rect.y, box.rect.w, box.rect.h, c.mx, c.my);
      continue;
    }
    const FormControl& o = *other->control;
    DBG_Print(channel, 0, 0, -1, "FORMS collision: %t %t (%hd %hd %hd %hd) (%hd %hd)...\n", c.kind, c.tag, box.rect.x,
              box.rect.y, box.rect.w, box.rect.h, c.mx, c.my);
    DBG_Print(channel, 0, 0, -1, "           with: %t %t (%hd %hd %hd %hd) (%hd %hd)\n", o.kind, o.tag, other->rect.x,
              other->rect.y, other->rect.w, other->rect.h, o.mx, o.my);
  }
}

}  // namespace

int32_t FORM_CountCollisions(const Form& form, bool stopAtFirst) {
  std::vector<Box> boxes;
  for (const FormControl& control : form.controls) {
    if (TakesPart(control)) boxes.push_back(BoxOf(control));
  }
  int32_t count = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (HitsBorder(form, boxes[i])) {
      Report(boxes[i], nullptr);
      if (++count == 1 && stopAtFirst) return count;
    }
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (!Overlap(boxes[i], boxes[j])) continue;
      Report(boxes[i], &boxes[j]);
      if (++count == 1 && stopAtFirst) return count;
    }
  }
  return count;
}
