/*
 * Reads an 'ALRT' resource into a flat ResAlert and hands it to the installed presenter, whose
 * answer goes back to the caller. RES_AlertRead opens the record with a tag cursor; blocks fill
 * the title, message and buttons, while flags and codes beside them set the kind, name and default
 * choices. RES_Alert and RES_AlertArgList differ just in the MessageFormat they give Present,
 * which looks for the presenter first and reads no resource without one.
 */
#include "file/alert.h"

#include <algorithm>

#include "file/tagged.h"
#include "machine/strings.h"

namespace {

constexpr FourCharCode kAlertType = FCC("ALRT");

bool IsKind(FourCharCode tag) {
  return tag == FCC("Errr") || tag == FCC("Conf") || tag == FCC("Info") || tag == FCC("Warn");
}

// Calls take(text) for every text element of the block; false when the
// block's own lengths lie.
template <typename Take>
bool ForEachText(const ResTagElement& block, Take take) {
  ResTagCursor inner = RES_TagEnter(block);
  ResTagElement element;
  while (RES_TagNext(&inner, &element)) {
    if (element.shape == RES_TAG_TEXT) take(element.text);
  }
  // RES_TagNext ending the loop doesn't tell a complete block from a broken one; the cursor's
  // damaged flag does.
  return !inner.damaged;
}

struct MessageFormat {
  bool apply;
  const StrArg* args;
  size_t count;
};

// Without apply the text is copied as it stands, so a '%' in it isn't taken for a format.
void MessageSet(ResAlert* out, const char* text, const MessageFormat& format) {
  if (!format.apply) {
    STR_CopyN(out->message, text, RES_ALERT_MESSAGE_SIZE);
    return;
  }
  STR_FormatArgs(out->message, RES_ALERT_MESSAGE_SIZE - 1, text, format.args,
                 std::min<size_t>(format.count, RES_MAX_ARGUMENTS));
}

// The first text of a title or message block counts and later ones are passed over. Buttons add up
// across blocks, since their count lives in out, and captions past the tenth are dropped. A block
// with another tag is accepted unread.
bool ReadChildBlock(const ResTagElement& block, const MessageFormat& format, ResAlert* out) {
  bool first = true;
  switch (block.tag) {
    case FCC("TITL"):
      return ForEachText(block, [&](const char* text) {
        if (first) STR_CopyN(out->title, text, RES_ALERT_TITLE_SIZE);
        first = false;
      });
    case FCC("MESS"):
      return ForEachText(block, [&](const char* text) {
        if (first) MessageSet(out, text, format);
        first = false;
      });
    case FCC("BTNS"):
      return ForEachText(block, [&](const char* text) {
        if (out->buttonCount < RES_ALERT_BUTTONS_MAX) {
          STR_CopyN(out->buttons[out->buttonCount++], text, RES_ALERT_BUTTON_SIZE);
        }
      });
    default:
      return true;
  }
}

bool ReadElements(ResTagCursor* cursor, const MessageFormat& format, ResAlert* out) {
  ResTagElement element;
  while (RES_TagNext(cursor, &element)) {
    if (element.shape == RES_TAG_BLOCK && !ReadChildBlock(element, format, out)) return false;
    if (element.shape == RES_TAG_FLAG && IsKind(element.tag)) out->kind = element.tag;
    if (element.shape != RES_TAG_CODE) continue;
    // Replaces the name that RES_AlertRead took from the name table.
    if (element.tag == FCC("Tagg")) out->name = element.code;
    if (element.tag == FCC("Dflt")) out->defaultButton = element.code;
    if (element.tag == FCC("Escp")) out->escapeButton = element.code;
  }
  return !cursor->damaged;
}

int32_t Present(uint32_t idOrName, const MessageFormat& format) {
  const ResAlertPresenter presenter = SYS_HookStored<ResAlertPresentFn>(RES_ALERT_STATE_KEY);
  if (!presenter.fn) return -1;
  ResAlert alert;
  if (RES_AlertRead(idOrName, format.apply, format.args, format.count, &alert) != ERR_NONE) return -1;
  alert.formatted = format.apply;
  alert.args = format.args;
  alert.argCount = std::min<size_t>(format.count, RES_MAX_ARGUMENTS);
  return presenter.fn(presenter.context, alert);
}

}  // namespace

ResAlertPresenter RES_AlertPresenterInstall(ResAlertPresenter presenter) {
  return SYS_HookStore(RES_ALERT_STATE_KEY, presenter);
}

ErrCode RES_AlertRead(uint32_t idOrName, bool formatMessage, const StrArg* args, size_t count, ResAlert* out) {
  if (!out) return ERR_FAILED;
  *out = ResAlert{};
  out->id = RES_FindByName(kAlertType, idOrName);
  out->name = RES_NameOf(kAlertType, out->id);
  // Set before the elements are read, because 0 would mean the first button.
  out->defaultButton = out->escapeButton = RES_ALERT_NO_CHOICE;
  ResRef ref = nullptr;
  const uint8_t* record = RES_Get(&ref, kAlertType, out->id);
  ResTagCursor cursor;
  // The record must stay held until ReadElements has copied its texts; then it is released on
  // success and failure alike. After a failure out may be partly filled.
  const bool read = RES_TagOpen(&cursor, record, RES_Size(ref), kAlertType) &&
                    ReadElements(&cursor, MessageFormat{formatMessage, args, count}, out);
  RES_Release(&ref);
  return read ? ERR_NONE : ERR_FAILED;
}

int32_t RES_Alert(uint32_t idOrName) { return Present(idOrName, MessageFormat{false, nullptr, 0}); }

int32_t RES_AlertArgList(uint32_t idOrName, const StrArg* args, size_t count) {
  return Present(idOrName, MessageFormat{true, args, count});
}
