/*
 * Turns a form resource into a Form that is laid out and ready to run. The record is fetched,
 * fingerprinted and read, the resource is released, and the indices that mean "none" are set
 * before the first layout. The layout then either follows a cache entry for this record and screen
 * or starts at standard scale and is fitted, after which a cache entry is written. On failure the
 * caller's pointer stays null and a half-read form is deleted.
 */
#include "gui/form/formload.h"

#include "file/resource.h"
#include "graphics/graphics.h"
#include "gui/form/formread.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formcache.h"
#include "gui/layout/formfit.h"
#include "gui/layout/formlayout.h"
#include "machine/debug.h"

namespace {

// A cached width or height of this size or less counts as no entry, and the form is fitted afresh.
constexpr int16_t kSmallestCachedSize = 10;

// The fingerprint and the screen size are part of the key, so a changed record or another screen
// does not pick up an old fit.
FormCacheKey KeyOf(const Form& form) {
  return FormCacheKey{form.resourceId, form.fingerprint, form.type, GFX_ScreenWidth(), GFX_ScreenHeight()};
}

// Only the first MESS control changes, and all its texts give way to the one message.
void ReplaceMessage(Form* form, const char* message) {
  for (FormControl& control : form->controls) {
    if (control.kind != FCC("MESS")) continue;
    control.texts.assign(1, message);
    return;
  }
}

}  // namespace

void FORM_LayoutForScreen(Form* form, FormLayoutReport* report) {
  FormLayoutReport made{};
  // The option shuts off both the lookup and the later store.
  const bool cached = !(form->options & FORM_OPTION_NO_CACHE);
  const FormCacheKey key = KeyOf(*form);
  FormCacheFit fit{};
  if (cached && FORM_CacheGet(key, &fit) && fit.width > kSmallestCachedSize && fit.height > kSmallestCachedSize) {
    FORM_Relayout(form, fit.scale, fit.width, fit.height);
    DBG_Print(FCC("repo"), 0, 0, -1, "Loading Cached Form %t -- scale=%hd, width=%hd height=%hd\n", form->name, fit.scale,
              fit.width, fit.height);
    made.fromCache = true;
  } else {
    FORM_Relayout(form, FORM_SCALE_STANDARD, 0, 0);
    // The layout just made counts as one, on top of those the fitting made.
    made.layouts = 1 + FORM_Fit(form);
    if (cached) {
      FORM_CachePut(key, FormCacheFit{form->scale, int16_t(form->geometry.value[FORM_H]),
                                      int16_t(form->geometry.value[FORM_W])});
    }
  }
  if (report) *report = made;
}

ErrCode FORM_Load(Form** out, FourCharCode type, uint32_t idOrName, uint32_t options, const char* message,
                  FormLayoutReport* report) {
  *out = nullptr;
  ResRef ref = nullptr;
  const uint8_t* bytes = RES_Get(&ref, type, idOrName);
  if (!bytes) return ERR_FAILED;
  Form* form = new Form{};
  form->type = type;
  form->resourceId = RES_FindByName(type, idOrName);
  // Must come before RES_Release, as does FORM_Read: both work on the resource's bytes. The reader
  // copies texts and tokens, so the form can outlive them.
  form->fingerprint = FORM_Fingerprint(bytes, RES_Size(ref));
  form->sequence = GUI_FormSequenceNext();
  form->bottom = (options & FORM_LOAD_BOTTOM) || (form->sequence == 1 && !(options & FORM_LOAD_OVER));
  if (options & FORM_LOAD_NO_CACHE) form->options |= FORM_OPTION_NO_CACHE;
  const ErrCode error = FORM_Read(form, bytes, RES_Size(ref), FORM_READ_CONTROLS | FORM_READ_FLAGS | FORM_READ_TEXTS);
  RES_Release(&ref);
  if (error != ERR_NONE) {
    delete form;
    return error;
  }
  // Form{} leaves these at 0, which would mean the first control; -1 means none.
  form->selected = form->focused = form->focusedBefore = form->penControl = form->undoControl = -1;
  form->menuRow = -1;
  // The message goes in before the layout, which would otherwise work with the record's own text.
  if (message) ReplaceMessage(form, message);
  FORM_LayoutForScreen(form, report);
  *out = form;
  return ERR_NONE;
}

void FORM_Free(Form** var) {
  delete *var;
  *var = nullptr;
}
