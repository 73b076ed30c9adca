/*
 * Turns the expressions of a form and its controls into pixel rectangles. FORM_Relayout fills a
 * Pass, lays out the form first, because the controls are measured against its width and height,
 * and then takes the controls in list order. A control is evaluated, sized and placed, and may
 * then become the previous one that the next control follows, so the order of the list shapes the
 * result. The value of an Auto entry is an offset, added to the position or size worked out here.
 * The form's rectangle includes the origin of the screen area, while the controls' positions count
 * from the form's corner.
 */
#include "gui/layout/formlayout.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "graphics/text.h"
#include "gui/form/formexpr.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formsizes.h"

namespace {

constexpr int32_t kMessageLeftUnits = 27;
constexpr int32_t kMessageTopUnits = 3;
constexpr int32_t kTitleUnits = 15;
constexpr int32_t kModalTitleUnits = 12;
constexpr int32_t kTitleGapUnits = 5;
constexpr int32_t kModalTitleGapUnits = 6;
constexpr int32_t kModalFormMargin = 4;
constexpr int32_t kLargestModalWidthUnits = 240;
constexpr int32_t kLargestModalHeightUnits = 200;
constexpr int32_t kCentredScreenUnits = 240;
constexpr int32_t kButtonRowMinGap = 3;

// The last control laid out that the next one's geometry refers to.
struct Previous {
  FormRect rect;
  FourCharCode kind;
  int32_t mx, my;
  bool exists;
  // Set after a title: no button joins it in a row, and PlaceY leaves extra room below it at
  // percentages above 100.
  bool isTitle;
};

struct Pass {
  Form* form;
  int32_t unitScale;
  FormRect area;
  int32_t scale;
  int32_t gap;  // the inner gaps gx = gy of a modal form
  Previous previous;
  size_t laidOut;  // controls already laid out, which Tag* may name

  int32_t Units(int32_t n) const { return FORM_Units(n, unitScale); }
};

bool IsModal(const Form& form) { return form.options & (FORM_OPTION_MODAL | FORM_OPTION_ALERT); }

// Only modal forms and alerts have the gap. It is 4 at the standard scale, shrinks in proportion
// to 0 below it, and grows by 1 for each 50 above it.
int32_t InnerGap(const Form& form, int32_t scale) {
  if (!IsModal(form)) return 0;
  return scale < FORM_SCALE_STANDARD ? 4 * scale / 100 : 4 + 2 * (scale - FORM_SCALE_STANDARD) / 100;
}

// The title must hold font 1 with two pixels to spare, and is no lower than its unit height. A
// form with bottom set gets a single pixel instead.
int32_t TitleHeight(const Pass& pass) {
  if (pass.form->bottom) return 1;
  const int32_t units = pass.Units(IsModal(*pass.form) ? kModalTitleUnits : kTitleUnits);
  return std::max<int32_t>(TXT_FontHeight(1) + 2, units);
}

// The expression evaluator calls this to look up another control by its tag. Only controls before
// laidOut are searched, since later ones still hold the geometry of an earlier layout. Tag 0
// matches nothing, and of several controls with the same tag the first wins.
bool FindLaidOut(const void* context, FourCharCode tag, FormRect* out) {
  const Pass& pass = *static_cast<const Pass*>(context);
  for (size_t i = 0; i < pass.laidOut; ++i) {
    const FormControl& control = pass.form->controls[i];
    if (control.tag != tag || tag == 0) continue;
    const FormGeometry& g = control.geometry;
    *out = FormRect{g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H]};
    return true;
  }
  return false;
}

// The expression's values; those it leaves out are Auto.
FormGeometry Evaluate(const std::vector<uint32_t>& tokens, const FormExprContext& context, bool* hidden) {
  FormExprResult result;
  FORM_Evaluate(tokens.data(), tokens.size(), context, &result);
  FormGeometry geometry{};
  for (size_t i = 0; i < 4; ++i) {
    if (i < result.count) {
      geometry.value[i] = result.entries[i].value;
      geometry.flags[i] = result.entries[i].flags;
    } else {
      // The value stays 0, so the code that adds it as an offset shifts nothing.
      geometry.flags[i] = FORM_VALUE_AUTO;
    }
  }
  *hidden = result.hidden;
  return geometry;
}

bool IsAuto(const FormGeometry& g, FormSide side) { return g.flags[side] & FORM_VALUE_AUTO; }

bool Is(FourCharCode kind, std::initializer_list<FourCharCode> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool FillsWidth(FourCharCode kind) {
  return Is(kind, {FCC("FORM"), FCC("ALRT"), FCC("LABL"), FCC("CHEK"), FCC("FELD"), FCC("MESS")});
}

// The width that reaches the parent's edge from x (the centre for centred
// values, the right edge for right-anchored ones), less the margin and gap.
int32_t FillWidth(const FormGeometry& g, int32_t parentWidth, int32_t inset) {
  const int32_t x = g.value[FORM_X];
  // A centred box grows to both sides at once, so the nearer edge limits it: with x 100, a parent
  // 240 wide and an inset of 8, the smaller of 92 and 132 is doubled to 184.
  if (g.flags[FORM_X] & FORM_VALUE_CENTER) return 2 * std::min(x - inset, parentWidth - inset - x);
  if (g.flags[FORM_X] & FORM_VALUE_RIGHT) return x - inset;
  return parentWidth - inset - x;
}

int32_t FillHeight(const FormGeometry& g, int32_t parentHeight, int32_t inset) {
  const int32_t y = g.value[FORM_Y];
  if (g.flags[FORM_Y] & FORM_VALUE_MIDDLE) return 2 * std::min(y - inset, parentHeight - inset - y);
  if (g.flags[FORM_Y] & FORM_VALUE_BOTTOM) return y - inset;
  return parentHeight - inset - y;
}

// Until this runs, an anchored x or y names the right or bottom edge or the centre; here it
// becomes the left or top edge. Width and height must be final by then. The flags are left set, so
// a second call would move the box again: a right edge at 192 with width 60 gives 132, and then
// 72.
void ApplyAnchors(FormGeometry* g) {
  if (g->flags[FORM_X] & FORM_VALUE_RIGHT) g->value[FORM_X] -= g->value[FORM_W];
  else if (g->flags[FORM_X] & FORM_VALUE_CENTER) g->value[FORM_X] -= g->value[FORM_W] / 2;
  if (g->flags[FORM_Y] & FORM_VALUE_BOTTOM) g->value[FORM_Y] -= g->value[FORM_H];
  else if (g->flags[FORM_Y] & FORM_VALUE_MIDDLE) g->value[FORM_Y] -= g->value[FORM_H] / 2;
}

// The gap between two buttons of a row.
int32_t ButtonGap(const FormControl& control, const Previous& previous, uint16_t flags, int32_t percent) {
  const int32_t widest = std::max<int32_t>(control.mx, previous.mx);
  if (control.kind == FCC("PUSH") || (flags & FORM_VALUE_MIN)) return widest;
  const int32_t full = control.mx + previous.mx + 4;
  if ((flags & FORM_VALUE_MAX) || percent >= 100) return full;
  // The gap runs from the wider margin at 0 percent to the full gap at 100. With two margins of 2
  // these are 2 and 8, and 50 percent gives 6 * 50 / 100 + 2 = 5.
  return (full - widest) * percent / 100 + widest;
}

bool FollowsInRow(const FormControl& control, const FormGeometry& g, const Previous& previous) {
  if (!previous.exists || previous.isTitle || previous.kind != control.kind) return false;
  if (!Is(control.kind, {FCC("BUTN"), FCC("BTNS"), FCC("PUSH")})) return false;
  // A button with an explicit y still counts as part of the row when that y is the row's own.
  return IsAuto(g, FORM_Y) || g.value[FORM_Y] == previous.rect.y;
}

void PlaceX(const Pass& pass, const FormControl& control, FormGeometry* g) {
  if (!IsAuto(*g, FORM_X)) return;
  const int32_t parentWidth = pass.form->geometry.value[FORM_W];
  const int32_t given = g->value[FORM_X];
  const uint16_t flags = g->flags[FORM_X];
  if (flags & FORM_VALUE_RIGHT) {
    // This is the right edge for now; the width comes off in ApplyAnchors.
    g->value[FORM_X] = parentWidth - control.mx - pass.gap + given;
    return;
  }
  if (flags & FORM_VALUE_CENTER) {
    g->value[FORM_X] = given + parentWidth / 2;
    return;
  }
  const Previous& previous = pass.previous;
  if (FollowsInRow(control, *g, previous)) {
    const int32_t right = previous.rect.x + previous.rect.w;
    const int32_t gap = ButtonGap(control, previous, flags, FORM_InsetPercent(flags, pass.scale));
    // A negative offset or small margins cannot bring two buttons of a row closer than
    // kButtonRowMinGap.
    const int32_t x = std::max(right + given + gap, right + kButtonRowMinGap);
    // The button's width must be known here. If the row has no room left for it, the button falls
    // through to the left margin instead of crossing the form's right one.
    if (x + g->value[FORM_W] + control.mx <= parentWidth - pass.gap) {
      g->value[FORM_X] = x;
      return;
    }
  }
  if (control.kind == FCC("MESS")) {
    g->value[FORM_X] = pass.Units(kMessageLeftUnits) + given;
    return;
  }
  g->value[FORM_X] = given + control.mx + pass.gap;
}

void PlaceY(const Pass& pass, const FormControl& control, FormGeometry* g) {
  if (!IsAuto(*g, FORM_Y)) return;
  const int32_t parentHeight = pass.form->geometry.value[FORM_H];
  const int32_t given = g->value[FORM_Y];
  // A row of alert buttons stands at the bottom of its form.
  if (control.kind == FCC("BTNS")) g->flags[FORM_Y] |= FORM_VALUE_BOTTOM;
  // Read after the change above, so that BTNS takes the bottom branch. The flag also stays in the
  // geometry, where ApplyAnchors needs it to take the height off.
  const uint16_t flags = g->flags[FORM_Y];
  if (flags & FORM_VALUE_BOTTOM) {
    g->value[FORM_Y] = parentHeight - control.my - pass.gap + given;
    return;
  }
  if (flags & FORM_VALUE_MIDDLE) {
    g->value[FORM_Y] = given + parentHeight / 2;
    return;
  }
  const Previous& previous = pass.previous;
  if (!previous.exists) {
    g->value[FORM_Y] = given + control.my + pass.gap;
    return;
  }
  const int32_t widest = std::max<int32_t>(control.my, previous.my);
  const bool button = Is(control.kind, {FCC("BUTN"), FCC("BTNS"), FCC("PUSH")});
  // A button that clears the previous control's right edge by the wider margin stands on the same
  // line, whatever the kind of that control. This needs the x that PlaceX has set.
  if (button && previous.rect.x + previous.rect.w + std::max<int32_t>(control.mx, previous.mx) <= g->value[FORM_X]) {
    g->value[FORM_Y] = given + previous.rect.y;
    return;
  }
  const int32_t percent = FORM_InsetPercent(flags, pass.scale);
  const int32_t full = 2 * (control.my + previous.my);
  // With two vertical margins of 2 the gap is 2 at 0 percent, 5 at 50 and 8 at 100. Above that the
  // whole-number division adds its one pixel only at 200.
  int32_t gap = percent < 100 ? (full - widest) * percent / 100 + widest : full + (percent - 100) / 100;
  // The room below a title opens gradually: nothing more at 100 percent, a quarter of the title
  // gap at 125 and all of it at 200.
  if (previous.isTitle && !pass.form->bottom && percent >= 100) {
    gap += pass.Units(IsModal(*pass.form) ? kModalTitleGapUnits : kTitleGapUnits) * (percent - 100) / 100;
  }
  g->value[FORM_Y] = given + previous.rect.y + previous.rect.h + gap;
}

// The order of the steps matters. Kinds with a width of their own get it first, because PlaceX
// needs it to see whether a button still fits its row; filling kinds need x first, because their
// width is what remains from there. The height depends on the width through text wrapping, PlaceY
// compares x with the previous control, and ApplyAnchors needs both sizes.
void SizeControl(const Pass& pass, const FormControl& control, FormGeometry* g) {
  const FormSizer sizer{pass.unitScale, pass.scale};
  const int32_t parentWidth = pass.form->geometry.value[FORM_W];
  if (IsAuto(*g, FORM_W) && !FillsWidth(control.kind)) g->value[FORM_W] += FORM_AutoWidth(sizer, control, g->flags[FORM_W]);
  PlaceX(pass, control, g);
  if (IsAuto(*g, FORM_W) && FillsWidth(control.kind)) {
    // The offset changes the space on offer, not the final width: a label whose text is narrower
    // than that space keeps the width of its text.
    const int32_t fill = FillWidth(*g, parentWidth, control.mx + pass.gap) + g->value[FORM_W];
    g->value[FORM_W] = FORM_ShrunkWidth(sizer, control, fill);
  }
  if (IsAuto(*g, FORM_H)) {
    if (control.kind == FCC("MESS")) g->value[FORM_H] += pass.Units(kMessageTopUnits);
    g->value[FORM_H] += FORM_AutoHeight(sizer, control, g->value[FORM_W], g->flags[FORM_H]);
  }
  PlaceY(pass, control, g);
  ApplyAnchors(g);
}

// The context keeps a pointer to the pass for FindLaidOut, so it must not outlive the pass.
FormExprContext ContextFor(const Pass& pass, FormRect parent, FormRect previous) {
  FormExprContext context{};
  context.parent = parent;
  context.previous = previous;
  context.unitScale = pass.unitScale;
  context.fontHeight = TXT_FontHeight(0);
  context.scale = pass.scale;
  context.geometry = true;
  context.findControl = FindLaidOut;
  context.findContext = &pass;
  return context;
}

// A title ignores its own expression and spans the top of the form. It is recorded as the previous
// control with margins of 0, so the gap below it comes from the next control's margin alone.
void LayoutTitle(Pass* pass, FormControl* control) {
  const Form& form = *pass->form;
  control->geometry = FormGeometry{{0, 0, form.geometry.value[FORM_W], form.titleHeight}, {0, 0, 0, 0}};
  pass->previous = Previous{{0, 0, form.geometry.value[FORM_W], form.titleHeight}, FCC("TITL"), 0, 0, true, true};
}

void LayoutControl(Pass* pass, FormControl* control) {
  if (control->kind == FCC("TITL")) {
    LayoutTitle(pass, control);
    return;
  }
  const Form& form = *pass->form;
  const FormRect parent{0, 0, form.geometry.value[FORM_W], form.geometry.value[FORM_H]};
  bool hidden = false;
  FormGeometry g = Evaluate(control->geometryTokens, ContextFor(*pass, parent, pass->previous.rect), &hidden);
  SizeControl(*pass, *control, &g);
  // CTL_SetRect placed the control for good: relayouts leave it there.
  if (control->fixedGeometry) std::copy(std::begin(control->fixedRect), std::end(control->fixedRect), g.value.begin());
  control->geometry = g;
  // The expression can hide any control but show again only one with tabPage 0; the others keep
  // the hidden state they already have.
  if (hidden) control->flags |= CTL_FLAG_HIDDEN;
  else if (control->tabPage == 0) control->flags &= ~CTL_FLAG_HIDDEN;
  // Either flag alone keeps a control from becoming the previous one, so the next control is
  // placed as if it were not there. A hidden control without these flags does become the previous
  // one and keeps its space.
  if (control->flags & (CTL_FLAG_NO_PREVIOUS | CTL_FLAG_UNUSABLE)) return;
  pass->previous = Previous{{g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H]},
                            control->kind, control->mx, control->my, true, false};
}

// A form or alert whose y is left to the engine is centred on a wide
// screen area, else it stands at the bottom.
void PlaceForm(const Pass& pass, bool yWasAuto, FormGeometry* g) {
  const Form& form = *pass.form;
  const FormRect& area = pass.area;
  int32_t& w = g->value[FORM_W];
  int32_t& h = g->value[FORM_H];
  // Both sizes must reach the limit for this cut. A modal form that is wide but low, or tall but
  // narrow, keeps its size and goes on to the rules below.
  if (IsModal(form) && w >= pass.Units(kLargestModalWidthUnits) && h >= pass.Units(kLargestModalHeightUnits)) {
    w = pass.Units(kLargestModalWidthUnits);
    h = pass.Units(kLargestModalHeightUnits);
    g->value[FORM_X] = (area.w - w) / 2;
    g->value[FORM_Y] = (area.h - h) / 2;
    g->flags[FORM_X] &= ~FORM_VALUE_ANCHORS;
    g->flags[FORM_Y] &= ~FORM_VALUE_ANCHORS;
    return;
  }
  if (yWasAuto) {
    // A right or bottom anchor rules out centring, and the form then goes to the bottom. Without
    // one, centring replaces even an x that the expression gave.
    const bool anchored = (g->flags[FORM_X] & FORM_VALUE_RIGHT) || (g->flags[FORM_Y] & FORM_VALUE_BOTTOM);
    if (area.w > pass.Units(kCentredScreenUnits) && !anchored) {
      g->value[FORM_X] = (area.w - w) / 2;
      g->value[FORM_Y] = (area.h - h) / 2;
      g->flags[FORM_X] &= ~FORM_VALUE_ANCHORS;
    } else {
      g->value[FORM_Y] = area.h - form.my - h;
    }
    // y is already the top edge here, so its anchor has to go, or ApplyAnchors would take the
    // height off once more. In the bottom case x keeps its anchor and is still resolved there.
    g->flags[FORM_Y] &= ~FORM_VALUE_ANCHORS;
  }
  ApplyAnchors(g);
}

// A size that the fitting search or the cache chose replaces the one the
// expression gives.
void Force(FormGeometry* g, FormSide side, int32_t value) {
  // 0 stands for no forced size and leaves the expression's value and flags alone.
  if (value == 0) return;
  g->value[side] = value;
  // Without the Auto flag LayoutForm does not add the fill size on top of the forced one.
  g->flags[side] &= ~FORM_VALUE_AUTO;
}

void LayoutForm(Pass* pass, int32_t forcedWidth, int32_t forcedHeight) {
  Form& form = *pass->form;
  const FormRect& area = pass->area;
  form.mx = form.my = IsModal(form) ? kModalFormMargin : 0;
  form.titleHeight = int16_t(TitleHeight(*pass));
  bool hidden = false;
  FormGeometry g = Evaluate(form.rectTokens, ContextFor(*pass, FormRect{0, 0, area.w, area.h}, FormRect{}), &hidden);
  Force(&g, FORM_W, forcedWidth);
  Force(&g, FORM_H, forcedHeight);
  const int32_t inset = form.mx + pass->gap;
  if (IsAuto(g, FORM_X)) {
    const uint16_t flags = g.flags[FORM_X];
    const int32_t given = g.value[FORM_X];
    // x comes before the width, which fills from it. On an area 640 wide with an inset of 8, a
    // plain Auto x becomes 8 and the width 640 - 8 - 8 = 624.
    g.value[FORM_X] = flags & FORM_VALUE_RIGHT ? area.w - inset + given
                      : flags & FORM_VALUE_CENTER ? given + area.w / 2 : given + inset;
  }
  if (IsAuto(g, FORM_W)) g.value[FORM_W] += FillWidth(g, area.w, inset);
  const bool yWasAuto = IsAuto(g, FORM_Y);
  if (yWasAuto) {
    const uint16_t flags = g.flags[FORM_Y];
    const int32_t given = g.value[FORM_Y];
    g.value[FORM_Y] = flags & FORM_VALUE_BOTTOM ? area.h - inset + given
                      : flags & FORM_VALUE_MIDDLE ? given + area.h / 2 : given + inset;
  }
  if (IsAuto(g, FORM_H)) g.value[FORM_H] += FillHeight(g, area.h, inset);
  PlaceForm(*pass, yWasAuto, &g);
  // The origin is added last, since all the steps before count from the area's corner; added
  // earlier, it would spoil the centring and the fill sizes.
  g.value[FORM_X] += area.x;
  g.value[FORM_Y] += area.y;
  form.geometry = g;
}

}  // namespace

void FORM_Relayout(Form* form, int16_t scale, int32_t forcedWidth, int32_t forcedHeight) {
  const int16_t clamped = std::clamp<int16_t>(scale, 0, FORM_SCALE_MAX);
  Pass pass{form, GUI_UnitScale(), GUI_ScreenArea(), clamped, InnerGap(*form, clamped), Previous{}, 0};
  // The clamped scale is stored, and the fitting search starts from it.
  form->scale = clamped;
  LayoutForm(&pass, forcedWidth, forcedHeight);
  // The loop counter is also the bound of FindLaidOut. It moves on only after a control is done,
  // so an expression cannot find its own control by tag.
  for (pass.laidOut = 0; pass.laidOut < form->controls.size(); ++pass.laidOut) {
    LayoutControl(&pass, &form->controls[pass.laidOut]);
  }
}
